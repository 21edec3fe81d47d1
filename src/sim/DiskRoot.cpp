#include "sim/DiskRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "base/LocalFile.h"
namespace velmora::sim {

namespace fs = std::filesystem;

namespace {

// As many links as macOS follows in one path before it gives up with ELOOP.
constexpr int kMaxSymlinks = 32;

// The start of the name of a write's temporary file; the rest is a random number.
constexpr std::string_view kWritePrefix = ".velmora-write-";

std::string cannotBeRead(int error) {
  return std::string("cannot be read: ") + std::strerror(error);
}

// Writes all of `bytes` to a new file at `path`; 0 or the errno value.
int writeNewFile(const fs::path& path, std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int result = 0;
  for (std::size_t written = 0; written < bytes.size() && result == 0;) {
    const ssize_t now = write(fd, bytes.data() + written, bytes.size() - written);
    if (now < 0 && errno != EINTR) result = errno;
    if (now > 0) written += static_cast<std::size_t>(now);
  }
  if (close(fd) != 0 && result == 0) result = errno;
  return result;
}

// Empty pieces are dropped, so "//a/b/" gives "a" and "b", and both "/" and an empty path give
// nothing. A trailing slash therefore leaves no trace in the result.
std::vector<std::string> splitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string joinComponents(const std::vector<std::string>& components) {
  if (components.empty()) return "/";
  std::string path;
  for (const auto& component : components) path += "/" + component;
  return path;
}

// Works on the text alone: ".." removes the name before it even if that name is a link on disk,
// and at the top it does nothing, so "/a/../../b" becomes "b". It is the fallback for paths that
// cannot be resolved physically.
std::vector<std::string> lexicallyStandardized(std::string_view path) {
  std::vector<std::string> result;
  for (auto& component : splitComponents(path)) {
    if (component == ".") continue;
    if (component == "..") {
      if (!result.empty()) result.pop_back();
      continue;
    }
    result.push_back(std::move(component));
  }
  return result;
}

// Copies the host item at `from` to `to`, creating each item exclusively; 0 or the errno value.
// `created` tells whether `to` itself was made, so that a failed copy takes back only its own.
int copyHostItem(const fs::path& from, const fs::path& to, bool& created) {
  created = false;
  struct stat status {};
  if (lstat(from.c_str(), &status) != 0) return errno;
  if (S_ISLNK(status.st_mode)) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) return errno;
    if (symlink(std::string(target.data(), static_cast<std::size_t>(length)).c_str(), to.c_str()) != 0)
      return errno;
    created = true;
    return 0;
  }
  if (S_ISDIR(status.st_mode)) {
    if (mkdir(to.c_str(), status.st_mode & 07777) != 0) return errno;
    created = true;
    DIR* folder = opendir(from.c_str());
    if (!folder) return errno;
    int result = 0;
    while (const dirent* item = readdir(folder)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      bool made = false;
      result = copyHostItem(from / name, to / name, made);
      if (result != 0) break;
    }
    closedir(folder);
    return result;
  }
  // A FIFO would block the copy for ever and a device might never end: the file system refuses to
  // copy them, and opening one is never tried. Opened without blocking in case one took the file's
  // place meanwhile.
  if (!S_ISREG(status.st_mode)) return ENOTSUP;
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat opened {};
  if (fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(in);
    return ENOTSUP;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
  if (out < 0) {
    const int result = errno;
    close(in);
    return result;
  }
  created = true;
  int result = 0;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0) {
      result = errno;
      break;
    }
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t now = write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (now < 0) {
        result = errno;
        break;
      }
      written += now;
    }
    if (result != 0) break;
  }
  if (close(out) != 0 && result == 0) result = errno;
  close(in);
  return result;
}

