#pragma once

#include <string>

#include "platform/Files.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// File services over the disk root. Bookmarks use the macOS bookmark layout (sim/Bookmark.h); a
// bookmark resolves when the path it stores exists on the disk root.
class SimFiles final : public platform::Files {
 public:
  SimFiles(const DiskRoot& root, std::string homeFolder);

  platform::FileExistence fileExists(std::string_view path) override;
  std::string resolvingSymlinksInPath(std::string_view path) override;
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override;
  std::optional<std::vector<uint8_t>> bookmarkData(const Url& fileURL) override;
  Url homeDirectoryForCurrentUser() override;
  std::optional<std::vector<uint8_t>> contentsAtPath(std::string_view path) override;
  // Lists the folder on the disk root; symbolic links are listed, never followed into.
  std::unique_ptr<platform::DirectoryEnumerator> enumerator(
      const Url& folderURL, platform::DirectoryEnumerationOptions options) override;

 private:
  const DiskRoot& root_;
  const std::string homeFolder_;
};

}  // namespace velmora::sim
