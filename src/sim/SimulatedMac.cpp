/*
 * Builds a running machine out of a scene: the constructor connects the parts, writes the folders,
 * bundles and preferences to the disk root, registers the observers and then starts the scene's
 * apps and the Dock. After that the parts work on each other through those observers. Launches and
 * activations in the process table reach the app windows and the window server by way of the main
 * queue, minimized windows become Dock items, and the Dock's layout becomes an entry in the window
 * list. The observers are registered before anything starts, and files already on the root are
 * left as they are.
 */
#include "sim/SimulatedMac.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmora::sim {

namespace {

// The Dock sits on the first display; Accessibility frames are in top-left global points, whose
// origin is that display's top-left corner.
Rect dockDisplay(const Scene& scene) {
  // A scene without displays gets the display that SimDockOptions has by default, so front() is
  // not called on an empty list.
  if (scene.displays.empty()) return SimDockOptions{}.display;
  const Rect& frame = scene.displays.front().frame;
  // The vertical origin becomes 0 whatever the scene says, while x is kept: a frame at (0, 50) of
  // 1440 by 900 becomes (0, 0) of 1440 by 900.
  return Rect(frame.origin.x, 0, frame.size.width, frame.size.height);
}

PlistValue documentTypesPlist(const std::vector<SceneDocumentType>& documentTypes) {
  PlistValue::Array types;
  for (const auto& type : documentTypes) {
    PlistValue::Array extensions(type.extensions.begin(), type.extensions.end());
    PlistValue::Array contentTypes(type.contentTypes.begin(), type.contentTypes.end());
    types.push_back(
        PlistValue(PlistValue::Dictionary{{"CFBundleTypeExtensions", PlistValue(std::move(extensions))},
                                          {"LSItemContentTypes", PlistValue(std::move(contentTypes))},
                                          {"CFBundleTypeRole", "Viewer"}}));
  }
  return PlistValue(std::move(types));
}

}  // namespace

// Members are built in the order the header declares them, whatever the order of this list, and
// many take references to earlier ones or call into them at once: dockPreferencesPath(), for one,
// needs preferences_. Moving a declaration in the header can therefore hand a part something that
// is not built yet. services_ refers to the parts above it and so comes after them.
SimulatedMac::SimulatedMac(Scene scene, DiskRoot root, platform::Dispatch& dispatch)
    : scene_(std::move(scene)),
      root_(std::move(root)),
      dispatch_(dispatch),
      preferences_(root_, scene_.homeFolder(), scene_.userName),
      files_(root_, scene_.homeFolder(), dispatch_, scene_.language),
      process_(processes_, scene_.osVersion),
      workspace_(root_, processes_, scene_.homeFolder(), dispatch_, files_),
      launchServices_(root_, workspace_, processes_, dispatch_),
      screens_(dispatch_, SimScreens::displaysOfScene(scene_.displays)),
      windowServer_(dispatch_, screens_, process_.processIdentifier()),
      mainBundle_(root_, scene_.ownBundle.path),
      application_(dispatch_, processes_, process_.processIdentifier(), mainBundle_),
      userDefaults_(preferences_, scene_.ownPreferencesDomain()),
      alerts_(dispatch_),
      serviceManagement_(workspace_),
      dock_(std::make_unique<SimDock>(
          SimDock::Host{dispatch_, processes_, root_, dockPreferencesPath(), scene_.homeFolder()},
          SimDockOptions{.display = dockDisplay(scene_), .language = scene_.language})),
      appWindows_(std::make_unique<SimAppWindows>(dispatch_, processes_, windowServer_, screens_,
                                                  process_.processIdentifier())),
      accessibility_(std::make_unique<SimAccessibility>(dispatch_)),
      screenCapture_(std::make_unique<SimScreenCapture>(dispatch_, *dock_, screens_, processes_)),
      services_{dispatch_,      preferences_,    files_,          process_,           workspace_,
                notifications_, *accessibility_, launchServices_, dragPasteboard_,    screens_,
                windowServer_,  windowServer_,   application_,    mainBundle_,        userDefaults_,
                alerts_,        statusBar_,      menus_,          serviceManagement_, *screenCapture_} {
  windowServer_.setDragPasteboard(dragPasteboard_);
  // Runs before any app or the Dock starts, so that their bundles and the Dock's preference file
  // are in place by then.
  layOutDiskRoot();
  followActivations();
  followSceneAppLaunches();
  // Before the scene's windows open, so that those it gives minimized reach the Dock.
  followMinimizedWindows();
  launchRunningApps();
  accessibility_->setTrusted(scene_.accessibilityTrusted);
  screenCapture_->setAllowed(scene_.screenRecordingAllowed);
  screenCapture_->setGrantedOnRequest(scene_.screenRecordingGrantedOnRequest);
  accessibility_->addProcess(dock_.get());
  accessibility_->addProcess(appWindows_.get());
  // Badges go by bundle path, not by process, so an app that is not running gets its badge too.
  for (const auto& app : scene_.apps) {
    if (app.badge) dock_->setBadge(app.path, SimDockBadge::text(*app.badge));
  }
  // The observer is set before the launch, so the Dock's first layout already reaches the window
  // list.
  followDockWindow();
  dock_->launch();
}

