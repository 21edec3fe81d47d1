/*
 * Answers the platform's file calls from a DiskRoot, which maps mac paths to the host files that
 * stand for them. Values given through the setters are laid over what the disk says: resource
 * values, volume names and transfer failures, guarded together with the transfer hook by mutex_.
 * Renames and copies pass through beginTransfer before the root does the work. Folder watching
 * pairs an inotify descriptor with a polling timer; the caller's SimFolderWatcher owns the Watch,
 * while SimFiles keeps weak references to trigger, count and close it.
 */
#include "sim/SimFiles.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/PlistValue.h"
#include "sim/Bookmark.h"

namespace velmora::sim {

namespace {

// Walks the host folder step by step and hands out mac URLs. It refers to the DiskRoot without
// copying it, so it must not outlive it.
class SimDirectoryEnumerator final : public platform::DirectoryEnumerator {
 public:
  SimDirectoryEnumerator(const DiskRoot& root, std::filesystem::recursive_directory_iterator iterator,
                         std::filesystem::path hostFolder, std::string macFolder,
                         platform::DirectoryEnumerationOptions options)
      : root_(root),
        iterator_(std::move(iterator)),
        hostFolder_(std::move(hostFolder)),
        macFolder_(std::move(macFolder)),
        options_(options) {}

  std::optional<Url> nextObject() override {
    std::error_code error;
    while (iterator_ != std::filesystem::recursive_directory_iterator()) {
      const std::filesystem::path item = iterator_->path();
      const bool hidden = item.filename().string().starts_with(".");
      // Has to come before increment, which is what descends. A skipped hidden folder takes its
      // contents with it: when ".git" is skipped, ".git/config" is never reached.
      if (options_.skipsSubdirectoryDescendants || (hidden && options_.skipsHiddenFiles))
        iterator_.disable_recursion_pending();
      iterator_.increment(error);
      // A subfolder that cannot be opened ends the whole walk. The current item was copied
      // beforehand, so it is still returned, and the next call gives nullopt.
      if (error) iterator_ = {};
      if (hidden && options_.skipsHiddenFiles) continue;
      // With hostFolder_ "/tmp/r/Users" and macFolder_ "/Users", the host item
      // "/tmp/r/Users/a/b.txt" becomes "/Users/a/b.txt".
      const std::string macPath = macFolder_ + "/" + item.lexically_relative(hostFolder_).generic_string();
      return Url::fileURL(macPath, root_.fileExists(macPath).isDirectory);
    }
    return std::nullopt;
  }

 private:
  const DiskRoot& root_;
  std::filesystem::recursive_directory_iterator iterator_;
  const std::filesystem::path hostFolder_;
  const std::string macFolder_;
  const platform::DirectoryEnumerationOptions options_;
};

}  // namespace

// One open watcher: its inotify descriptor, the mac path it watches and its poll timer. The handler
// runs only on the main queue.
struct SimFiles::Watch {
  std::string path;
  int descriptor = -1;
  std::function<void()> onEvent;
  std::shared_ptr<platform::Timer> poll;

  ~Watch() { close(); }
  // May run several times, from the watcher, from ~SimFiles and from the destructor; the reset
  // fields turn later calls into no-ops. Clearing onEvent also silences a notification that
  // triggerFolderChange has already queued.
  void close() {
    if (poll) poll->invalidate();
    poll.reset();
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
    onEvent = nullptr;
  }
  // Reads every pending inotify event; true when there was one.
  bool drain() {
    if (descriptor < 0) return false;
    bool any = false;
    // The descriptor is non-blocking, so read returns -1 once nothing is pending and the loop
    // ends. The events' contents are ignored: twenty changes between two polls make one onEvent
    // call.
    std::array<char, 4096> buffer{};
    while (::read(descriptor, buffer.data(), buffer.size()) > 0) any = true;
    return any;
  }
};

namespace {

// Holds the lasting strong reference to the Watch, so cancelling or destroying the watcher closes
// the descriptor and stops the timer.
class SimFolderWatcher final : public platform::FolderWatcher {
 public:
  explicit SimFolderWatcher(std::shared_ptr<SimFiles::Watch> watch) : watch_(std::move(watch)) {}
  ~SimFolderWatcher() override { cancel(); }
  void cancel() override {
    if (watch_) watch_->close();
    watch_.reset();
  }

