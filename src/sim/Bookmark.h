#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::sim {

// The absolute POSIX path stored in macOS bookmark data (the "book" layout that Dock tiles carry),
// e.g. "/Applications/Safari.app". nullopt for anything damaged or incomplete. Reads only inside
// `data`, whatever its bytes; checks nothing on disk (the caller tests whether the path exists).
std::optional<std::string> resolveBookmarkPath(std::span<const uint8_t> data);

// Bookmark data in the same layout for an absolute path on the start-up volume: header, one table of
// contents, the path components and the volume path. nullopt for an empty or relative path, or one
// that could not be stored faithfully ("." or ".." components, NUL bytes, invalid UTF-8, over 64 KiB).
// Trailing and doubled slashes are dropped. Does not check that the path exists.
std::optional<std::vector<uint8_t>> makeBookmarkData(std::string_view absolutePath);

}  // namespace velmora::sim