// Members are destroyed in reverse order of declaration: alive_ goes first, which turns queued
// work into no-ops, then the accessibility and screen capture parts, the app windows and the Dock,
// all before the window server they use.
SimulatedMac::~SimulatedMac() = default;

void SimulatedMac::followMinimizedWindows() {
  // The Dock's restore hook runs without its locks and un-minimizes the window, whose "restored"
  // change then finds the item already gone.
  appWindows_->addObserver([this](const SimAppWindowChange& change) {
    using Kind = SimAppWindowChange::Kind;
    // A window that appears already minimized counts as well; without the second case a scene
    // window with `minimized` set would have no Dock item.
    const bool minimized =
        change.kind == Kind::minimized || (change.kind == Kind::added && change.state.minimized);
    if (minimized) {
      std::optional<Url> document = change.state.document ? Url::parse(*change.state.document) : std::nullopt;
      const int item = dock_->addMinimizedWindow(
          {change.state.title, document, change.state.frame, change.processIdentifier,
           [this, window = change.window](const SimDockMinimizedWindow&) {
             // Only un-minimizes the window; the map entry is cleared by the "restored" change
             // that follows, in the branch below. The window's number is captured by value because
             // `change` is gone by the time the item is pressed.
             appWindows_->setMinimized(window, false);
           }});
      // Locked only once the Dock has returned the item. Neither branch holds this mutex while
      // calling the Dock, so the two locks are not nested from here.
      std::lock_guard lock(minimizedMutex_);
      minimizedDockItems_[change.window] = item;
    } else if (change.kind == Kind::restored || change.kind == Kind::removed) {
      // The item is taken out of the map under the lock and removed from the Dock after it. With
      // window 7 kept as item 3, "restored" erases the entry and removes item 3; a later "removed"
      // for window 7 finds no entry and leaves the Dock alone, as it does for a window that was
      // not minimized.
      std::optional<int> item;
      {
        std::lock_guard lock(minimizedMutex_);
        if (auto found = minimizedDockItems_.find(change.window); found != minimizedDockItems_.end()) {
          item = found->second;
          minimizedDockItems_.erase(found);
        }
      }
      if (item) dock_->removeItem(*item);
    }
  });
}

