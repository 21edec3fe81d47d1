#include "sim/SimFiles.h"

#include "sim/Bookmark.h"

namespace velmora::sim {

SimFiles::SimFiles(const DiskRoot& root, std::string homeFolder)
    : root_(root), homeFolder_(std::move(homeFolder)) {}

platform::FileExistence SimFiles::fileExists(std::string_view path) { return root_.fileExists(path); }

std::string SimFiles::resolvingSymlinksInPath(std::string_view path) {
  return root_.resolvingSymlinksInPath(path);
}

std::optional<Url> SimFiles::urlByResolvingBookmarkData(std::span<const uint8_t> data) {
  auto path = resolveBookmarkPath(data);
  if (!path) return std::nullopt;
  auto existence = root_.fileExists(*path);
  if (!existence.exists) return std::nullopt;
  return Url::fileURL(*path, existence.isDirectory);
}

std::optional<std::vector<uint8_t>> SimFiles::bookmarkData(const Url& fileURL) {
  if (!fileURL.isFileURL()) return std::nullopt;
  std::string path = fileURL.path();
  if (!root_.fileExists(path).exists) return std::nullopt;
  return makeBookmarkData(path);
}

Url SimFiles::homeDirectoryForCurrentUser() { return Url::fileURL(homeFolder_, true); }

}  // namespace velmora::sim
