#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora {

// std::map-backed objects, so keys always come out sorted.
using Json = nlohmann::json;

// Compact: no whitespace at all. Pretty: two-space indent and "key" : value.
// Whole-valued doubles print without a fraction (64, not 64.0).
// Returns "" when the value cannot be written as JSON (a non-finite number).
std::string toJsonText(const Json& value, bool pretty);

// Writes the pretty text of `value` to the file at `path` on this machine (a relative path is taken
// from the working directory) by the rule for outputs (base/LocalFile.h). Atomically: the text goes to
// a file beside it that is then renamed over it, so a failed write leaves the previous file as it was.
// Nullopt when written; otherwise why not (the value is no JSON, or the file's reason).
std::optional<std::string> writeJsonFile(const std::string& path, const Json& value, bool atomically);

}  // namespace velmora