void SimulatedMac::followDockWindow() {
  // The Dock goes before the window server, so the observer never outlives it. Calls come one at a
  // time, under the Dock's lock.
  dock_->setLayoutObserver([this, window = 0](const SimDockLayout* layout) mutable {
    // Without a layout the Dock has no window to list. `window` lives in the lambda between calls,
    // and 0 stands for "no entry", so the next layout adds a new one.
    if (!layout) {
      if (window) windowServer_.removeForeignWindow(window);
      window = 0;
      return;
    }
    SimWindow dockWindow{.ownerPID = layout->processIdentifier,
                         .ownerName = "Dock",
                         .name = "Dock",
                         .layer = 20,
                         .alpha = 1.0,
                         .bounds = layout->listFrame};
    // Later layouts update the entry made by the first, so the Dock keeps one window number for as
    // long as it stays on screen.
    if (window) {
      windowServer_.updateForeignWindow(window, std::move(dockWindow));
    } else {
      window = windowServer_.addForeignWindow(std::move(dockWindow));
    }
  });
}

std::string SimulatedMac::dockPreferencesPath() const {
  return preferences_.preferenceFilePath(kDockDomain);
}

void SimulatedMac::makeDirectory(const std::string& path) {
  if (root_.createDirectories(path)) return;
  // The host's own reason, asked again for the message.
  std::string reason = "a symbolic link on the way loops";
  // The text above stands when the path leads to no host path at all. If the second attempt
  // reports no error although the first one failed, the message puts it down to a file in the way.
  if (auto host = root_.hostPath(path)) {
    std::error_code error;
    std::filesystem::create_directories(*host, error);
    reason = error ? error.message() : "a file is in the way";
  }
  throw std::runtime_error("cannot create the folder \"" + path + "\" on the disk root \"" +
                           root_.hostRoot().string() + "\": " + reason);
}

void SimulatedMac::writeFileIfMissing(const std::string& path, std::span<const uint8_t> bytes) {
  // Whatever is at the path wins, even with other contents: on a reused root, a scene whose app
  // has a new name does not change the Info.plist written earlier.
  if (root_.fileExists(path).exists) return;
  if (int error = 0; !root_.writeFileAtomically(path, bytes, &error)) {
    throw std::runtime_error("cannot write \"" + path + "\" on the disk root \"" + root_.hostRoot().string() +
                             "\": " + std::strerror(error));
  }
}

void SimulatedMac::writeBundle(const std::string& path, const std::string& bundleIdentifier,
                               const std::string& name, const std::vector<SceneDocumentType>& documentTypes) {
  PlistValue::Dictionary info{{"CFBundleIdentifier", bundleIdentifier},
                              {"CFBundleName", name},
                              {"CFBundlePackageType", "APPL"},
                              {"CFBundleExecutable", name}};
  // Without document types the key is left out altogether rather than written as an empty array.
  if (!documentTypes.empty()) info.emplace("CFBundleDocumentTypes", documentTypesPlist(documentTypes));
  // This also makes Contents, which the Info.plist needs. The folder stays empty:
  // CFBundleExecutable names a program that is not written.
  makeDirectory(path + "/Contents/MacOS");
  writeFileIfMissing(path + "/Contents/Info.plist", PlistValue(std::move(info)).toXml());
  // Registered even when the Info.plist was already there, since the workspace's list starts empty
  // with each simulated Mac.
  workspace_.registerApplication(path);
}

void SimulatedMac::writeDockMenuStrings() {
  // The Dock's own titles of its removal command and the submenu that holds it, in a few languages.
  const struct {
    const char* language;
    const char* remove;
    const char* options;
  } tables[] = {{"en", "Remove from Dock", "Options"},
                {"de", "Aus dem Dock entfernen", "Optionen"},
                {"fr", "Supprimer du Dock", "Options"}};
  // The "de" row, for instance, becomes Contents/Resources/de.lproj/DockMenus.strings in the
  // Dock's bundle, an XML property list with the two titles under their keys.
  for (const auto& table : tables) {
    const std::string folder =
        std::string(kDockBundlePath) + "/Contents/Resources/" + table.language + ".lproj";
    makeDirectory(folder);
    PlistValue::Dictionary strings{{"REMOVE_FROM_DOCK", table.remove}, {"OPTIONS", table.options}};
    writeFileIfMissing(folder + "/DockMenus.strings", PlistValue(std::move(strings)).toXml());
  }
}

