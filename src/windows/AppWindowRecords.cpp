/*
 * Converts the remembered history to JSON bytes and back, and cuts it to its limits. Encoding and
 * decoding run through the same levels: history, application, window, rectangle, with member names
 * taken from two shared key tables. A failure at a lower decoding level is passed up, so one
 * malformed window rejects the whole history. The limits on windows, identifier length and number
 * of applications are not checked while decoding; storableEntries and trimHistory apply them as
 * separate steps.
 */
#include "windows/AppWindowRecords.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/Unicode.h"

namespace velmora::RememberedAppWindowsFormat {

namespace {

// Indexed by the enumerators of WindowCodingKey, and windowCodingKey casts an index back to one,
// so both must keep the same order. The next table is tied to SavedAppCodingKey in the same way.
constexpr std::string_view kWindowKeys[] = {"title", "document", "displayID", "frame", "usableFrame"};
constexpr std::string_view kSavedAppKeys[] = {"windows", "savedAt"};

// The result can serve as a C string because the tables hold views of whole string literals, which
// end in a null character.
const char* name(WindowCodingKey key) {
  return kWindowKeys[static_cast<std::size_t>(key)].data();
}
const char* name(SavedAppCodingKey key) {
  return kSavedAppKeys[static_cast<std::size_t>(key)].data();
}

// Must stay the counterpart of decodeRect: origin (10, 20) with size 300 by 200 becomes
// [[10,20],[300,200]].
Json encodeRect(const Rect& rect) {
  return Json::array(
      {Json::array({rect.origin.x, rect.origin.y}), Json::array({rect.size.width, rect.size.height})});
}

// Integers pass as well as fractions, since both count as JSON numbers; booleans and numeric
// strings do not.
std::optional<double> finiteNumber(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<std::pair<double, double>> numberPair(const Json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto first = finiteNumber(value[0]);
  auto second = finiteNumber(value[1]);
  if (!first || !second) return std::nullopt;
  return std::pair(*first, *second);
}

// [[x, y], [width, height]], every number finite.
std::optional<Rect> decodeRect(const Json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto origin = numberPair(value[0]);
  auto size = numberPair(value[1]);
  if (!origin || !size) return std::nullopt;
  return Rect(origin->first, origin->second, size->first, size->second);
}

// The pointer refers into `object`, so it must not outlive it. A member holding JSON null gives a
// pointer, not nullptr, which is why decodeWindow tests the document for null separately.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string_view codingKeyName(WindowCodingKey key) {
  return kWindowKeys[static_cast<std::size_t>(key)];
}

std::string_view codingKeyName(SavedAppCodingKey key) {
  return kSavedAppKeys[static_cast<std::size_t>(key)];
}

std::optional<WindowCodingKey> windowCodingKey(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kWindowKeys); ++i) {
    if (kWindowKeys[i] == text) return static_cast<WindowCodingKey>(i);
  }
  return std::nullopt;
}

std::optional<SavedAppCodingKey> savedAppCodingKey(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kSavedAppKeys); ++i) {
    if (kSavedAppKeys[i] == text) return static_cast<SavedAppCodingKey>(i);
  }
  return std::nullopt;
}

Json encodeWindow(const RememberedAppWindow& window) {
  Json object = Json::object();
  object[name(WindowCodingKey::title)] = window.title;
  if (window.document) object[name(WindowCodingKey::document)] = *window.document;
  object[name(WindowCodingKey::displayID)] = window.displayID;
  object[name(WindowCodingKey::frame)] = encodeRect(window.frame);
  object[name(WindowCodingKey::usableFrame)] = encodeRect(window.usableFrame);
  return object;
}

Json encodeSavedApp(const SavedAppWindows& app) {
  Json windows = Json::array();
  for (const auto& window : app.windows) windows.push_back(encodeWindow(window));
  return Json{{name(SavedAppCodingKey::windows), std::move(windows)},
              {name(SavedAppCodingKey::savedAt), app.savedAt}};
}

