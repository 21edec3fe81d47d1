#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace velmora::sim {

// The simulated Mac's file system: one real host folder that stands for "/". Every absolute macOS
// path maps under it, and symbolic links are resolved here, component by component, so that a link
// with an absolute target ("/Applications/Safari.app") lands inside the root, never on the host's
// own file system. No path, link or ".." leads out of the root.
class DiskRoot {
 public:
  // The given host folder (created when missing); it stays when the DiskRoot goes.
  static DiskRoot at(std::filesystem::path hostRoot);
  // A fresh temporary folder, removed with everything in it when the DiskRoot is destroyed or, at the
  // latest, when the process exits normally.
  static DiskRoot temporary();

  DiskRoot(DiskRoot&& other) noexcept;
  DiskRoot& operator=(DiskRoot&& other) noexcept;
  DiskRoot(const DiskRoot&) = delete;
  DiskRoot& operator=(const DiskRoot&) = delete;
  ~DiskRoot();

  const std::filesystem::path& hostRoot() const { return hostRoot_; }
  bool isTemporary() const { return temporary_; }

  // URL.resolvingSymlinksInPath for a macOS path: the links of the part that exists are resolved, the
  // rest is kept as written, "." and ".." are taken physically (".." of "/" is "/"), and a leading
  // "/private" is dropped when the path without it exists too. A relative path comes back unchanged;
  // so does a path with a link loop (lexically standardized).
  std::string resolvingSymlinksInPath(std::string_view macPath) const;

  // The host path of a macOS path with every link resolved, the last component included; safe to
  // hand to any host call that follows links. nullopt for a link loop.
  std::optional<std::filesystem::path> hostPath(std::string_view macPath) const;
  // The same, except that a link at the last component is not followed (the link itself).
  std::optional<std::filesystem::path> hostPathOfItem(std::string_view macPath) const;

  platform::FileExistence fileExists(std::string_view macPath) const;
  std::optional<std::vector<uint8_t>> readFile(std::string_view macPath) const;
  // Writes through a temporary file in the same folder and a rename, creating missing folders.
  bool writeFileAtomically(std::string_view macPath, std::span<const uint8_t> bytes) const;
  bool createDirectories(std::string_view macPath) const;
  // A symbolic link at `macPath` whose target is stored exactly as given (absolute targets are
  // macOS paths and resolve inside the root).
  bool createSymlink(std::string_view macPath, std::string_view target) const;
  // Removes the item (a folder with its contents); links are removed, not followed.
  bool remove(std::string_view macPath) const;

  // Whether anything is at the path, a link at its last component not followed (lstat).
  bool itemExists(std::string_view macPath) const;
  // The transfers of the file manager, never replacing anything; each answers 0 or the errno value.
  // Moves the item (a link itself) to `to` with rename(2) refusing to replace (EEXIST).
  int renameExclusive(std::string_view from, std::string_view to) const;
  // Copies a file, a folder with its contents or a link as a link, creating every item exclusively
  // (EEXIST when anything is at `to`); a copy that fails part-way takes back what it made.
  int copyExclusive(std::string_view from, std::string_view to) const;
  // Removes the item (a folder with its contents, a link and not its target).
  int removeItem(std::string_view macPath) const;

  // Rises with every write, folder, link and removal made through this root: the simulated Mac's
  // notice of file-system changes, which its indexes (Launch Services, icons) are checked against.
  std::uint64_t changeCount() const { return changes_.load(std::memory_order_acquire); }

 private:
  DiskRoot(std::filesystem::path hostRoot, bool temporary);
  // The components of the physically resolved path, or nullopt for a link loop.
  std::optional<std::vector<std::string>> resolveComponents(std::string_view macPath, bool followLast) const;
  std::filesystem::path hostPathOf(const std::vector<std::string>& components) const;
  void release();

  struct ChangeNotice;
  void noteChange() const { changes_.fetch_add(1, std::memory_order_acq_rel); }

  std::filesystem::path hostRoot_;
  bool temporary_ = false;
  mutable std::atomic<std::uint64_t> changes_{0};
};

}  // namespace velmora::sim