void SimulatedMac::writeOwnBundle() {
  const SceneOwnBundle& bundle = scene_.ownBundle;
  // A copy, since the scene is const. The scene's bundleIdentifier replaces a CFBundleIdentifier
  // given in `info`, while CFBundlePackageType is added only if `info` has none.
  PlistValue::Dictionary info = bundle.info;
  if (bundle.bundleIdentifier)
    info.insert_or_assign("CFBundleIdentifier", PlistValue(*bundle.bundleIdentifier));
  info.emplace("CFBundlePackageType", "APPL");
  makeDirectory(bundle.path + "/Contents/Resources");
  writeFileIfMissing(bundle.path + "/Contents/Info.plist", PlistValue(std::move(info)).toXml());
  for (const auto& file : bundle.resources) {
    const std::string path = bundle.path + "/Contents/Resources/" + file.path;
    // Resources may lie in subfolders: "en.lproj/Main.strings" first needs
    // Contents/Resources/en.lproj. The search always finds a slash, because the prefix put on
    // above contains some.
    makeDirectory(path.substr(0, path.rfind('/')));
    writeFileIfMissing(path, file.bytes);
  }
  workspace_.registerApplication(bundle.path);
}

void SimulatedMac::checkBundleLeadsElsewhere(const std::string& path, const std::string& label) const {
  // The scene refuses these paths as given; a link already on a reused root may still lead there.
  const std::string resolved = root_.resolvingSymlinksInPath(path);
  const std::pair<std::string, const char*> files[] = {
      {dockPreferencesPath(), "the Dock preference file"},
      {preferences_.preferenceFilePath(scene_.ownPreferencesDomain()), "Velmora's own preference file"}};
  for (const auto& [file, what] : files) {
    const std::string target = root_.resolvingSymlinksInPath(file);
    // Both sides have their links resolved, so the same place reached by two routes compares
    // equal. The added "/" limits the second test to paths inside the target: "x.plist/Contents"
    // matches "x.plist", but "x.plist2" does not.
    if (resolved != target && !resolved.starts_with(target + "/")) continue;
    throw std::runtime_error("scene \"" + scene_.name + "\": \"" + label + "\" \"" + path + "\" leads to " +
                             what + " \"" + file + "\" on the disk root \"" + root_.hostRoot().string() +
                             "\", which would become a folder");
  }
}

void SimulatedMac::layOutDiskRoot() {
  const std::string home = homeFolder();
  for (const char* folder : {"", "/.Trash", "/Downloads", "/Documents", "/Library/Preferences"}) {
    makeDirectory(home + folder);
  }
  makeDirectory("/Applications");

  // The order of these calls is the order of registration, and the workspace indexes the first
  // bundle of each identifier. The system's bundles therefore come before the scene's apps, and
  // the own bundle comes last.
  writeBundle(kFinderBundlePath, "com.apple.finder", "Finder", {});
  writeBundle(kDockBundlePath, kDockBundleIdentifier, "Dock", {});
  writeDockMenuStrings();
  writeBundle("/System/Applications/TextEdit.app", "com.apple.TextEdit", "TextEdit",
              {{{"txt", "rtf"}, {"public.plain-text", "public.rtf"}}});
  for (std::size_t i = 0; i < scene_.apps.size(); ++i) {
    const SceneApp& app = scene_.apps[i];
    // Has to come before writeBundle, which would already have made the folder. The label points
    // at the scene entry: the second app is reported as "apps[1].path".
    checkBundleLeadsElsewhere(app.path, "apps[" + std::to_string(i) + "].path");
    writeBundle(app.path, app.bundleIdentifier, app.name, app.documentTypes);
  }
  checkBundleLeadsElsewhere(scene_.ownBundle.path, "ownBundle.path");
  writeOwnBundle();

  // A trailing slash asks for a folder, any other name for an empty file. Coming after the
  // bundles, an entry that names a file inside one of them does not empty it.
  for (const auto& file : scene_.files) {
    if (file.ends_with("/")) {
      makeDirectory(file);
    } else {
      writeFileIfMissing(file, {});
    }
  }

  // Raw bytes win over the dictionary and are written unchecked, so a scene can supply a file that
  // is no valid property list. With neither, no preference file is made.
  if (scene_.dockPreferencesFileBytes) {
    writeFileIfMissing(dockPreferencesPath(), *scene_.dockPreferencesFileBytes);
  } else if (scene_.dockPreferences) {
    writeFileIfMissing(dockPreferencesPath(), PlistValue(*scene_.dockPreferences).toBinary());
  }
}