 private:
  std::shared_ptr<SimFiles::Watch> watch_;
};

// The common key form for watched paths and the override tables: "/Users/x/" and "/Users/x" must
// come out equal or lookups miss. The size check keeps "/" from becoming empty.
std::string standardFolderPath(std::string_view path) {
  std::string folder = Url::fileURL(path, true).standardized().path();
  while (folder.size() > 1 && folder.ends_with("/")) folder.pop_back();
  return folder;
}

// Foundation dates count from 2001: a file changed at Unix time 978307260 gives 60.0, and anything
// before 2001 is negative.
double referenceDateSeconds(std::filesystem::file_time_type time) {
  auto system = std::chrono::file_clock::to_sys(time);
  double unixSeconds = std::chrono::duration<double>(system.time_since_epoch()).count();
  return unixSeconds - 978307200.0;  // 1970-01-01 to 2001-01-01
}

// Code 0 is success and gives nullopt, so callers can wrap a DiskRoot result directly; otherwise
// the errno becomes the error's code.
std::optional<Error> posixError(int code) {
  if (code == 0) return std::nullopt;
  return Error{"NSPOSIXErrorDomain", code,
               std::string("The operation couldn\u2019t be completed. ") + std::strerror(code)};
}

// "/a/b" gives "/a"; "/a", "/" and a string without a slash give "/". Expects no trailing slash,
// since "/a/b/" would give "/a/b".
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string kindOfName(const std::filesystem::path& host, bool isDirectory) {
  std::string extension = host.extension().string();
  // tolower is undefined for negative values, so the bytes of non-ASCII names go in as unsigned
  // char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Tested before the folder case because an application bundle is itself a directory. A folder
  // called "notes.txt" still counts as "Folder", while the file "Photo.JPG" is lowercased and
  // becomes "JPEG image".
  if (extension == ".app") return "Application";
  if (isDirectory) return "Folder";
  static const std::map<std::string, std::string, std::less<>> kinds{
      {".txt", "Plain Text Document"}, {".pdf", "PDF document"},   {".png", "PNG image"},
      {".jpg", "JPEG image"},          {".zip", "ZIP archive"},    {".dmg", "Disk Image"},
      {".md", "Markdown Document"},    {".html", "HTML document"}, {".mov", "QuickTime movie"},
  };
  if (auto found = kinds.find(extension); found != kinds.end()) return found->second;
  return "Document";
}

}  // namespace

SimFiles::SimFiles(const DiskRoot& root, std::string homeFolder, platform::Dispatch& dispatch,
                   std::string language)
    : root_(root),
      homeFolder_(std::move(homeFolder)),
      language_(std::move(language)),
      dispatch_(dispatch),
      watches_(std::make_shared<std::vector<std::weak_ptr<Watch>>>()) {}

// A watcher may outlive this object; closing its Watch here stops the timer and leaves the caller
// an inert object to drop.
SimFiles::~SimFiles() {
  for (const auto& weak : *watches_) {
    if (auto watch = weak.lock()) watch->close();
  }
}

platform::FileResourceValues SimFiles::resourceValues(const Url& fileURL) {
  platform::FileResourceValues values;
  if (!fileURL.isFileURL()) return values;
  std::string path = standardFolderPath(fileURL.path());
  auto host = root_.hostPathOfItem(path);
  std::error_code error;
  // symlink_status looks at the link itself, so a dangling link counts as present. Its date then
  // stays unset unless the table has one, because last_write_time follows the link and fails.
  if (!host || !std::filesystem::exists(std::filesystem::symlink_status(*host, error))) return values;
  auto modified = std::filesystem::last_write_time(*host, error);
  if (!error) values.contentModificationDate = referenceDateSeconds(modified);
  values.localizedTypeDescription = kindOfName(*host, std::filesystem::is_directory(*host, error));
  std::lock_guard lock(mutex_);
  // The table wins field by field: if it sets just creationDate, the modification date remains the
  // disk's. An entry for a missing item has no effect, because of the early return above.
  if (auto found = resourceTable_.find(path); found != resourceTable_.end()) {
    const platform::FileResourceValues& table = found->second;
    if (table.creationDate) values.creationDate = table.creationDate;
    if (table.contentModificationDate) values.contentModificationDate = table.contentModificationDate;
    if (table.addedToDirectoryDate) values.addedToDirectoryDate = table.addedToDirectoryDate;
    if (table.localizedTypeDescription) values.localizedTypeDescription = table.localizedTypeDescription;
  }
  return values;
}

void SimFiles::setResourceValues(std::string_view path, platform::FileResourceValues values) {
  std::lock_guard lock(mutex_);
  resourceTable_.insert_or_assign(standardFolderPath(path), std::move(values));
}

// Gives nullptr when the path is no folder or inotify refuses. inotify is not recursive, so
// changes deeper than the folder's direct entries raise no event.
std::unique_ptr<platform::FolderWatcher> SimFiles::watchFolder(std::string_view path,
                                                               std::function<void()> onEvent) {
  std::string folder = standardFolderPath(path);
  if (!root_.fileExists(folder).isDirectory) return nullptr;
  auto host = root_.hostPath(folder);
  if (!host) return nullptr;
  int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) return nullptr;
  constexpr uint32_t events = IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE |
                              IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(descriptor, host->c_str(), events) < 0) {
    ::close(descriptor);
    return nullptr;
  }
  auto watch = std::make_shared<Watch>();
  watch->path = folder;
  watch->descriptor = descriptor;
  watch->onEvent = std::move(onEvent);
  // The Watch owns the timer, so a strong capture would form a cycle and keep the descriptor open
  // after the watcher is gone.
  std::weak_ptr<Watch> weak = watch;
  watch->poll = dispatch_.scheduleTimer(kWatchPollInterval, true, platform::RunLoopMode::common, [weak] {
    auto watch = weak.lock();
    if (watch && watch->drain() && watch->onEvent) watch->onEvent();
  });
  // Expired entries are swept only here, so the other loops over watches_ have to cope with a
  // lock() that yields null.
  std::erase_if(*watches_, [](const std::weak_ptr<Watch>& w) { return w.expired(); });
  watches_->push_back(watch);
  return std::make_unique<SimFolderWatcher>(std::move(watch));
}