std::optional<RememberedAppWindow> decodeWindow(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* title = member(value, name(WindowCodingKey::title));
  const Json* document = member(value, name(WindowCodingKey::document));
  const Json* displayID = member(value, name(WindowCodingKey::displayID));
  const Json* frame = member(value, name(WindowCodingKey::frame));
  const Json* usableFrame = member(value, name(WindowCodingKey::usableFrame));
  // The two rectangles are only tested for presence here; decodeRect checks their shape below.
  if (!title || !title->is_string() || !displayID || !displayID->is_string() || !frame || !usableFrame)
    return std::nullopt;
  RememberedAppWindow window;
  window.title = title->get<std::string>();
  // A null document counts as no document, but one of another type, such as a number, rejects the
  // window.
  if (document && !document->is_null()) {
    if (!document->is_string()) return std::nullopt;
    window.document = document->get<std::string>();
  }
  window.displayID = displayID->get<std::string>();
  auto frameRect = decodeRect(*frame);
  auto usableRect = decodeRect(*usableFrame);
  if (!frameRect || !usableRect) return std::nullopt;
  window.frame = *frameRect;
  window.usableFrame = *usableRect;
  return window;
}

std::optional<SavedAppWindows> decodeSavedApp(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* windows = member(value, name(SavedAppCodingKey::windows));
  const Json* savedAt = member(value, name(SavedAppCodingKey::savedAt));
  if (!windows || !windows->is_array() || !savedAt) return std::nullopt;
  auto time = finiteNumber(*savedAt);
  if (!time) return std::nullopt;
  SavedAppWindows app;
  app.savedAt = *time;
  app.windows.reserve(windows->size());
  // Dropping just the bad window would make a damaged record look complete, so the application is
  // refused instead.
  for (const Json& element : *windows) {
    auto window = decodeWindow(element);
    if (!window) return std::nullopt;
    app.windows.push_back(std::move(*window));
  }
  return app;
}

std::optional<std::vector<std::uint8_t>> encodeHistory(const RememberedHistory& history) {
  // An exception while building or writing the JSON becomes the same empty answer as text that
  // could not be written.
  try {
    Json object = Json::object();
    for (const auto& [bundleID, app] : history) object[bundleID] = encodeSavedApp(app);
    // Empty for what JSON cannot carry: a non-finite number or text that is not UTF-8.
    const std::string text = toJsonText(object, false);
    if (text.empty()) return std::nullopt;
    return std::vector<std::uint8_t>(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<RememberedHistory> decodeHistory(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!isValidUtf8(text)) return std::nullopt;
  // Refused while parsing, before anything deeper is built.
  auto limitNesting = [](int depth, Json::parse_event_t event, Json&) {
    // The outermost bracket opens at depth 0, so the 100th level opens at depth 99 and passes, and
    // the 101st throws. Returning false would merely discard that value and let parsing go on; the
    // exception ends it and is caught below.
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaximumNesting) throw std::length_error("nested too deeply");
    return true;
  };
  Json root;
  try {
    root = Json::parse(text, limitNesting);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!root.is_object()) return std::nullopt;
  RememberedHistory history;
  for (auto it = root.begin(); it != root.end(); ++it) {
    auto app = decodeSavedApp(it.value());
    if (!app) return std::nullopt;
    history.emplace(it.key(), std::move(*app));
  }
  return history;
}

// Title and document lengths are not part of this test.
bool isStorableHistoryEntry(const std::string& bundleID, const SavedAppWindows& app) {
  return app.windows.size() <= kMaximumWindows && graphemeClusterCount(bundleID) <= kMaximumBundleIDLength;
}

RememberedHistory storableEntries(RememberedHistory history) {
  std::erase_if(history,
                [](const auto& entry) { return !isStorableHistoryEntry(entry.first, entry.second); });
  return history;
}

void trimHistory(RememberedHistory& history) {
  // Leaving early here also guarantees that the loop below finds kMaximumApps elements in `order`.
  if (history.size() <= kMaximumApps) return;
  std::vector<std::pair<double, const std::string*>> order;
  order.reserve(history.size());
  // Pointers to the keys avoid copying the identifiers; they stay valid because map nodes do not
  // move while others are extracted. With times a=5, b=9, c=9 the sorted order is b, c, a.
  for (const auto& [bundleID, app] : history) order.emplace_back(app.savedAt, &bundleID);
  // Newest first; the map's order breaks ties, so the smaller identifier comes first.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  RememberedHistory kept;
  for (std::size_t i = 0; i < kMaximumApps; ++i) {
    // Extracting moves the whole node, so the saved windows are not copied. Entries never
    // extracted are destroyed when `kept` replaces the history.
    auto node = history.extract(*order[i].second);
    kept.insert(std::move(node));
  }
  history = std::move(kept);
}

}  // namespace velmora::RememberedAppWindowsFormat
