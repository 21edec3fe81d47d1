// The XML property-list format as the system writes it (tab indents, sorted keys, dates in whole
// UTC seconds) and a reader for what people and tools actually produce: comments, <true /> with a
// space, an old DOCTYPE, CDATA, character references, or a value without the <plist> wrapper.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/NumberText.h"
#include "base/PlistCodec.h"
#include "base/Unicode.h"

namespace velmora {
namespace {

// The top-level value is at depth 0 and each container adds one, so a value at depth 512 is read
// and one at 513 is refused. The reader recurses for each level, and this bound limits how much
// stack a document can use.
constexpr int kMaxDepth = 512;
constexpr std::string_view kUidKey = "CF$UID";
constexpr double kSecondsPerDay = 86400;

// ---- dates: seconds since 2001-01-01T00:00:00Z <-> civil UTC ---------------------------------

// Days between 1970-01-01 and 2001-01-01.
constexpr int64_t kEpoch2001InUnixDays = 11323;

// Returns days since 1970-01-01 in the Gregorian calendar. Years are counted from March so that
// the leap day comes last. For 2001-01-01 the year becomes 2000, era is 5, yoe 0 and doy 306,
// giving 5 * 146097 + 306 - 719468 = 11323, the epoch constant above.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are lowered first to get the floor.
  // Year -1 lands in era -1 with yoe 399, which keeps yoe within 0 to 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Months are renumbered from March = 0 to February = 11, and (153 * month + 2) / 5 gives the
  // days before each: 0 for March, 31 for April, 61 for May.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. Day 11323 becomes 730791, then era 5 and doe 306, so yoe is 0, mp
// is 10, and the result is 2001-01-01.
void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Without that, day 1460, the last of the first
  // four years, would give year 4 instead of 3.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  // January and February belong to the previous March-based year, so the civil year is one higher.
  y = yoe + era * 400 + (m <= 2);
}

std::string dateText(double secondsSince2001) {
  // The XML form holds whole seconds only. Beyond about ±3 million years the text would no longer
  // be a four-digit-year date anyone reads; such values are written as the reference date.
  double whole = std::floor(secondsSince2001);
  // This must come before the cast, because converting NaN, an infinity or an out-of-range double
  // to int64_t is undefined.
  if (!std::isfinite(whole) || std::fabs(whole) > 1e14) whole = 0;
  auto seconds = static_cast<int64_t>(whole);
  // Rounds toward the earlier day for times before 2001. For -1 second the quotient is 0 and the
  // remainder negative, so days is -1 and secondOfDay 86399, which prints as 2000-12-31T23:59:59Z.
  int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
  int64_t secondOfDay = seconds - days * 86400;
  int64_t y, m, d;
  civilFromDays(days + kEpoch2001InUnixDays, y, m, d);
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                static_cast<long long>(secondOfDay % 60));
  return buffer;
}

// Reads exactly `count` digits and advances the view only on success. On failure `value` may hold
// a partial number, so callers must drop it.
bool readDigits(std::string_view& text, size_t count, int64_t& value) {
  if (text.size() < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return true;
}

bool expect(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction of a second.
std::optional<double> parseDate(std::string_view text) {
  int64_t y, mo, d, h, mi, s;
  if (!readDigits(text, 4, y) || !expect(text, '-') || !readDigits(text, 2, mo) || !expect(text, '-') ||
      !readDigits(text, 2, d) || !expect(text, 'T') || !readDigits(text, 2, h) || !expect(text, ':') ||
      !readDigits(text, 2, mi) || !expect(text, ':') || !readDigits(text, 2, s)) {
    return std::nullopt;
  }
  // Each digit adds a tenth of the weight before it: ".25" gives 0.2 + 0.05. dateText floors the
  // seconds, so a fraction that is read does not survive being written as XML again.
  double fraction = 0;
  if (!text.empty() && text.front() == '.') {
    double scale = 0.1;
    text.remove_prefix(1);
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      fraction += (text.front() - '0') * scale;
      scale /= 10;
      text.remove_prefix(1);
    }
  }
  // Comparing with "Z" also proves that the whole text was used up. Second 60 is allowed for leap
  // seconds and comes out as the first second of the next minute.
  if (text != "Z" || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  int64_t days = daysFromCivil(y, mo, d) - kEpoch2001InUnixDays;
  return static_cast<double>(days) * kSecondsPerDay + static_cast<double>(h * 3600 + mi * 60 + s) + fraction;
}

// ---- base64 ----------------------------------------------------------------------------------

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits four 6-bit digits, with '=' standing in for absent
// bytes. The single byte 0x41 becomes 0x410000, whose first two digits are both 16, so the text is
// "QQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += kBase64[(chunk >> 18) & 63];
    out += kBase64[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
  }
  return out;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Collects six bits per character and emits a byte whenever eight are there. "QQ==" gives 1040 in
// 12 bits; shifting right by 4 yields 0x41, and the four bits left over are dropped.
std::optional<std::vector<uint8_t>> unbase64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t chunk = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    // The writer breaks data into indented lines, so whitespace may stand anywhere between digits.
    if (isSpace(c)) continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int value = base64Value(c);
    // Once '=' has been seen, only more '=' or whitespace may follow.
    if (value < 0 || padding) return std::nullopt;
    // Older bits fall off the top of the 32-bit chunk, which does no harm: fewer than 8 unused
    // bits are ever carried over.
    chunk = (chunk << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((chunk >> bits) & 0xFF));
    }
  }
  return out;
}