void SimFiles::triggerFolderChange(std::string_view path) {
  std::string folder = standardFolderPath(path);
  for (const auto& weak : *watches_) {
    auto watch = weak.lock();
    if (!watch || watch->path != folder || watch->descriptor < 0) continue;
    // A watcher cancelled before the block runs gets no call: either lock() fails or onEvent is
    // already null.
    dispatch_.mainQueue().async([weak] {
      auto watch = weak.lock();
      if (watch && watch->onEvent) watch->onEvent();
    });
  }
}

std::size_t SimFiles::folderWatcherCount() const {
  return static_cast<std::size_t>(std::count_if(watches_->begin(), watches_->end(), [](const auto& weak) {
    auto watch = weak.lock();
    return watch && watch->descriptor >= 0;
  }));
}

std::optional<std::string> SimFiles::localizedBundleString(const Url& bundleURL, std::string_view key,
                                                           std::string_view value, std::string_view table) {
  if (!bundleURL.isFileURL()) return std::nullopt;
  const std::string bundle = Url::fileURL(bundleURL.path(), true).path();
  if (!root_.fileExists(bundle + "/Contents/Info.plist").exists) return std::nullopt;
  // The first table that parses as a dictionary settles the answer. If the "fr" table lacks the
  // key, the result is the passed value; English is consulted only when the "fr" file is missing
  // or no dictionary.
  for (const std::string& language : {language_, std::string("en")}) {
    auto bytes = root_.readFile(bundle + "/Contents/Resources/" + language + ".lproj/" + std::string(table) +
                                ".strings");
    auto strings = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
    if (!strings || !strings->dictionary()) continue;
    const PlistValue* found = strings->find(key);
    return found && found->string() ? *found->string() : std::string(value);
  }
  return std::string(value);
}

std::optional<std::uint64_t> SimFiles::currentEventID() {
  return root_.changeCount();
}

platform::FileExistence SimFiles::fileExists(std::string_view path) {
  return root_.fileExists(path);
}

std::string SimFiles::resolvingSymlinksInPath(std::string_view path) {
  return root_.resolvingSymlinksInPath(path);
}

std::optional<Url> SimFiles::urlByResolvingBookmarkData(std::span<const uint8_t> data) {
  auto path = resolveBookmarkPath(data);
  if (!path) return std::nullopt;
  auto existence = root_.fileExists(*path);
  // The item must exist now, not just when the bookmark was made; a well-formed bookmark to a
  // deleted item gives nullopt.
  if (!existence.exists) return std::nullopt;
  return Url::fileURL(*path, existence.isDirectory);
}

