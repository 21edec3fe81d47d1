#pragma once

#include <cstdint>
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

}  // namespace velmora