// ---- numbers ---------------------------------------------------------------------------------

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Accepts an optional sign, then decimal or 0x-prefixed digits, from -2^63 to 2^64 - 1. "-0x10"
// gives -16; empty text, overflow or trailing characters give nullopt.
std::optional<PlistValue> parseInteger(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  // Parsing into an unsigned type makes from_chars refuse a second minus sign.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The magnitude is unsigned, so makeInteger stores it as int64_t when it fits and as Unsigned
  // otherwise.
  if (!negative) return PlistValue(magnitude);
  // 2^63 itself is allowed, since negating it gives INT64_MIN. The subtraction is done unsigned,
  // where wrapping is well defined.
  if (magnitude > (uint64_t{1} << 63)) return std::nullopt;
  return PlistValue(static_cast<int64_t>(0 - magnitude));
}

std::optional<double> parseReal(std::string_view text) {
  text = trimmed(text);
  // std::from_chars does not take a leading plus, but realText writes "+infinity", so it is
  // removed here. The words for infinity and NaN are understood by from_chars itself.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string realText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-infinity" : "+infinity";
  return shortestNumberText(value);
}

// ---- reading ---------------------------------------------------------------------------------

class XmlReader {
 public:
  // Keeps only a view, so the text must outlive the reader. The position, count and reason are not
  // reset, so each reader serves one document.
  explicit XmlReader(std::string_view text) : text_(text) {}

  std::optional<PlistValue> read(std::string* whyNot) {
    auto value = readDocument();
    // Most failures give no reason of their own and get this general one. A specific reason
    // recorded through fail() takes its place.
    if (!value && whyNot) *whyNot = reason_.empty() ? "it is not a well-formed property list" : reason_;
    return value;
  }

 private:
  struct Tag {
    std::string_view name;
    bool empty = false;
  };

  std::optional<PlistValue> readDocument() {
    // Steps over a UTF-8 byte order mark, which would otherwise be taken for stray text before the
    // first tag.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    if (!skipMisc()) return std::nullopt;
    auto tag = openTag();
    if (!tag) return std::nullopt;
    std::optional<PlistValue> value;
    if (tag->name == "plist") {
      // An empty <plist/> holds no value and is refused.
      if (tag->empty || !skipMisc()) return std::nullopt;
      value = nextValue(0);
      // Exactly one value may stand in the wrapper: after it, a second one meets closeTag and
      // fails.
      if (!value || !skipMisc() || !closeTag("plist")) return std::nullopt;
    } else {
      value = parseValue(*tag, 0);
      if (!value) return std::nullopt;
    }
    // Only whitespace, comments and the like may follow the value, so trailing text makes the
    // whole document invalid.
    if (!skipMisc() || pos_ != text_.size()) return std::nullopt;
    return value;
  }