std::optional<std::vector<uint8_t>> SimFiles::bookmarkData(const Url& fileURL) {
  if (!fileURL.isFileURL()) return std::nullopt;
  std::string path = fileURL.path();
  if (!root_.fileExists(path).exists) return std::nullopt;
  return makeBookmarkData(path);
}

Url SimFiles::homeDirectoryForCurrentUser() {
  return Url::fileURL(homeFolder_, true);
}

std::optional<std::vector<uint8_t>> SimFiles::contentsAtPath(std::string_view path) {
  return root_.readFile(path);
}

// Tries the actual read; nullopt means the file is readable.
std::optional<std::string> SimFiles::unreadableReason(std::string_view path) {
  std::string reason;
  if (root_.readFile(path, &reason)) return std::nullopt;
  return reason;
}

std::unique_ptr<platform::DirectoryEnumerator> SimFiles::enumerator(
    const Url& folderURL, platform::DirectoryEnumerationOptions options) {
  if (!folderURL.isFileURL()) return nullptr;
  std::string macFolder = folderURL.standardized().path();
  while (macFolder.size() > 1 && macFolder.ends_with("/")) macFolder.pop_back();
  auto hostFolder = root_.hostPath(macFolder);
  if (!hostFolder) return nullptr;
  std::error_code error;
  // Built without the option to follow links, so a linked folder inside is listed but not entered.
  // A plain file or an unreadable folder sets the error.
  std::filesystem::recursive_directory_iterator iterator(*hostFolder, error);
  if (error) return nullptr;
  // nextObject puts a "/" after the folder, so the root has to be empty: "" leads to
  // "/Applications", "/" would lead to "//Applications".
  if (macFolder == "/") macFolder.clear();
  return std::make_unique<SimDirectoryEnumerator>(root_, std::move(iterator), *hostFolder,
                                                  std::move(macFolder), options);
}

