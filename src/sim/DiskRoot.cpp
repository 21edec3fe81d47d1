/*
 * Maps macOS paths onto one host folder and does all file work below it. A call first has
 * resolveComponents walk its path from the root, expanding links one component at a time, and then
 * gives the resulting host path to ordinary host calls. Calls that care what a path leads to go
 * through hostPath; those that act on the item itself go through hostPathOfItem, which leaves a
 * last link alone. Calls that change the disk hold a ChangeNotice for their whole length, so the
 * change counter rises once the work is over. Ownership of a temporary folder is a flag that moves
 * with the object.
 */
#include "sim/DiskRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>

namespace velmora::sim {

namespace fs = std::filesystem;

namespace {

// As many links as macOS follows in one path before it gives up with ELOOP.
constexpr int kMaxSymlinks = 32;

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
  // lstat describes a link itself, so links are copied as links and the recursion never descends
  // through one.
  if (lstat(from.c_str(), &status) != 0) return errno;
  if (S_ISLNK(status.st_mode)) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) return errno;
    // readlink does not terminate what it writes, so the string is built from the returned length.
    if (symlink(std::string(target.data(), static_cast<std::size_t>(length)).c_str(), to.c_str()) != 0)
      return errno;
    created = true;
    return 0;
  }
  if (S_ISDIR(status.st_mode)) {
    if (mkdir(to.c_str(), status.st_mode & 07777) != 0) return errno;
    created = true;
    DIR* folder = opendir(from.c_str());
    // `created` is already true here, so the caller also takes back a folder that was made but
    // whose source could not be listed.
    if (!folder) return errno;
    int result = 0;
    while (const dirent* item = readdir(folder)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      // The flag of a child is not passed up: once the top folder is marked as created, removing
      // that folder takes its children along.
      bool made = false;
      result = copyHostItem(from / name, to / name, made);
      if (result != 0) break;
    }
    closedir(folder);
    return result;
  }
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  // O_EXCL makes the open fail with EEXIST if anything has the name, a dangling link included, so
  // no existing file is truncated or written through a link.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
  if (out < 0) {
    // Saved before close, which may overwrite errno.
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
    // write may take fewer bytes than offered. If 65536 were read and 40000 written, the next
    // round offers the remaining 25536 from offset 40000.
    for (ssize_t written = 0; written < got;) {
      const ssize_t now = write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (now < 0) {
        result = errno;
        break;
      }
      written += now;
    }
    // The break after a failed write leaves only the inner loop; this one ends the copy.
    if (result != 0) break;
  }
  // Some write errors are reported only by close, so its result counts too, but an earlier error
  // is kept.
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

DiskRoot DiskRoot::at(fs::path hostRoot) {
  // canonical needs an existing folder, hence the creation first. Its result is absolute, so a
  // later change of the working directory does not move the root. Both calls throw on failure.
  fs::create_directories(hostRoot);
  return DiskRoot(fs::canonical(hostRoot), false);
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

std::optional<std::vector<uint8_t>> DiskRoot::readFile(std::string_view macPath) const {
  auto host = hostPath(macPath);
  if (!host) return std::nullopt;
  // As fileExists: what is left must be no link, and a folder is no file to read.
  struct stat status {};
  if (lstat(host->c_str(), &status) != 0 || S_ISLNK(status.st_mode) || S_ISDIR(status.st_mode))
    return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool DiskRoot::writeFileAtomically(std::string_view macPath, std::span<const uint8_t> bytes) const {
  const ChangeNotice notice{*this};
  // hostPath follows a last link, so writing to a link replaces the file it leads to and keeps the
  // link. The root itself is refused.
  auto host = hostPath(macPath);
  if (!host || *host == hostRoot_) return false;
  std::error_code error;
  fs::create_directories(host->parent_path(), error);
  if (error) return false;
  // One generator per thread, so concurrent writers need no lock to choose names.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  fs::path temporary = host->parent_path() / (".velmora-write-" + std::to_string(random()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out so that a failed write shows in the stream state tested next. The
    // stream is closed at the end of this block, before the rename.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  // Both names are in one folder, so the rename replaces an existing file in one step and readers
  // find either the old or the new content.
  fs::rename(temporary, *host, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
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
