#pragma once

#include <string>

#include "platform/Files.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// File services over the disk root. Bookmarks use the macOS bookmark layout (sim/Bookmark.h); a
// bookmark resolves when the path it stores exists on the disk root.
class SimFiles final : public platform::Files {
 public:
  // `language` is the user's preferred one, for localized bundle strings.
  SimFiles(const DiskRoot& root, std::string homeFolder, std::string language = "en");

  platform::FileExistence fileExists(std::string_view path) override;
  std::string resolvingSymlinksInPath(std::string_view path) override;
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override;
  std::optional<std::vector<uint8_t>> bookmarkData(const Url& fileURL) override;
  Url homeDirectoryForCurrentUser() override;
  std::optional<std::vector<uint8_t>> contentsAtPath(std::string_view path) override;
  // Lists the folder on the disk root; symbolic links are listed, never followed into.
  // A bundle opens where a folder holds "Contents/Info.plist"; its tables are the property-list
  // dictionaries "Contents/Resources/<language>.lproj/<table>.strings", English when the user's
  // language has none.
  std::optional<std::string> localizedBundleString(const Url& bundleURL, std::string_view key,
                                                   std::string_view value, std::string_view table) override;
  std::unique_ptr<platform::DirectoryEnumerator> enumerator(
      const Url& folderURL, platform::DirectoryEnumerationOptions options) override;

 private:
  const DiskRoot& root_;
  const std::string homeFolder_;
  const std::string language_;
};

}  // namespace velmora::sim