namespace {

Error cocoaFolderReadError(int posixError, const std::string& name) {
  switch (posixError) {
    case ENOENT:
      return Error{"NSCocoaErrorDomain", 260, "The folder \u201c" + name + "\u201d doesn\u2019t exist."};
    case EACCES:
    case EPERM:
      return Error{"NSCocoaErrorDomain", 257,
                   "The file \u201c" + name +
                       "\u201d couldn\u2019t be opened because you don\u2019t have permission to view it."};
    default:
      return Error{"NSCocoaErrorDomain", 256, "The file \u201c" + name + "\u201d couldn\u2019t be opened."};
  }
}

// Why the folder at the host path cannot be listed by its owner: 0 when it can.
int folderListingErrno(const std::optional<std::filesystem::path>& hostFolder) {
  // No host path is reported as ELOOP, which cocoaFolderReadError turns into its general code 256,
  // as it does ENOTDIR.
  if (!hostFolder) return ELOOP;
  struct stat status {};
  if (stat(hostFolder->c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  // Reads the owner's mode bits instead of trying to open the folder, so a process running as
  // root, which the kernel would let in, still gets EACCES. Both bits are needed: mode 0400 is
  // refused.
  if ((status.st_mode & S_IRUSR) == 0 || (status.st_mode & S_IXUSR) == 0) return EACCES;
  return 0;
}

}  // namespace

std::variant<std::vector<Url>, Error> SimFiles::contentsOfDirectory(
    const Url& folderURL, platform::DirectoryEnumerationOptions options) {
  const std::string name = folderURL.lastPathComponent();
  if (!folderURL.isFileURL()) return cocoaFolderReadError(ENOENT, name);
  std::string macFolder = folderURL.standardized().path();
  // Checked before enumerator is called, because that answers a missing and a forbidden folder
  // alike with nullptr.
  if (int failure = folderListingErrno(root_.hostPath(macFolder))) return cocoaFolderReadError(failure, name);
  options.skipsSubdirectoryDescendants = true;
  auto listing = enumerator(folderURL, options);
  if (!listing) return cocoaFolderReadError(EIO, name);
  std::vector<Url> items;
  while (std::optional<Url> item = listing->nextObject()) items.push_back(std::move(*item));
  return items;
}

bool SimFiles::itemExistsWithoutFollowingLinks(std::string_view path) {
  return root_.itemExists(path);
}

void SimFiles::setVolumeOverride(std::string_view path, std::string volume) {
  std::lock_guard lock(mutex_);
  // Links are resolved when the override is set, and volumeIdentifier resolves before it looks up,
  // so an override given for a link applies to its target.
  volumeOverrides_.insert_or_assign(root_.resolvingSymlinksInPath(standardFolderPath(path)),
                                    std::move(volume));
}

std::optional<std::string> SimFiles::overriddenVolume(const std::string& resolvedPath) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> volume;
  std::size_t depth = 0;
  for (const auto& [folder, name] : volumeOverrides_) {
    // The character after the prefix must be a slash: "/Volumes/A" covers "/Volumes/A/x" but not
    // "/Volumes/AB".
    const bool covers = resolvedPath == folder || folder == "/" ||
                        (resolvedPath.starts_with(folder) && resolvedPath[folder.size()] == '/');
    // Covering folders are all prefixes of one path, so the longest is the innermost. With
    // overrides on "/" and "/Volumes/A", "/Volumes/A/x" takes the second.
    if (covers && folder.size() >= depth) {
      volume = name;
      depth = folder.size();
    }
  }
  return volume;
}

std::optional<std::string> SimFiles::volumeIdentifier(const Url& fileURL) {
  if (!fileURL.isFileURL()) return std::nullopt;
  const std::string path = root_.resolvingSymlinksInPath(standardFolderPath(fileURL.path()));
  if (!root_.fileExists(path).exists) return std::nullopt;
  if (auto volume = overriddenVolume(path)) return volume;
  auto host = root_.hostPath(path);
  struct stat status {};
  if (!host || stat(host->c_str(), &status) != 0) return std::nullopt;
  return "device-" + std::to_string(status.st_dev);
}

// Resolves links in the parent only. A link therefore belongs to the volume it lies on, not its
// target's, and a destination that does not exist yet still gets an answer.
std::optional<std::string> SimFiles::volumeOfItem(std::string_view path) {
  const std::string item = standardFolderPath(path);
  const std::string folder = root_.resolvingSymlinksInPath(parentOf(item));
  const std::string name = item.substr(item.rfind('/') + 1);
  if (auto volume = overriddenVolume(folder == "/" ? "/" + name : folder + "/" + name)) return volume;
  return volumeIdentifier(Url::fileURL(folder, true));
}

std::optional<Error> SimFiles::beginTransfer(std::string_view from, std::string_view to) {
  std::function<void(const std::string&, const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = beforeTransfer_;
  }
  // Runs without the lock, since the hook may call setters that take the same mutex. Failures are
  // looked up afterwards, so one the hook registers already applies to this transfer.
  if (hook) hook(std::string(from), std::string(to));
  std::lock_guard lock(mutex_);
  if (auto found = transferFailures_.find(standardFolderPath(from)); found != transferFailures_.end())
    return found->second;
  return std::nullopt;
}

std::optional<Error> SimFiles::renameItemExclusive(std::string_view from, std::string_view to) {
  if (auto failure = beginTransfer(from, to)) return failure;
  if (!root_.itemExists(from)) return posixError(ENOENT);
  // With an override on "/Volumes/A", moving "/Users/a" to "/Volumes/A/a" fails with EXDEV even
  // when both lie on one host device.
  if (volumeOfItem(from) != volumeOfItem(to)) return posixError(EXDEV);
  return posixError(root_.renameExclusive(from, to));
}

// Compares no volumes, so a copy can go through where the rename answers EXDEV.
std::optional<Error> SimFiles::copyItemExclusive(std::string_view from, std::string_view to) {
  if (auto failure = beginTransfer(from, to)) return failure;
  return posixError(root_.copyExclusive(from, to));
}

// Bypasses beginTransfer: neither the hook nor a registered transfer failure affects a removal.
std::optional<Error> SimFiles::removeItem(std::string_view path) {
  return posixError(root_.removeItem(path));
}

// Matches a transfer's source, not its destination. The lookup does not use the entry up, so later
// transfers of the path fail too.
void SimFiles::failTransfersOf(std::string_view path, Error error) {
  std::lock_guard lock(mutex_);
  transferFailures_.insert_or_assign(standardFolderPath(path), std::move(error));
}

// An empty function switches the hook off; a transfer that has already copied the previous one
// still runs it.
void SimFiles::setBeforeTransfer(std::function<void(const std::string& from, const std::string& to)> hook) {
  std::lock_guard lock(mutex_);
  beforeTransfer_ = std::move(hook);
}

}  // namespace velmora::sim