// Temporary roots still on disk; removed at exit in case the process ends without unwinding (a tool
// mode that calls exit, for instance).
std::mutex& temporaryRootsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& temporaryRoots() {
  static std::set<std::string> roots;
  return roots;
}
void removeTemporaryRootsAtExit() {
  std::lock_guard lock(temporaryRootsMutex());
  for (const auto& root : temporaryRoots()) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  temporaryRoots().clear();
}

}  // namespace

// Counts the change when the call ends, after it reached the disk: a reader that sees the old count
// then cannot have read the old state and keep it under the new count.
struct DiskRoot::ChangeNotice {
  const DiskRoot& root;
  // The notice is the first local of each call that uses it, so it is destroyed last, on early
  // returns as well. Failed calls are counted too, because they may have changed something on the
  // way, such as creating parent folders.
  ~ChangeNotice() { root.noteChange(); }
};

DiskRoot::DiskRoot(fs::path hostRoot, bool temporary)
    : hostRoot_(std::move(hostRoot)), temporary_(temporary) {}

std::optional<std::string> DiskRoot::refusal(const fs::path& hostRoot) {
  std::error_code error;
  if (!fs::exists(hostRoot, error)) return std::nullopt;
  const fs::path existing = fs::canonical(hostRoot);
  if (existing == existing.root_path()) return "it is this machine's own root folder";
  if (fs::is_directory(existing) && !fs::is_empty(existing) &&
      !fs::is_regular_file(fs::symlink_status(existing / kMarkerName, error))) {
    return "the folder holds files and is no disk root Velmora laid out; give an empty or new folder";
  }
  return std::nullopt;
}

DiskRoot DiskRoot::at(fs::path hostRoot) {
  // Checked before anything is made: the host's root or a folder of someone else's files would be
  // filled with the simulated Mac's folders.
  if (auto reason = refusal(hostRoot)) throw Refused(*reason);
  fs::create_directories(hostRoot);
  fs::path root = fs::canonical(hostRoot);
  const fs::path marker = root / kMarkerName;
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(marker, error))) {
    constexpr std::string_view kText = "A disk root of Velmora's simulated Mac.\n";
    if (const int failure =
            writeNewFile(marker, {reinterpret_cast<const uint8_t*>(kText.data()), kText.size()}))
      throw fs::filesystem_error("cannot mark the disk root", marker,
                                 std::error_code(failure, std::generic_category()));
  }
  return DiskRoot(std::move(root), false);
}

DiskRoot DiskRoot::temporary() {
  std::string pattern = (fs::temp_directory_path() / "velmora-sim-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on `pattern` holds the name of the
  // folder it made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw fs::filesystem_error("cannot create a temporary disk root", pattern,
                               std::error_code(errno, std::generic_category()));
  }
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(removeTemporaryRootsAtExit); });
  {
    std::lock_guard lock(temporaryRootsMutex());
    temporaryRoots().insert(pattern);
  }
  return DiskRoot(fs::path(pattern), true);
}

DiskRoot::DiskRoot(DiskRoot&& other) noexcept
    : hostRoot_(std::move(other.hostRoot_)),
      temporary_(std::exchange(other.temporary_, false)),
      changes_(other.changeCount()) {}

DiskRoot& DiskRoot::operator=(DiskRoot&& other) noexcept {
  if (this != &other) {
    // Must come before hostRoot_ is replaced, since release deletes the folder that hostRoot_
    // names.
    release();
    hostRoot_ = std::move(other.hostRoot_);
    temporary_ = std::exchange(other.temporary_, false);
    // The sum is above both earlier counts, so a reader that remembered either one sees a change.
    // With 5 here and 3 in `other`, the new count is 9.
    changes_.store(other.changeCount() + changeCount() + 1, std::memory_order_release);
  }
  return *this;
}

DiskRoot::~DiskRoot() {
  release();
}

void DiskRoot::release() {
  if (!temporary_) return;
  // Cleared first, so a second call does nothing. Removal errors are dropped because the
  // destructor and the noexcept assignment both come through here.
  temporary_ = false;
  std::error_code ignored;
  fs::remove_all(hostRoot_, ignored);
  std::lock_guard lock(temporaryRootsMutex());
  temporaryRoots().erase(hostRoot_.string());
}

