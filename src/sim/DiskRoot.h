#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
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
  // Far beyond any real preference file, Info.plist or strings table; a bound so that a huge file or
  // a device is refused rather than read until memory runs out.
  static constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;
  // The file at the top of every folder this class laid out as a disk root: a folder with it may be
  // used again, any other folder that holds something is not Velmora's to fill.
  static constexpr std::string_view kMarkerName = ".velmora-disk-root";

  // Thrown by `at` for a folder that must not become a disk root; what() is the reason.
  struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // The given host folder (created when missing); it stays when the DiskRoot goes. Only what
  // `refusal` lets through is taken; anything else throws Refused before anything is written.
  static DiskRoot at(std::filesystem::path hostRoot);
  // Why the host folder must not become a disk root, or nullopt when it may: the host's own root
  // never may, a folder that holds anything only when it carries the marker. Reads only.
  static std::optional<std::string> refusal(const std::filesystem::path& hostRoot);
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
  // The bytes of a regular file of at most kMaxReadBytes, links followed. Anything else (missing, a
  // folder, a FIFO, a device, too large) is nullopt, and `reason` then says why, worded to follow
  // "it" in a message ("is a FIFO, not a regular file"). A FIFO or a device is never opened.
  std::optional<std::vector<uint8_t>> readFile(std::string_view macPath, std::string* reason = nullptr) const;
  // Writes through a temporary file in the same folder and a rename, creating missing folders; on a
  // failure `error` holds its errno value.
  bool writeFileAtomically(std::string_view macPath, std::span<const uint8_t> bytes,
                           int* error = nullptr) const;
  // Removes the temporary files that writes into the folder left when the process was killed
  // part-way through one.
  void removeInterruptedWrites(std::string_view macFolder) const;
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
