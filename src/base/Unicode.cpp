#include "base/Unicode.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora {

// The lead byte's high bits tell the sequence length, and each later byte carries six bits under
// 0x80: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

namespace {

// Decodes the sequence at text[i]; returns the code point and its length, or length 0 when malformed.
std::pair<uint32_t, size_t> decodeUtf8(std::string_view text, size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  uint32_t code;
  uint32_t minimum;
  // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so
  // neither range is accepted as a lead.
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {0, 0};
  }
  // Must come before the loop, which reads length - 1 bytes past the lead.
  if (text.size() - i < length) return {0, 0};
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3F);
  }
  // The bit patterns alone let wrong values through: E0 80 AF yields 0x2F, below the three-byte
  // minimum, and ED A0 80 yields the surrogate 0xD800.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return {0, 0};
  return {code, length};
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto length = decodeUtf8(text, i).second;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto [code, length] = decodeUtf8(text, i);
    if (length == 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // A surrogate pair carries the 20 bits left after the subtraction: U+1F600 leaves 0xF600,
      // which gives D83D DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::string canonicalComposition(std::string_view text) {
  // Plain ASCII is its own composition; bundle identifiers and most paths take this way.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  if (!isValidUtf8(text)) return std::string(text);
  // GLib allocates the result, so g_free has to release it; a null result falls back to the input.
  std::unique_ptr<gchar, decltype(&g_free)> composed(
      g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFC), &g_free);
  return composed ? std::string(composed.get()) : std::string(text);
}

std::string repairedUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    auto [code, length] = decodeUtf8(text, i);
    if (length == 0) {
      appendUtf8(out, 0xFFFD);
      // Stepping one byte lets decoding resume at the next possible lead: a cut-off E2 82 becomes
      // two U+FFFD, and a letter after it survives.
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

namespace {

bool isLetterMarkOrNumber(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool isLettersMarksOrNumbers(std::string_view text) {
  if (text.empty()) return false;
  const auto length = static_cast<gssize>(text.size());
  if (!g_utf8_validate(text.data(), length, nullptr)) return false;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    if (!isLetterMarkOrNumber(g_utf8_get_char(p))) return false;
  }
  return true;
}

std::optional<std::string> lowercasedUtf8(std::string_view text) {
  const auto length = static_cast<gssize>(text.size());
  if (!g_utf8_validate(text.data(), length, nullptr)) return std::nullopt;
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(text.data(), length), &g_free);
  return std::string(lower.get());
}

namespace {

// The byte offsets at which the user-perceived characters of valid UTF-8 text begin, up to `wanted`
// of them, followed by where the last one listed ends (the text's length when none is left out).
// The breaks are found in a prefix that grows until it holds one start more than wanted or is the
// whole text: a break inside a prefix lies where it lies in the whole text, since the rules look
// past the two characters around a break only backwards.
std::vector<size_t> graphemeClusterStarts(std::string_view text, size_t wanted) {
  std::vector<size_t> starts;
  std::vector<PangoLogAttr> attributes;
  for (size_t codePoints = std::max<size_t>(64, 4 * std::min(wanted, text.size()));; codePoints *= 4) {
    const std::string_view prefix = codePointPrefix(text, codePoints);
    const glong characters = g_utf8_strlen(prefix.data(), static_cast<gssize>(prefix.size()));
    attributes.assign(static_cast<size_t>(characters) + 1, PangoLogAttr{});
    pango_default_break(prefix.data(), static_cast<int>(prefix.size()), nullptr, attributes.data(),
                        static_cast<int>(attributes.size()));
    starts.clear();
    size_t offset = 0;
    for (glong i = 0; i < characters && starts.size() <= wanted; ++i) {
      if (i == 0 || attributes[static_cast<size_t>(i)].is_cursor_position) starts.push_back(offset);
      offset += decodeUtf8(prefix, offset).second;
    }
    if (starts.size() > wanted) return starts;
    if (prefix.size() == text.size()) {
      starts.push_back(text.size());
      return starts;
    }
  }
}

}  // namespace

size_t graphemeClusterCount(std::string_view text) {
  if (!isValidUtf8(text)) return text.size();
  if (text.empty()) return 0;
  return graphemeClusterStarts(text, text.size()).size() - 1;
}

bool hasMoreGraphemeClustersThan(std::string_view text, size_t count) {
  // A character takes at least one byte, so short texts need no counting.
  if (text.size() <= count) return false;
  if (!isValidUtf8(text)) return true;
  return graphemeClusterStarts(text, count + 1).size() > count + 1;
}

std::string graphemeClusterPrefix(std::string_view text, size_t count) {
  // A character takes at least one byte, so a short text needs no breaking.
  if (text.size() <= count) return std::string(text);
  if (!isValidUtf8(text)) return std::string(text.substr(0, count));
  const std::vector<size_t> starts = graphemeClusterStarts(text, count);
  if (starts.size() - 1 < count) return std::string(text);
  return std::string(text.substr(0, starts[count]));
}

std::string graphemeClustersCut(std::string_view text, size_t count) {
  if (!isValidUtf8(text)) return std::string(text);
  const std::vector<size_t> starts = graphemeClusterStarts(text, text.size());
  std::string cut;
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    cut += codePointPrefix(text.substr(starts[i], starts[i + 1] - starts[i]), count);
  return cut;
}

std::string_view codePointPrefix(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t points = 0; end < text.size(); ++end) {
    // Every byte but a continuation byte begins a code point.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && points++ == count) break;
  }
  return text.substr(0, end);
}

}  // namespace velmora