fs::path DiskRoot::hostPathOf(const std::vector<std::string>& components) const {
  fs::path path = hostRoot_;
  // Components contain no slash, which matters because appending an absolute path with /= would
  // replace the host root instead of extending it.
  for (const auto& component : components) path /= component;
  return path;
}

// Works through a queue of names still to visit. A link is taken off the result and the parts of
// its target go to the front of the queue, so links inside targets are handled by the same loop.
// If "/tmp" links to "private/tmp", then "/tmp/a" becomes the queue "private", "tmp", "a".
std::optional<std::vector<std::string>> DiskRoot::resolveComponents(std::string_view macPath,
                                                                    bool followLast) const {
  auto split = splitComponents(macPath);
  std::deque<std::string> pending(std::make_move_iterator(split.begin()),
                                  std::make_move_iterator(split.end()));
  std::vector<std::string> resolved;
  // The host path of `resolved`, grown and cut along with it.
  const std::string rootText = hostRoot_.string();
  std::string host = rootText;
  // Below a component that does not exist nothing does, so nothing there can be a link; a ".." may
  // lead back to what exists.
  bool missing = false;
  int linksFollowed = 0;
  while (!pending.empty()) {
    std::string component = std::move(pending.front());
    pending.pop_front();
    if (component == ".") continue;
    if (component == "..") {
      if (!resolved.empty()) {
        // Cuts the last name and the slash before it: "/root/a/bc" loses three characters and
        // becomes "/root/a". At the top there is nothing to cut, so ".." stays at the root.
        host.resize(host.size() - resolved.back().size() - 1);
        resolved.pop_back();
      }
      missing = false;
      continue;
    }
    // Taken from the queue as it is now, so the end of a link's target is last only if nothing of
    // the original path follows. A trailing "." still counts as a following part, so "/link/."
    // follows the link even when followLast is false.
    bool last = pending.empty();
    host += '/';
    host += component;
    resolved.push_back(std::move(component));
    if ((last && !followLast) || missing) continue;

    // Every component before this one is already free of links, so the host's lstat stays inside.
    struct stat status {};
    if (lstat(host.c_str(), &status) != 0) {
      // Other errors, such as a denied search, say nothing about what exists, so the names that
      // follow are still checked.
      missing = errno == ENOENT || errno == ENOTDIR;
      continue;
    }
    if (!S_ISLNK(status.st_mode)) continue;
    // The count covers the whole walk, nested links included. The 33rd link ends it, which is also
    // how a loop is detected.
    if (++linksFollowed > kMaxSymlinks) return std::nullopt;
    std::error_code error;
    fs::path target = fs::read_symlink(host, error);
    if (error) return std::nullopt;
    // A relative target starts from the folder holding the link, so the link's own name is removed
    // before the target is queued.
    host.resize(host.size() - resolved.back().size() - 1);
    resolved.pop_back();
    std::string targetText = target.string();
    if (!targetText.empty() && targetText.front() == '/') {
      // An absolute target is a macOS path and starts again at the simulated root, not at the
      // host's "/".
      resolved.clear();
      host = rootText;
    }
    auto targetParts = splitComponents(targetText);
    pending.insert(pending.begin(), std::make_move_iterator(targetParts.begin()),
                   std::make_move_iterator(targetParts.end()));
  }
  return resolved;
}

