#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Error.h"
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
  // ENOTSUP: what a backend without file transfers answers.
  static Error notSupported() {
    return Error{"NSPOSIXErrorDomain", 45, "The operation couldn’t be completed. Operation not supported"};
  }

  virtual ~Files() = default;

  // FSEventsGetCurrentEventId(): rises with every change on the disk, so what was read from the disk
  // can be reused while it stays the same. nullopt when the backend gives no such notice; then
  // nothing read from the disk may be reused.
  virtual std::optional<std::uint64_t> currentEventID() { return std::nullopt; }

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

  // Why contentsAtPath answers nullopt for the path, worded to follow "it" in a message ("is a FIFO,
  // not a regular file"), as the error of Data(contentsOf:) says; nullopt when there is no more to
  // say than that it cannot be read.
  virtual std::optional<std::string> unreadableReason(std::string_view path) {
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

  // FileManager.contentsOfDirectory(at:includingPropertiesForKeys:options:): the folder's direct
  // items in no set order, or the error it throws, with the file system's own description ("The
  // folder “Name” doesn’t exist.").
  virtual std::variant<std::vector<Url>, Error> contentsOfDirectory(const Url& folderURL,
                                                                    DirectoryEnumerationOptions options) {
    (void)folderURL;
    (void)options;
    return notSupported();
  }

  // URL.resourceValues(forKeys:) for the creation, content modification and added-to-directory dates
  // and the localized type description; a value that cannot be read is absent.
  virtual FileResourceValues resourceValues(const Url& fileURL) {
    (void)fileURL;
    return {};
  }

  // lstat: whether anything is at the path, a symbolic link at its last component not followed (a
  // link whose target is gone is there).
  virtual bool itemExistsWithoutFollowingLinks(std::string_view path) {
    (void)path;
    return false;
  }

  // URL.resourceValues(forKeys: [.volumeIdentifierKey]).volumeIdentifier, links followed: equal values
  // name the same volume. nullopt when it cannot be read.
  virtual std::optional<std::string> volumeIdentifier(const Url& fileURL) {
    (void)fileURL;
    return std::nullopt;
  }

  // The transfers below never replace anything and report failure in the POSIX domain
  // ("NSPOSIXErrorDomain", the errno value): nothing on success.
  //
  // renamex_np(from, to, RENAME_EXCL): moves the item at `from` (a link itself, not its target) to
  // `to` on the same volume; EEXIST when anything is at `to`, EXDEV when `to` is on another volume.
  virtual std::optional<Error> renameItemExclusive(std::string_view from, std::string_view to) {
    (void)from;
    (void)to;
    return notSupported();
  }
  // copyfile(from, to, COPYFILE_ALL | COPYFILE_RECURSIVE | COPYFILE_EXCL | COPYFILE_NOFOLLOW): copies
  // a file, a folder with everything in it, or a link as a link; every item is created exclusively, so
  // EEXIST when anything is at `to`. A copy that fails part-way leaves nothing at `to`.
  virtual std::optional<Error> copyItemExclusive(std::string_view from, std::string_view to) {
    (void)from;
    (void)to;
    return notSupported();
  }
  // FileManager.removeItem(atPath:): the item and, for a folder, everything in it; links not followed.
  virtual std::optional<Error> removeItem(std::string_view path) {
    (void)path;
    return notSupported();
  }

  // Watches the folder at `path`; null when it cannot be opened, and then nothing is watched.
  virtual std::unique_ptr<FolderWatcher> watchFolder(std::string_view path, std::function<void()> onEvent) {
    (void)path;
    (void)onEvent;
    return nullptr;
  }
};

}  // namespace velmora::platform
