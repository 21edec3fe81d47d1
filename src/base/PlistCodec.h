#pragma once

// The property-list formats behind PlistValue::fromBytes/toXml/toBinary. Our own codec rather than
// libplist's: libplist 2.2 keeps every integer as an unsigned 64-bit value (so -1 and 2^64-1 read
// back alike) and dates as 32-bit seconds plus microseconds, and both would lose data that a
// preference file carries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/PlistValue.h"

namespace velmora {

bool isBinaryPlist(std::span<const uint8_t> bytes);
// Both decoders set *whyNot, when given, to the reason a list is refused.
std::optional<PlistValue> decodeBinaryPlist(std::span<const uint8_t> bytes, std::string* whyNot = nullptr);
std::vector<uint8_t> encodeBinaryPlist(const PlistValue& value);

std::optional<PlistValue> decodeXmlPlist(std::string_view text, std::string* whyNot = nullptr);
std::vector<uint8_t> encodeXmlPlist(const PlistValue& value);

}  // namespace velmora