  // Keeps the first reason given. Returning nullopt_t lets a caller that yields an optional report
  // and return in one statement.
  std::nullopt_t fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
    return std::nullopt;
  }

  // Counts one more value or key against the bound that the binary form has too.
  bool counted() {
    // Keys and values both count, so a dictionary with two members uses five: itself, two keys and
    // two values. Repeated keys count each time, although the dictionary keeps one.
    if (++values_ <= PlistValue::kMaxExpandedValues) return true;
    fail("it holds more than " + std::to_string(PlistValue::kMaxExpandedValues) + " values");
    return false;
  }

  bool startsWith(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

  // Skips from pos_ past `terminator`; false when the text ends first.
  bool skipPast(std::string_view terminator) {
    size_t end = text_.find(terminator, pos_);
    if (end == std::string_view::npos) return false;
    pos_ = end + terminator.size();
    return true;
  }

  // Whitespace, comments, processing instructions and the DOCTYPE; false on an unterminated one.
  bool skipMisc() {
    while (pos_ < text_.size()) {
      if (isSpace(text_[pos_])) {
        ++pos_;
      } else if (startsWith("<!--")) {
        // Steps past the opening first, so that its dashes cannot also serve as the start of
        // "-->".
        pos_ += 4;
        if (!skipPast("-->")) return false;
      } else if (startsWith("<?")) {
        if (!skipPast("?>")) return false;
      } else if (startsWith("<!DOCTYPE")) {
        if (!skipDoctype()) return false;
      } else {
        break;
      }
    }
    return true;
  }

  // Finds the '>' that really ends the DOCTYPE. Those inside quotes or within a bracketed internal
  // subset, as in [<!ELEMENT a ANY>], are passed over.
  bool skipDoctype() {
    int brackets = 0;
    char quote = 0;
    for (++pos_; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++pos_;
        return true;
      }
    }
    return false;
  }

  static bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
  }

  // "<name attributes>" or "<name attributes/>"; attributes are read past and ignored.
  std::optional<Tag> openTag() {
    if (pos_ >= text_.size() || text_[pos_] != '<') return std::nullopt;
    // On a closing tag the name comes out empty, as '/' is not a name character. A key directly
    // followed by </dict> is refused this way.
    size_t start = ++pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
    Tag tag{text_.substr(start, pos_ - start)};
    if (tag.name.empty()) return std::nullopt;
    char quote = 0;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      // Inside quotes '>' and '/' are ordinary characters, so an attribute value cannot end the
      // tag early.
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '<') {
        return std::nullopt;
      } else if (c == '>') {
        // The character just before '>' decides, so both <true/> and <true /> count as empty.
        tag.empty = text_[pos_ - 1] == '/';
        ++pos_;
        return tag;
      }
    }
    return std::nullopt;
  }

  // Whitespace is allowed before '>', but anything else there fails, so "</dictx>" does not close
  // "dict". The position may have moved on failure; callers give up the document then.
  bool closeTag(std::string_view name) {
    if (!startsWith("</")) return false;
    pos_ += 2;
    if (!startsWith(name)) return false;
    pos_ += name.size();
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '>') return false;
    ++pos_;
    return true;
  }

  // Expects pos_ at '&' and leaves it after the ';'. Handles the five predefined names and numeric
  // forms: both "&#65;" and "&#x41;" append "A".
  bool appendReference(std::string& out) {
    size_t end = text_.find(';', pos_);
    // A stray '&' could otherwise pair with a ';' far away. The longest code point in plain form,
    // "&#x10FFFF;", has its ';' only 9 characters on.
    if (end == std::string_view::npos || end - pos_ > 12) return false;
    std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "amp") return out += '&', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name[0] != '#') return false;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t code = 0;
    auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || ptr != digits.data() + digits.size()) return false;
    // Refuses zero, surrogates and values past the end of Unicode, none of which XML allows as
    // characters.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    appendUtf8(out, code);
    return true;
  }

  // The character data of a text element up to and including its closing tag.
  std::optional<std::string> text(const Tag& tag) {
    std::string out;
    // <string/> thus reads as an empty string, while <integer/> fails later because parseInteger
    // refuses empty text.
    if (tag.empty) return out;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '&') {
        if (!appendReference(out)) return std::nullopt;
      } else if (c != '<') {
        // Copies a whole run up to the next markup character at once. If there is none, the
        // closing tag is absent and the element is refused.
        size_t end = text_.find_first_of("<&", pos_);
        if (end == std::string_view::npos) return std::nullopt;
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
      } else if (startsWith("<![CDATA[")) {
        // CDATA is copied as it stands, so "&amp;" inside it stays five characters.
        size_t start = pos_ + 9;
        size_t end = text_.find("]]>", start);
        if (end == std::string_view::npos) return std::nullopt;
        out.append(text_.substr(start, end - start));
        pos_ = end + 3;
      } else if (startsWith("<!--")) {
        // A comment vanishes without splitting the text: "ab<!--x-->cd" reads as "abcd".
        pos_ += 4;
        if (!skipPast("-->")) return std::nullopt;
      } else {
        // Any other markup must be this element's own closing tag, so a nested element is an
        // error.
        if (!closeTag(tag.name)) return std::nullopt;
        return out;
      }
    }
    return std::nullopt;
  }

  // Expects the opening tag to have been read already, and reads through the closing one. Depth
  // and count are checked before any content, so both bounds apply ahead of the recursion.
  std::optional<PlistValue> parseValue(const Tag& tag, int depth) {
    if (depth > kMaxDepth)
      return fail("its containers nest deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!counted()) return std::nullopt;
    std::string_view name = tag.name;
    if (name == "dict") return parseDict(tag, depth);
    if (name == "array") return parseArray(tag, depth);
    if (name == "true" || name == "false") {
      // The long form <true></true> is accepted too, with nothing but whitespace or comments
      // inside.
      if (!tag.empty && !(skipMisc() && closeTag(name))) return std::nullopt;
      return PlistValue(name == "true");
    }
    auto content = text(tag);
    if (!content) return std::nullopt;
    // Strings keep their surrounding whitespace, unlike numbers and dates, which are trimmed.
    if (name == "string") return PlistValue(std::move(*content));
    if (name == "integer") return parseInteger(*content);
    if (name == "real") {
      if (auto real = parseReal(*content)) return PlistValue(*real);
      return std::nullopt;
    }
    if (name == "date") {
      if (auto date = parseDate(trimmed(*content))) return PlistValue::date(*date);
      return std::nullopt;
    }
    if (name == "data") {
      if (auto bytes = unbase64(*content)) return PlistValue::data(std::move(*bytes));
      return std::nullopt;
    }
    return std::nullopt;
  }

  // Skips to the next member of a container: true once its closing tag has been read, false at
  // a member, nullopt on malformed text.
  std::optional<bool> closes(std::string_view name) {
    if (!skipMisc()) return std::nullopt;
    if (!startsWith("</")) return false;
    if (!closeTag(name)) return std::nullopt;
    return true;
  }

  std::optional<PlistValue> nextValue(int depth) {
    auto tag = openTag();
    if (!tag) return std::nullopt;
    return parseValue(*tag, depth);
  }

  std::optional<PlistValue> parseArray(const Tag& tag, int depth) {
    PlistValue::Array array;
    if (tag.empty) return PlistValue(std::move(array));
    // The body is entered for nullopt as well as false, so that malformed text can be returned as
    // a failure from inside. Only true ends the loop.
    for (auto closed = closes("array"); !closed || !*closed; closed = closes("array")) {
      if (!closed) return std::nullopt;
      auto item = nextValue(depth + 1);
      if (!item) return std::nullopt;
      array.push_back(std::move(*item));
    }
    return PlistValue(std::move(array));
  }

  std::optional<PlistValue> parseDict(const Tag& tag, int depth) {
    PlistValue::Dictionary dict;
    if (tag.empty) return PlistValue(std::move(dict));
    for (auto closed = closes("dict"); !closed || !*closed; closed = closes("dict")) {
      if (!closed) return std::nullopt;
      auto keyTag = openTag();
      // The key is counted here, while its value is counted in parseValue.
      if (!keyTag || keyTag->name != "key" || !counted()) return std::nullopt;
      auto key = text(*keyTag);
      if (!key || !skipMisc()) return std::nullopt;
      auto value = nextValue(depth + 1);
      if (!value) return std::nullopt;
      // When a key is repeated, the last value wins.
      dict.insert_or_assign(std::move(*key), std::move(*value));
    }
    // Keyed archives write a UID as a one-member dictionary.
    if (dict.size() == 1 && dict.begin()->first == kUidKey) {
      // The type check matters because unsignedInteger() also accepts booleans and whole reals.
      // With <true/> or a negative integer as its member, the dictionary stays a dictionary.
      if (auto uid = dict.begin()->second.unsignedInteger();
          uid && dict.begin()->second.type() == PlistValue::Type::integer) {
        return PlistValue::uid(*uid);
      }
    }
    return PlistValue(std::move(dict));
  }

  std::string_view text_;
  size_t pos_ = 0;
  uint64_t values_ = 0;
  std::string reason_;
};

