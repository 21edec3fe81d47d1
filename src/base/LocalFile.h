#pragma once

// Files on this machine's own file system that a person names as an output: the diagnostics file,
// the pictures of a run, the badge fixture image.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace velmora {

// Writes `bytes` to `path` (relative paths from the working folder), creating the file or replacing
// what it held. 0 when every byte was written and the file closed; otherwise the errno of the failure.
int writeLocalFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Why writing `path` failed with `error`, worded to follow the path in a message: `the folder
// "/tmp/nodir" does not exist`, `it is a folder`, or the system's own text ("No space left on device").
std::string writeFailureReason(const std::filesystem::path& path, int error);

// Both: nullopt when written, otherwise the reason.
std::optional<std::string> writeLocalFileOrReason(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);

// The path as a message names it: absolute, so that a person sees which file was meant.
std::string wholePath(const std::filesystem::path& path);

}  // namespace velmora
