#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// File services over the disk root. Bookmarks use the macOS bookmark layout (sim/Bookmark.h); a
// bookmark resolves when the path it stores exists on the disk root. Linux keeps no added date, no
// reliable creation date and no type descriptions, so those come from a side table that tests fill;
// what the table lacks is read from the file system (the modification date) or from the name (the
// kind). Folder watchers use inotify, polled on the main queue, and can be fired by hand.
class SimFiles final : public platform::Files {
 public:
  // `language` is the user's preferred one, for localized bundle strings.
  SimFiles(const DiskRoot& root, std::string homeFolder, platform::Dispatch& dispatch,
           std::string language = "en");
  ~SimFiles() override;

  // The disk root's change count.
  std::optional<std::uint64_t> currentEventID() override;
  platform::FileExistence fileExists(std::string_view path) override;
  std::string resolvingSymlinksInPath(std::string_view path) override;
  std::optional<Url> urlByResolvingBookmarkData(std::span<const uint8_t> data) override;
  std::optional<std::vector<uint8_t>> bookmarkData(const Url& fileURL) override;
  Url homeDirectoryForCurrentUser() override;
  std::optional<std::vector<uint8_t>> contentsAtPath(std::string_view path) override;
  std::optional<std::string> unreadableReason(std::string_view path) override;
  // Lists the folder on the disk root; symbolic links are listed, never followed into.
  // A bundle opens where a folder holds "Contents/Info.plist"; its tables are the property-list
  // dictionaries "Contents/Resources/<language>.lproj/<table>.strings", English when the user's
  // language has none.
  std::optional<std::string> localizedBundleString(const Url& bundleURL, std::string_view key,
                                                   std::string_view value, std::string_view table) override;
  std::unique_ptr<platform::DirectoryEnumerator> enumerator(
      const Url& folderURL, platform::DirectoryEnumerationOptions options) override;
  // The errors in the Cocoa domain, as the file manager reports them: a missing folder (260), one
  // the user may not read (257; a folder whose mode denies its owner reading or searching, since the
  // simulated user owns its files and is never the superuser) and anything else (256).
  std::variant<std::vector<Url>, Error> contentsOfDirectory(
      const Url& folderURL, platform::DirectoryEnumerationOptions options) override;
  platform::FileResourceValues resourceValues(const Url& fileURL) override;
  std::unique_ptr<platform::FolderWatcher> watchFolder(std::string_view path,
                                                       std::function<void()> onEvent) override;
  bool itemExistsWithoutFollowingLinks(std::string_view path) override;
  // The host file system's device number ("device-<n>"), unless an override covers the path.
  std::optional<std::string> volumeIdentifier(const Url& fileURL) override;
  // Across the volumes of the override table too, a rename answers EXDEV.
  std::optional<Error> renameItemExclusive(std::string_view from, std::string_view to) override;
  std::optional<Error> copyItemExclusive(std::string_view from, std::string_view to) override;
  std::optional<Error> removeItem(std::string_view path) override;

  // The side table: values set here win over what the file system says. Any thread.
  void setResourceValues(std::string_view path, platform::FileResourceValues values);
  // Fires the watchers of the folder at `path` as a change in it would (on the main queue).
  void triggerFolderChange(std::string_view path);
  // Everything at or below the folder `path` (links in it resolved) lies on the volume `volume`, as
  // a mounted disk would; the deepest folder named wins. Any thread.
  void setVolumeOverride(std::string_view path, std::string volume);
  // Transfers (renames and copies) of the item at `path` fail with `error` from now on.
  void failTransfersOf(std::string_view path, Error error);
  // Runs on the transferring thread just before every rename and copy, with its two paths: the
  // moment to change the file system behind a transfer's back.
  void setBeforeTransfer(std::function<void(const std::string& from, const std::string& to)> hook);
  // How many folder watchers are open.
  std::size_t folderWatcherCount() const;

  // How often an inotify watcher is polled, in seconds.
  static constexpr double kWatchPollInterval = 0.25;

  struct Watch;

 private:
  // The volume of the item at `path` (its folder's links resolved, its own link not followed).
  std::optional<std::string> volumeOfItem(std::string_view path);
  std::optional<std::string> overriddenVolume(const std::string& resolvedPath);
  // The injected failure of a transfer of `from`, after the hook ran.
  std::optional<Error> beginTransfer(std::string_view from, std::string_view to);

  const DiskRoot& root_;
  const std::string homeFolder_;
  const std::string language_;
  platform::Dispatch& dispatch_;
  mutable std::mutex mutex_;
  std::map<std::string, platform::FileResourceValues, std::less<>> resourceTable_;
  std::map<std::string, std::string, std::less<>> volumeOverrides_;
  std::map<std::string, Error, std::less<>> transferFailures_;
  std::function<void(const std::string&, const std::string&)> beforeTransfer_;
  std::shared_ptr<std::vector<std::weak_ptr<Watch>>> watches_;
};

}  // namespace velmora::sim