void SimulatedMac::followActivations() {
  // Another application coming to the front takes the keyboard focus from our windows, on the main
  // thread, whoever activated it (a Dock tile pressed on a reader's queue, say).
  processes_.addObserver([this, alive = std::weak_ptr(alive_)](const ProcessTable::Change& change) {
    // Changes arrive on whichever thread altered the process table, so only the pid is taken along
    // and the window server is called later on the main queue.
    if (change.kind != ProcessTable::Change::Kind::activated) return;
    int pid = change.application.processIdentifier;
    dispatch_.mainQueue().async([this, alive, pid] {
      if (alive.lock()) windowServer_.activateApplication(pid);
    });
  });
}

void SimulatedMac::followSceneAppLaunches() {
  // An app launched while the Mac runs opens its scene windows at their scene frames, as an app shows
  // its windows at their default places, a moment after its process starts.
  processes_.addObserver([this, alive = std::weak_ptr(alive_)](const ProcessTable::Change& change) {
    if (change.kind != ProcessTable::Change::Kind::launched) return;
    // Matched by bundle identifier, not by path: a copy of the app launched from another folder
    // opens the same windows. If two scene apps share an identifier, the first one that has
    // windows supplies them.
    const auto app = std::find_if(scene_.apps.begin(), scene_.apps.end(), [&](const SceneApp& candidate) {
      return !candidate.windows.empty() && change.application.bundleIdentifier == candidate.bundleIdentifier;
    });
    if (app == scene_.apps.end()) return;
    const int pid = change.application.processIdentifier;
    // The job carries its own copy of the windows, and the process is launched well before they
    // show: started at 10.0 seconds, its windows open at 10.3.
    dispatch_.mainQueue().asyncAfter(kLaunchedAppWindowsDelay, [this, alive, pid, windows = app->windows] {
      if (!alive.lock()) return;
      for (const auto& window : windows) addSceneWindow(pid, window);
    });
  });
}

void SimulatedMac::addSceneWindow(int processIdentifier, const SceneWindow& window) {
  // A window passed on as minimized reaches the Dock through the observer set in
  // followMinimizedWindows.
  appWindows_->addWindow(processIdentifier, {.title = window.title,
                                             .minimized = window.minimized,
                                             .fullScreen = window.fullScreen,
                                             .frame = window.frame});
}

void SimulatedMac::launchRunningApps() {
  for (const auto& app : scene_.apps) {
    // Apps that are not running get no windows now; followSceneAppLaunches opens them if the app
    // is launched later.
    if (!app.running) continue;
    platform::RunningApplication running;
    running.bundleIdentifier = app.bundleIdentifier;
    running.bundleURL = Url::fileURL(app.path, true);
    running.localizedName = app.name;
    running.activationPolicy = platform::ActivationPolicy::regular;
    running.isHidden = app.hidden;
    // Taken from the dispatcher's clock, so that launch dates agree with the time the rest of the
    // simulation sees.
    running.launchDate = dispatch_.wallNow();
    const int pid = processes_.launchAlreadyRunning(std::move(running));
    // These windows open at once, without the delay of a later launch, so they are there when the
    // constructor returns.
    for (const auto& window : app.windows) addSceneWindow(pid, window);
  }
}

}  // namespace velmora::sim