// ---- writing ---------------------------------------------------------------------------------

// Text that is not UTF-8 has U+FFFD for each malformed byte: no XML document can hold those bytes,
// and one that did would be refused whole, every other value with it.
void appendEscaped(std::string& out, std::string_view text) {
  if (!isValidUtf8(text)) {
    // Starts again with the repaired copy, which then takes the escaping path below.
    appendEscaped(out, repairedUtf8(text));
    return;
  }
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      // Escaping '>' keeps "]]>" out of the text, which XML forbids there. Quotes can stay as they
      // are, because the result is used only as element content.
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
        break;
    }
  }
}

class XmlWriter {
 public:
  std::string write(const PlistValue& root) {
    // Assigning rather than appending starts a fresh document on every call, even after the text
    // was moved out.
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    value(root, 0);
    out_ += "</plist>\n";
    return std::move(out_);
  }

 private:
  void indent(int depth) { out_.append(static_cast<size_t>(depth), '\t'); }

  // Writes `content` unchanged, so a caller with arbitrary text must pass it through appendEscaped
  // first.
  void element(int depth, std::string_view name, std::string_view content) {
    indent(depth);
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += content;
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }

  void value(const PlistValue& v, int depth) {
    switch (v.type()) {
      case PlistValue::Type::boolean:
        indent(depth);
        out_ += *v.boolean() ? "<true/>\n" : "<false/>\n";
        break;
      case PlistValue::Type::integer:
        // numberString covers both integer forms, so values above INT64_MAX are written in full.
        element(depth, "integer", *v.numberString());
        break;
      case PlistValue::Type::real:
        element(depth, "real", realText(*v.number()));
        break;
      case PlistValue::Type::date:
        element(depth, "date", dateText(*v.date()));
        break;
      case PlistValue::Type::string: {
        std::string escaped;
        appendEscaped(escaped, *v.string());
        element(depth, "string", escaped);
        break;
      }
      case PlistValue::Type::data:
        data(*v.data(), depth);
        break;
      case PlistValue::Type::uid:
        indent(depth);
        // Writes the one-member dictionary that parseDict turns back into a UID. An ordinary
        // dictionary of that same shape therefore reads back as a UID too.
        out_ += "<dict>\n";
        element(depth + 1, "key", kUidKey);
        element(depth + 1, "integer", std::to_string(*v.uid()));
        indent(depth);
        out_ += "</dict>\n";
        break;
      case PlistValue::Type::array:
        container(depth, "array", v.array()->empty(), [&] {
          for (const PlistValue& item : *v.array()) value(item, depth + 1);
        });
        break;
      case PlistValue::Type::dictionary:
        container(depth, "dict", v.dictionary()->empty(), [&] {
          // The keys come out sorted because the dictionary is a std::map.
          for (const auto& [key, item] : *v.dictionary()) {
            std::string escaped;
            appendEscaped(escaped, key);
            element(depth + 1, "key", escaped);
            value(item, depth + 1);
          }
        });
        break;
    }
  }

