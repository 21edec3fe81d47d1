#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"

namespace velmora::platform {

// The answer of FileManager.fileExists(atPath:isDirectory:). Symbolic links are followed.
struct FileExistence {
  bool exists = false;
  bool isDirectory = false;

  friend bool operator==(const FileExistence&, const FileExistence&) = default;
};

// The URL resource values a folder stack sorts by; each one is absent when it cannot be read. Dates
// are seconds since 2001-01-01 (the reference date).
struct FileResourceValues {
  std::optional<double> creationDate;
  std::optional<double> contentModificationDate;
  std::optional<double> addedToDirectoryDate;
  std::optional<std::string> localizedTypeDescription;

  friend bool operator==(const FileResourceValues&, const FileResourceValues&) = default;
};

// FileManager.DirectoryEnumerationOptions, as far as they are used.
struct DirectoryEnumerationOptions {
  bool skipsSubdirectoryDescendants = false;
  bool skipsHiddenFiles = false;  // names starting with "."
};

// FileManager.DirectoryEnumerator: the items of a folder, read one at a time, in no set order.
class DirectoryEnumerator {
 public:
  virtual ~DirectoryEnumerator() = default;
  // The next item's file URL (a directory URL for a folder); nullopt when there are no more.
  virtual std::optional<Url> nextObject() = 0;
};

// A folder opened for event notification only (open with O_EVTONLY) under a file-system object
// dispatch source for the events write, rename, delete, extend and attrib. Its handler runs on the
// main queue. Cancelling it, or dropping it, ends the source and closes the descriptor.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
  virtual void cancel() = 0;
};

// File services of Foundation and the file manager. Paths are absolute macOS paths.
class Files {
 public:
  virtual ~Files() = default;

  // FileManager.fileExists(atPath:isDirectory:).
  virtual FileExistence fileExists(std::string_view path) = 0;

  // URL.resolvingSymlinksInPath on a file path: resolves the symbolic links of the part that exists
  // and keeps the rest as written. Pass a standardized path ("." and ".." removed).
  virtual std::string resolvingSymlinksInPath(std::string_view path) = 0;

  // URL(resolvingBookmarkData:options: [.withoutUI, .withoutMounting], relativeTo: nil): the file URL
  // (a directory URL for a folder) of the item the bookmark names; nullopt when the data is not a
  // bookmark or the item no longer exists. Staleness is not reported.
  virtual std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) = 0;

  // URL.bookmarkData(options: .minimalBookmark): nullopt when the item does not exist.
  virtual std::optional<std::vector<uint8_t>> bookmarkData(const Url& fileURL) = 0;

  // FileManager.homeDirectoryForCurrentUser, a directory URL ("file:///Users/<name>/").
  virtual Url homeDirectoryForCurrentUser() = 0;

  // FileManager.contents(atPath:): the file's bytes, links followed; nullopt when it does not exist,
  // is a folder or cannot be read.
  virtual std::optional<std::vector<uint8_t>> contentsAtPath(std::string_view path) {
    (void)path;
    return std::nullopt;
  }

  // Bundle(url:)?.localizedString(forKey:value:table:): nullopt when no bundle opens at the URL;
  // otherwise the string for `key` in the bundle's `table` in the user's language, or `value` when
  // the table has none.
  virtual std::optional<std::string> localizedBundleString(const Url& bundleURL, std::string_view key,
                                                           std::string_view value, std::string_view table) {
    (void)bundleURL;
    (void)key;
    (void)table;
    (void)value;
    return std::nullopt;
  }

  // FileManager.enumerator(at:includingPropertiesForKeys: nil, options:, errorHandler: nil): null
  // when the folder cannot be listed. Items are read only as nextObject asks for them.
  virtual std::unique_ptr<DirectoryEnumerator> enumerator(const Url& folderURL,
                                                          DirectoryEnumerationOptions options) {
    (void)folderURL;
    (void)options;
    return nullptr;
  }

  // URL.resourceValues(forKeys:) for the creation, content modification and added-to-directory dates
  // and the localized type description; a value that cannot be read is absent.
  virtual FileResourceValues resourceValues(const Url& fileURL) {
    (void)fileURL;
    return {};
  }

  // Watches the folder at `path`; null when it cannot be opened, and then nothing is watched.
  virtual std::unique_ptr<FolderWatcher> watchFolder(std::string_view path, std::function<void()> onEvent) {
    (void)path;
    (void)onEvent;
    return nullptr;
  }
};

}  // namespace velmora::platform