std::string DiskRoot::resolvingSymlinksInPath(std::string_view macPath) const {
  if (macPath.empty() || macPath.front() != '/') return std::string(macPath);
  auto components = resolveComponents(macPath, true);
  if (!components) return joinComponents(lexicallyStandardized(macPath));
  std::string resolved = joinComponents(*components);
  constexpr std::string_view kPrivate = "/private/";
  if (resolved.starts_with(kPrivate)) {
    // Keeps the second slash of the prefix, so "/private/tmp/x" gives "/tmp/x". The check below
    // resolves that path anew, links included, and if nothing is found the "/private" form is
    // returned.
    std::string stripped = resolved.substr(kPrivate.size() - 1);
    if (fileExists(stripped).exists) return stripped;
  }
  return resolved;
}

std::optional<fs::path> DiskRoot::hostPath(std::string_view macPath) const {
  auto components = resolveComponents(macPath, true);
  if (!components) return std::nullopt;
  return hostPathOf(*components);
}

std::optional<fs::path> DiskRoot::hostPathOfItem(std::string_view macPath) const {
  auto components = resolveComponents(macPath, false);
  if (!components) return std::nullopt;
  return hostPathOf(*components);
}

platform::FileExistence DiskRoot::fileExists(std::string_view macPath) const {
  auto host = hostPath(macPath);
  if (!host) return {};
  // lstat, not stat: a fully resolved path has no link left to follow, and a leftover one (a loop
  // cut short elsewhere) must not be followed on the host.
  struct stat status {};
  if (lstat(host->c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return {};
  return {true, S_ISDIR(status.st_mode)};
}

std::optional<std::vector<uint8_t>> DiskRoot::readFile(std::string_view macPath, std::string* reason) const {
  auto refuse = [reason](std::string why) -> std::optional<std::vector<uint8_t>> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  constexpr const char* kLoops = "cannot be reached: a symbolic link on the way loops";
  auto host = hostPath(macPath);
  if (!host) return refuse(kLoops);
  // As fileExists: what is left must be no link. Only a regular file is opened: a FIFO would block
  // and a device might never end.
  struct stat status {};
  if (lstat(host->c_str(), &status) != 0)
    return refuse(errno == ENOENT || errno == ENOTDIR ? "does not exist" : cannotBeRead(errno));
  if (S_ISLNK(status.st_mode)) return refuse(kLoops);
  if (!S_ISREG(status.st_mode)) return refuse(notRegularFileReason(status.st_mode));
  constexpr const char* kTooLarge = "is larger than 64 MB";
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxReadBytes) return refuse(kTooLarge);
  // Without blocking and without following a link, in case something else took the file's place.
  const int fd = open(host->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refuse(cannotBeRead(errno));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &status) != 0) return refuse(cannotBeRead(errno));
  if (!S_ISREG(status.st_mode)) return refuse(notRegularFileReason(status.st_mode));
  std::vector<uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t length = 0;
  for (;;) {
    // One byte more than the bound shows a file that grew past it while being read.
    if (length == bytes.size()) bytes.resize(std::min(bytes.size() + 65536, kMaxReadBytes + 1));
    const ssize_t got = read(fd, bytes.data() + length, bytes.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refuse(cannotBeRead(errno));
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
    if (length > kMaxReadBytes) return refuse(kTooLarge);
  }
  bytes.resize(length);
  return bytes;
}

bool DiskRoot::writeFileAtomically(std::string_view macPath, std::span<const uint8_t> bytes,
                                   int* error) const {
  const ChangeNotice notice{*this};
  auto fail = [error](int value) {
    if (error) *error = value;
    return false;
  };
  auto host = hostPath(macPath);
  if (!host) return fail(ELOOP);
  if (*host == hostRoot_) return fail(EISDIR);
  std::error_code made;
  fs::create_directories(host->parent_path(), made);
  if (made) return fail(made.value());
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const fs::path temporary = host->parent_path() / (std::string(kWritePrefix) + std::to_string(random()));
  if (const int failure = writeNewFile(temporary, bytes)) {
    unlink(temporary.c_str());
    return fail(failure);
  }
  if (rename(temporary.c_str(), host->c_str()) != 0) {
    const int failure = errno;
    unlink(temporary.c_str());
    return fail(failure);
  }
  return true;
}

void DiskRoot::removeInterruptedWrites(std::string_view macFolder) const {
  auto host = hostPath(macFolder);
  if (!host) return;
  DIR* folder = opendir(host->c_str());
  if (!folder) return;
  bool removed = false;
  while (const dirent* item = readdir(folder)) {
    const std::string_view name = item->d_name;
    if (!name.starts_with(kWritePrefix)) continue;
    const std::string_view number = name.substr(kWritePrefix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const fs::path path = *host / std::string(name);
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) removed |= unlink(path.c_str()) == 0;
  }
  closedir(folder);
  if (removed) noteChange();
}

bool DiskRoot::createDirectories(std::string_view macPath) const {
  const ChangeNotice notice{*this};
  auto host = hostPath(macPath);
  if (!host) return false;
  std::error_code error;
  fs::create_directories(*host, error);
  // A folder that is already there is no error for create_directories, so asking for it again
  // succeeds.
  return !error && fileExists(macPath).isDirectory;
}

bool DiskRoot::createSymlink(std::string_view macPath, std::string_view target) const {
  const ChangeNotice notice{*this};
  // The last component is not followed, so an existing link there makes the creation fail instead
  // of putting the new link at its target.
  auto host = hostPathOfItem(macPath);
  if (!host || *host == hostRoot_) return false;
  std::error_code error;
  fs::create_directories(host->parent_path(), error);
  if (error) return false;
  fs::create_symlink(fs::path(std::string(target)), *host, error);
  return !error;
}

bool DiskRoot::remove(std::string_view macPath) const {
  const ChangeNotice notice{*this};
  auto host = hostPathOfItem(macPath);
  if (!host || *host == hostRoot_) return false;
  std::error_code error;
  // remove_all gives 0 when nothing was there, which counts as failure here. On an error it gives
  // the largest value of its type, so the count alone would look like success.
  return fs::remove_all(*host, error) > 0 && !error;
}

bool DiskRoot::itemExists(std::string_view macPath) const {
  auto host = hostPathOfItem(macPath);
  struct stat status {};
  return host && lstat(host->c_str(), &status) == 0;
}

int DiskRoot::renameExclusive(std::string_view from, std::string_view to) const {
  const ChangeNotice notice{*this};
  auto source = hostPathOfItem(from);
  auto destination = hostPathOfItem(to);
  if (!source || !destination) return ELOOP;
  if (*source == hostRoot_ || *destination == hostRoot_) return EBUSY;
  // The kernel checks for an existing destination and renames in one step, so nothing can appear
  // in between. Missing parent folders are not created and give ENOENT.
  if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, destination->c_str(), RENAME_NOREPLACE) != 0)
    return errno;
  return 0;
}

int DiskRoot::copyExclusive(std::string_view from, std::string_view to) const {
  const ChangeNotice notice{*this};
  auto source = hostPathOfItem(from);
  auto destination = hostPathOfItem(to);
  if (!source || !destination) return ELOOP;
  if (*destination == hostRoot_) return EEXIST;
  bool created = false;
  const int result = copyHostItem(*source, *destination, created);
  // If `to` existed beforehand, the copy fails with `created` still false and the existing item is
  // left untouched.
  if (result != 0 && created) {
    std::error_code ignored;
    fs::remove_all(*destination, ignored);
  }
  return result;
}

int DiskRoot::removeItem(std::string_view macPath) const {
  const ChangeNotice notice{*this};
  auto host = hostPathOfItem(macPath);
  if (!host) return ELOOP;
  if (*host == hostRoot_) return EBUSY;
  struct stat status {};
  // remove_all treats a missing item as no error, so this check is what yields ENOENT.
  if (lstat(host->c_str(), &status) != 0) return errno;
  std::error_code error;
  fs::remove_all(*host, error);
  return error ? error.value() : 0;
}

}  // namespace velmora::sim