  // Writes the tags and calls `members` between them to write the contents one level deeper. An
  // empty container becomes a single tag such as <dict/>.
  template <typename Members>
  void container(int depth, std::string_view name, bool empty, Members members) {
    indent(depth);
    out_ += '<';
    out_ += name;
    if (empty) {
      out_ += "/>\n";
      return;
    }
    out_ += ">\n";
    members();
    indent(depth);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }

  void data(const std::vector<uint8_t>& bytes, int depth) {
    // A multiple of 4, so no base64 group is split; a full line carries 51 bytes. 60 bytes encode
    // to 80 characters and give lines of 68 and 12. Empty data has no line between its tags.
    constexpr size_t kLineLength = 68;
    std::string encoded = base64(bytes);
    indent(depth);
    out_ += "<data>\n";
    for (size_t i = 0; i < encoded.size(); i += kLineLength) {
      indent(depth);
      out_ += std::string_view(encoded).substr(i, kLineLength);
      out_ += '\n';
    }
    indent(depth);
    out_ += "</data>\n";
  }

  std::string out_;
};

}  // namespace

std::optional<PlistValue> decodeXmlPlist(std::string_view text, std::string* whyNot) {
  // A document with malformed UTF-8 is not well-formed XML; reading it anyway would let a bad byte
  // reach titles and make every later JSON output of them fail.
  if (!isValidUtf8(text)) {
    if (whyNot) *whyNot = "it is not UTF-8 text";
    return std::nullopt;
  }
  // The reader looks at `text` only during this call, and the value it returns owns its own
  // strings and data.
  return XmlReader(text).read(whyNot);
}

std::vector<uint8_t> encodeXmlPlist(const PlistValue& value) {
  std::string text = XmlWriter().write(value);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace velmora
