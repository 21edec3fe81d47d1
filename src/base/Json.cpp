/*
 * Turns a Json value into text with a layout of its own and saves it. JsonWriter walks objects and
 * arrays recursively and leaves strings, integers, booleans and null to the library. Errors travel
 * as exceptions inside the writer, become empty text in toJsonText and a reason in writeJsonFile.
 */
#include "base/Json.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "base/LocalFile.h"
#include "base/NumberText.h"

namespace velmora {
namespace {

class JsonWriter {
 public:
  explicit JsonWriter(bool pretty) : pretty_(pretty) {}

  // Throws std::domain_error for values JSON cannot carry; nlohmann's own errors (invalid UTF-8)
  // propagate as well.
  void write(const Json& value, int depth) {
    switch (value.type()) {
      case Json::value_t::object:
        writeContainer(value, depth, '{', '}', [&](auto it) {
          // The key is dumped as a JSON string to get its quotes and escapes.
          out_ += Json(it.key()).dump();
          out_ += pretty_ ? " : " : ":";
          write(it.value(), depth + 1);
        });
        break;
      case Json::value_t::array:
        writeContainer(value, depth, '[', ']', [&](auto it) { write(*it, depth + 1); });
        break;
      case Json::value_t::number_float: {
        double number = value.get<double>();
        // Checked here because the library's own dump would quietly write null for NaN or
        // infinity.
        if (!std::isfinite(number)) throw std::domain_error("non-finite number");
        out_ += shortestNumberText(number);
        break;
      }
      case Json::value_t::discarded:
        throw std::domain_error("discarded value");
      default:
        out_ += value.dump(-1, ' ', false, Json::error_handler_t::strict);
        break;
    }
  }

  std::string take() { return std::move(out_); }

 private:
  template <typename WriteMember>
  void writeContainer(const Json& value, int depth, char open, char close, WriteMember writeMember) {
    out_ += open;
    // Empty containers stay on one line even in pretty output, as {} or [].
    if (value.empty()) {
      out_ += close;
      return;
    }
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      writeMember(it);
    }
    // Back to the container's own depth: pretty [1] at depth 0 puts 1 after two spaces and the
    // closing bracket at the margin.
    newline(depth);
    out_ += close;
  }

  void newline(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
  }

  bool pretty_;
  std::string out_;
};

}  // namespace

// On an error the partly built text is dropped with the writer.
std::string toJsonText(const Json& value, bool pretty) {
  try {
    JsonWriter writer(pretty);
    writer.write(value, 0);
    return writer.take();
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> writeJsonFile(const std::string& path, const Json& value, bool atomically) {
  std::string text = toJsonText(value, true);
  // Empty text can only mean failure, since even the shortest value gives at least one character.
  // Returning here leaves an existing file untouched.
  if (text.empty()) return "the value cannot be written as JSON";
  return writeLocalFileOrReason(path,
                                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                atomically ? OutputWrite::atomically : OutputWrite::inPlace);
}

}  // namespace velmora
