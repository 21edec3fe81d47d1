#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Appends one code point as UTF-8. The caller passes a valid scalar value.
void appendUtf8(std::string& out, uint32_t codePoint);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// UTF-16 for UTF-8 text; a malformed byte becomes U+FFFD rather than failing.
std::u16string utf16FromUtf8(std::string_view text);

// The canonical composition (NFC) of UTF-8 text, so that canonically equivalent strings compare
// equal byte for byte. Malformed text comes back unchanged.
std::string canonicalComposition(std::string_view text);

// The text with every malformed byte replaced by U+FFFD; valid UTF-8 comes back unchanged.
std::string repairedUtf8(std::string_view text);

// Whether the text is non-empty UTF-8 made of letters, marks and numbers only (what type-to-select
// searches for).
bool isLettersMarksOrNumbers(std::string_view text);

// The text in lower case; nothing for text that is not UTF-8.
std::optional<std::string> lowercasedUtf8(std::string_view text);

// User-perceived characters (extended grapheme clusters) of UTF-8 text. Text that is not UTF-8
// counts every byte, which can only make it longer.
std::size_t graphemeClusterCount(std::string_view text);
// Whether the text has more than `count` user-perceived characters, at a cost bounded by `count`
// for text made of ordinary characters.
bool hasMoreGraphemeClustersThan(std::string_view text, std::size_t count);
// The first `count` user-perceived characters of valid UTF-8 text, never splitting one; the whole
// text when it has no more. Text that is not UTF-8 is cut at `count` bytes.
std::string graphemeClusterPrefix(std::string_view text, std::size_t count);
// The first `count` code points of UTF-8 text, never splitting one.
std::string_view codePointPrefix(std::string_view text, std::size_t count);
// Every user-perceived character of valid UTF-8 text cut to its first `count` code points; text that
// is not UTF-8 comes back unchanged.
std::string graphemeClustersCut(std::string_view text, std::size_t count);

}  // namespace velmora
