// What the simulated workspace does when asked: activation, hiding, opening URLs and applications,
// revealing in Finder, and its notifications.
#include <algorithm>
#include <cerrno>

#include "base/PlistValue.h"
#include "platform/LaunchServices.h"
#include "sim/SimWorkspace.h"

namespace velmora::sim {

namespace {

constexpr const char* kFinderBundleIdentifier = "com.apple.finder";

// Brings a bundle path to one spelling. Both sides of a comparison must pass through it, as in
// runningApplicationAt.
std::string bundleKey(std::string_view path) {
  return Url::fileURL(path, true).standardized().path();
}

}  // namespace

// Describes an app that is not running yet; the pid comes from processes_.launch. Info.plist must
// parse to a dictionary, but neither key read from it is required.
std::optional<platform::RunningApplication> SimWorkspace::applicationAt(std::string_view bundlePath) const {
  std::string path = bundleKey(bundlePath);
  if (!path.ends_with(".app") || !root_.fileExists(path).isDirectory) return std::nullopt;
  auto bytes = root_.readFile(path + "/Contents/Info.plist");
  auto info = bytes ? PlistValue::fromBytes(*bytes) : std::nullopt;
  if (!info || !info->isDictionary()) return std::nullopt;
  platform::RunningApplication app;
  // Without an identifier the app can still be launched by its path, though urlForApplication will
  // not find it.
  if (const PlistValue* identifier = info->find("CFBundleIdentifier"); identifier && identifier->isString()) {
    app.bundleIdentifier = *identifier->string();
  }
  app.bundleURL = Url::fileURL(path, true);
  // Without a CFBundleName string the file name serves: "/Applications/Notes.app" is shown as
  // "Notes".
  const PlistValue* name = info->find("CFBundleName");
  app.localizedName =
      name && name->isString() ? *name->string() : app.bundleURL->deletingPathExtension().lastPathComponent();
  app.activationPolicy = platform::ActivationPolicy::regular;
  app.launchDate = dispatch_.wallNow();
  return app;
}

// Returns the first match in the process table's order and passes over processes that have no
// bundle URL.
std::optional<platform::RunningApplication> SimWorkspace::runningApplicationAt(
    std::string_view bundlePath) const {
  std::string path = bundleKey(bundlePath);
  for (const auto& app : processes_.runningApplications()) {
    if (app.bundleURL && bundleKey(app.bundleURL->path()) == path) return app;
  }
  return std::nullopt;
}

void SimWorkspace::record(OpenRecord record) {
  // Callers must have released mutex_ by now: it is not recursive, and locking it twice on one
  // thread would hang or worse.
  std::lock_guard lock(mutex_);
  openLog_.push_back(std::move(record));
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() {
  auto pid = processes_.frontmostProcessIdentifier();
  return pid ? processes_.application(*pid) : std::nullopt;
}

bool SimWorkspace::activate(int processIdentifier) {
  return processes_.activate(processIdentifier);
}
bool SimWorkspace::hide(int processIdentifier) {
  return processes_.setHidden(processIdentifier, true);
}
bool SimWorkspace::unhide(int processIdentifier) {
  return processes_.setHidden(processIdentifier, false);
}
// Every simulated application agrees to quit at once.
bool SimWorkspace::terminate(int processIdentifier) {
  // An unknown pid and a process that has already ended both give false. quitApplication makes no
  // such check and reports nothing.
  auto app = processes_.application(processIdentifier);
  if (!app || app->isTerminated) return false;
  processes_.terminate(processIdentifier);
  return true;
}

std::optional<int> SimWorkspace::launchApplication(std::string_view bundlePath) {
  // An app already running from this path is brought forward and keeps its pid; a new process
  // starts only when there is none. The process table is asked before the disk, so a running app
  // is found even if its bundle has since been removed.
  if (auto running = runningApplicationAt(bundlePath)) {
    processes_.activate(running->processIdentifier);
    return running->processIdentifier;
  }
  auto app = applicationAt(bundlePath);
  if (!app) return std::nullopt;
  int pid = processes_.launch(std::move(*app));
  processes_.activate(pid);
  return pid;
}

void SimWorkspace::quitApplication(int processIdentifier) {
  processes_.terminate(processIdentifier);
}

// A refusal is checked first and beats everything else. After that a file URL needs an existing
// item, and any other URL just a scheme. Each call adds one record, failures included. The lock
// covers only the refusal check because record() takes it again.
bool SimWorkspace::open(const Url& url) {
  bool refused = false;
  {
    std::lock_guard lock(mutex_);
    refused = std::find(refusedOpens_.begin(), refusedOpens_.end(), url) != refusedOpens_.end();
  }
  bool opened = !refused;
  if (opened && url.isFileURL()) {
    // An app bundle launches; any other item that exists opens in Finder or its own application.
    auto existence = root_.fileExists(url.path());
    if (!existence.exists) {
      opened = false;
    } else if (existence.isDirectory && applicationAt(url.path())) {
      opened = launchApplication(url.path()).has_value();
    } else if (existence.isDirectory) {
      // Reached by ordinary folders, and by a folder named like an app whose Info.plist
      // applicationAt could not use. The open counts as successful even when no Finder process is
      // running to be brought forward.
      for (const auto& app : processes_.runningApplications()) {
        if (app.bundleIdentifier == kFinderBundleIdentifier) processes_.activate(app.processIdentifier);
      }
    }
  } else if (opened) {
    opened = !url.scheme().empty();
  }
  record({OpenRecord::Kind::open, {url}, false, opened});
  return opened;
}

// The launch and the record happen before this returns; only the completion is queued. Unlike
// launchApplication, it brings the app forward only if the configuration asks for it.
void SimWorkspace::openApplication(const Url& applicationURL,
                                   const platform::OpenConfiguration& configuration,
                                   OpenApplicationCompletion completionHandler) {
  std::optional<Error> failure;
  {
    std::lock_guard lock(mutex_);
    failure = openApplicationFailure_;
  }
  std::optional<platform::RunningApplication> opened;
  if (!failure) {
    // A process already running from this path is reused, so opening an app twice gives the same
    // pid both times.
    if (applicationURL.isFileURL()) opened = runningApplicationAt(applicationURL.path());
    if (!opened && applicationURL.isFileURL()) {
      if (auto app = applicationAt(applicationURL.path())) {
        int pid = processes_.launch(std::move(*app));
        // Read back from the table, because the description from applicationAt was made before the
        // process had a pid.
        opened = processes_.application(pid);
      }
    }
    // Covers a path without an app bundle as well as a URL that is not a file URL; both get the
    // same error.
    if (!opened) {
      failure = Error{"NSCocoaErrorDomain", 260,
                      "The application “" + applicationURL.lastPathComponent() +
                          "” could not be opened because it could not be found."};
    } else if (configuration.activates) {
      processes_.activate(opened->processIdentifier);
      // Fetched again so the completion receives the process as it is after the activation, not
      // before.
      opened = processes_.application(opened->processIdentifier);
    }
  }
  record({OpenRecord::Kind::openApplication, {applicationURL}, configuration.activates, !failure});
  // Launch Services answers later, on a queue of its own.
  dispatch_.globalQueue(platform::QueuePriority::userInitiated)
      .async([completionHandler = std::move(completionHandler), opened, failure] {
        // Works on captured copies and never touches the workspace, so it can still run after the
        // workspace is gone.
        if (completionHandler) completionHandler(failure ? std::nullopt : opened, failure);
      });
}

void SimWorkspace::activateFileViewerSelecting(const std::vector<Url>& fileURLs) {
  // Recorded as successful without looking at the files or at whether Finder is running.
  record({OpenRecord::Kind::revealInFinder, fileURLs, true, true});
  for (const auto& app : processes_.runningApplications()) {
    if (app.bundleIdentifier == kFinderBundleIdentifier) processes_.activate(app.processIdentifier);
  }
}

platform::Workspace::ObserverToken SimWorkspace::addObserver(
    std::string name, std::function<void(const platform::WorkspaceNotification&)> block) {
  return notificationCenter_->addObserver(std::move(name), std::move(block));
}

void SimWorkspace::removeObserver(ObserverToken token) {
  notificationCenter_->removeObserver(token);
}

std::vector<SimWorkspace::OpenRecord> SimWorkspace::openLog() const {
  std::lock_guard lock(mutex_);
  return openLog_.entries();
}

// Refusals add up and are not taken back. They affect open() alone; openApplication and
// launchApplication do not look at them.
void SimWorkspace::refuseToOpen(const Url& url) {
  std::lock_guard lock(mutex_);
  refusedOpens_.push_back(url);
}

void SimWorkspace::setOpenApplicationFailure(std::optional<Error> error) {
  // openApplication copies this value when it starts, so a change made here does not alter a
  // completion that is already queued.
  std::lock_guard lock(mutex_);
  openApplicationFailure_ = std::move(error);
}

// Posts this one notification and changes no state. The screens have their own, so a full wake
// takes wakeScreens() as well.
void SimWorkspace::wake() {
  notificationCenter_->post({platform::WorkspaceNotificationName::didWake, std::nullopt});
}

void SimWorkspace::wakeScreens() {
  notificationCenter_->post({platform::WorkspaceNotificationName::screensDidWake, std::nullopt});
}

void SimWorkspace::switchSpace() {
  notificationCenter_->post({platform::WorkspaceNotificationName::activeSpaceDidChange, std::nullopt});
}

}  // namespace velmora::sim

namespace velmora::sim {

namespace {

// "notes.txt" as the n-th of its name in the Trash: "notes 2.txt"; a folder "Docs 2".
std::string numberedName(const std::string& name, int number) {
  // The first try uses the plain name, so counting shows from 2 on.
  if (number == 1) return name;
  const std::size_t dot = name.rfind('.');
  // Only the last dot counts, and not a leading one: "a.tar.gz" becomes "a.tar 2.gz", and
  // ".profile" becomes ".profile 2". Folders follow the same rule, so "v1.2" becomes "v1 2.2".
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  return stem + " " + std::to_string(number) + extension;
}

}  // namespace

void SimWorkspace::setRecycleFailure(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  recycleFailure_ = std::move(error);
}

// Moves the items one after another and stops at the first that fails. The failure setting is read
// at the call, not when the queued block runs, so it has to be set beforehand.
void SimWorkspace::recycle(const std::vector<Url>& urls, RecycleCompletion completionHandler) {
  std::optional<Error> failure;
  {
    std::lock_guard lock(mutex_);
    failure = recycleFailure_;
  }
  const std::string trash = homeFolder_ + "/.Trash";
  dispatch_.globalQueue(platform::QueuePriority::background)
      .async([this, alive = std::weak_ptr<int>(alive_), urls, trash, failure,
              completionHandler = std::move(completionHandler)] {
        // In this case completionHandler is not called either, so nothing may depend on its always
        // arriving. The test comes before any use of files_, which is reached through `this`.
        if (alive.expired()) return;
        if (failure) {
          completionHandler({}, failure);
          return;
        }
        std::vector<std::pair<Url, Url>> moved;
        for (const Url& url : urls) {
          const std::string path = url.standardized().path();
          // Asked before the move, since afterwards nothing is left at the old path; the answer
          // shapes the URL in the Trash.
          const bool isFolder = files_.fileExists(path).isDirectory;
          std::optional<Error> error;
          // The link itself is tested, not its target, so a symbolic link that points nowhere can
          // still be recycled.
          if (!url.isFileURL() || !files_.itemExistsWithoutFollowingLinks(path)) {
            error = Error{"NSCocoaErrorDomain", 4, "The file doesn\u2019t exist."};
          }
          std::string name = Url::fileURL(path, false).lastPathComponent();
          std::string destination;
          // With "a.txt" and "a 2.txt" already in the Trash, numbers 1 and 2 end in EEXIST and 3
          // gives "a 3.txt". The exclusive rename both tests and takes the name, so an item that
          // appears there in between is not overwritten. A missing item skips the loop, as its
          // error is already set.
          for (int number = 1; !error; ++number) {
            destination = trash + "/" + numberedName(name, number);
            error = files_.renameItemExclusive(path, destination);
            // EXDEV means that the Trash is on another volume, where a rename can't reach. The
            // original is removed only after the copy succeeded, and a name taken there leads to
            // the next number just as with the rename.
            if (error && error->code == EXDEV) {
              error = files_.copyItemExclusive(path, destination);
              if (!error) error = files_.removeItem(path);
            }
            if (!error || error->code != EEXIST) break;
            // Cleared because the loop condition would otherwise end the search at the first taken
            // name.
            error.reset();
          }
          if (error) {
            // The items moved before the failure stay in the Trash and are handed over with the
            // error; the rest are not tried.
            completionHandler(std::move(moved), error);
            return;
          }
          // Pairs the URL exactly as the caller gave it with its new place, so callers can match
          // results to their requests.
          moved.emplace_back(url, Url::fileURL(destination, isFolder));
        }
        completionHandler(std::move(moved), std::nullopt);
      });
}

}  // namespace velmora::sim
