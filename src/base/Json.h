#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace velmora {

// std::map-backed objects, so keys always come out sorted.
using Json = nlohmann::json;

// Compact: no whitespace at all. Pretty: two-space indent and "key" : value.
// Whole-valued doubles print without a fraction (64, not 64.0).
// Returns "" when the value cannot be written as JSON (a non-finite number).
std::string toJsonText(const Json& value, bool pretty);

}  // namespace velmora
