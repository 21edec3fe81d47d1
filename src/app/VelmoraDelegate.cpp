/*
 * Builds the bars and keeps them in step with the Dock, the running apps, the screens and the
 * settings. Timer ticks, workspace events and controller callbacks all lead to refreshSurfaces,
 * which reads the current state, reduces it to a signature and rebuilds every bar when that
 * signature differs or the caller forces it. The controllers share the list of bars, the Dock
 * preferences and one interaction hold that postpones rebuilding while the user is busy with a
 * menu, a stack or a pin. Construction wires the parts together, finishLaunching starts them and
 * stopRuntime takes them down again.
 */
#include "app/VelmoraDelegate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/DisplayedEntries.h"
#include "app/LaunchRules.h"
#include "app/RefreshRules.h"
#include "app/RepeatingTimer.h"
#include "app/SpacingRules.h"
#include "base/LocalFile.h"
#include "live/DockPreferenceReader.h"
#include "model/DockReader.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

namespace {

// The workspace events that force a refresh, in the order they are observed.
constexpr const char* kRefreshingWorkspaceEvents[] = {
    platform::WorkspaceNotificationName::didLaunchApplication,
    platform::WorkspaceNotificationName::didTerminateApplication,
    platform::WorkspaceNotificationName::didActivateApplication,
    platform::WorkspaceNotificationName::didHideApplication,
    platform::WorkspaceNotificationName::didUnhideApplication,
    platform::WorkspaceNotificationName::didWake,
    platform::WorkspaceNotificationName::screensDidWake,
    platform::WorkspaceNotificationName::activeSpaceDidChange,
};

}  // namespace

// Construction has two stages, because weak_from_this works only once a shared pointer owns the
// delegate. The constructor already hands out closures that use the activation executor, the
// status menu and the tile actions, so none of those closures may run before this function has
// filled the three members.
std::shared_ptr<VelmoraDelegate> VelmoraDelegate::make(kit::Application& application,
                                                       platform::Services& services, Arguments arguments,
                                                       std::function<void()> surfacesRebuilt) {
  auto delegate = std::make_shared<VelmoraDelegate>(PassKey{}, application, services, std::move(arguments),
                                                    std::move(surfacesRebuilt));
  delegate->connectActivation();
  delegate->statusMenu_ = StatusMenuController::make(services, delegate->statusMenuHooks());
  delegate->tileActions_ = TileActionHandler::make(
      services, isQAForeground(delegate->arguments_, delegate->ownBundleIdentifier().value_or("")),
      delegate->tileActionHooks());
  return delegate;
}

// The member initializers run in the declared order: the Dock's preferences are read before the badge
// controller exists, and the settings store and the preview flag come last.
VelmoraDelegate::VelmoraDelegate(PassKey, kit::Application& application, platform::Services& services,
                                 Arguments arguments, std::function<void()> surfacesRebuilt)
    : services_(services),
      application_(application),
      arguments_(std::move(arguments)),
      surfacesRebuilt_(std::move(surfacesRebuilt)),
      preferences_(DockReader::readDockPreferences(services, dockReads_)),
      badges_(BadgeController::make(services, surfaces_, lastDisplayedEntries_)),
      stacks_(application, [this] { return tileActions_->pinEditor().readPreferences(); }),
      hold_(std::make_shared<InteractionHold>()),
      settings_(services.userDefaults),
      preview_(hasFlag(arguments_, "--preview")),
      diagnostics_(diagnosticsFilePath(arguments_)) {
  // Made in the body, after the members that these controllers refer to. Several take references
  // to the list of bars, the preferences or the hold, so those objects must stay in place and be
  // changed by assignment.
  nativeState_ = NativeStatePoller::make(services, surfaces_, nativeStateHooks());
  presence_ = PresenceMonitor::make(application, services, *hold_, surfaces_, preferences_);
  // The hold asks for the stack and the pin editor at the moment of a question, so nobody has to
  // report their opening or closing.
  hold_->setStackOpen([this] { return stacks_.isVisible(); });
  hold_->setPinEditBusy([this] { return tileActions_->pinEditor().busy(); });
  artwork_ = NativeArtworkController::make(services, artworkHooks());
  windowMemory_ = WindowMemoryController::make(
      application, services, settings_, hasFlag(arguments_, "--qa-window-memory"), windowMemoryHooks());
  addDiagnosticsSources();
}

VelmoraDelegate::~VelmoraDelegate() = default;

// The activation executor's hooks hold the delegate weakly, so they are handed out once the delegate
// is shared.
void VelmoraDelegate::connectActivation() {
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  EntryActivation::Hooks hooks;
  // A delegate that has gone reports no modifier keys.
  hooks.modifierFlags = [weak]() -> platform::ModifierFlags {
    auto self = weak.lock();
    return self ? self->application_.modifierFlags() : 0;
  };
  hooks.activateThroughNativeDock = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock()) self->badges_->activateThroughNativeDock(entry, std::move(done));
  };
  hooks.activateNativeWindow = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock())
      self->nativeState_->windowProvider().activateNativeWindow(entry, std::move(done));
  };
  hooks.activateNativeItem = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock())
      self->nativeState_->itemProvider().activateNativeItem(entry, std::move(done));
  };
  // Asks the same search that toggleStack uses, so both agree on whether a bar has a tile for the
  // folder.
  hooks.hasStackAnchor = [weak](const DockEntry& entry) {
    auto self = weak.lock();
    return self && self->stackAnchorSurfaceIndex(entry).has_value();
  };
  hooks.toggleStack = [weak](const DockEntry& entry) {
    if (auto self = weak.lock()) self->toggleStack(entry);
  };
  // A restored window is no longer minimized, so the window list is read again before the
  // diagnostics are written.
  hooks.windowRestoreReported = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->nativeState_->readWindows();
    self->diagnostics_.writeRequested();
  };
  activation_ = std::make_unique<EntryActivation>(services_, std::move(hooks));
}

// The delegate owns its controllers alone: their hooks may hold the delegate plainly.
StatusMenuController::Hooks VelmoraDelegate::statusMenuHooks() {
  StatusMenuController::Hooks hooks;
  // The written return type keeps this a reference to the live list. A deduced one would return a
  // copy of the vector.
  hooks.bars = [this]() -> const std::vector<std::shared_ptr<VelmoraSurface>>& { return surfaces_; };
  // Read at each call, since a refresh may replace the preferences.
  hooks.iconSize = [this] { return preferences_.iconSize; };
  hooks.nativeArtworkStatus = [this] { return artwork_->status(); };
  hooks.permissionSetup = [this]() -> PermissionSetupController& { return permissionSetup(); };
  hooks.windowMemory = [this]() -> AppWindowMemory& { return windowMemory_->memory(); };
  hooks.windowMemoryRuleHolds = [this] { return windowMemory_->ruleHolds(); };
  hooks.closeStack = [this] { stacks_.closeStack(); };
  hooks.updatePresence = [this] { presence_->update(); };
  hooks.refreshBars = [this](bool force) { refreshSurfaces(force); };
  // A preview run follows the chosen display from now on instead of the first screen.
  hooks.displayChosen = [this] { preview_ = false; };
  hooks.nativeArtworkSettingChanged = [this] { artwork_->settingChanged(); };
  hooks.writeDiagnostics = [this] { diagnostics_.writeRequested(); };
  hooks.openMenus = hold_;
  return hooks;
}

TileActionHandler::Hooks VelmoraDelegate::tileActionHooks() {
  TileActionHandler::Hooks hooks;
  hooks.activateEntry = [this](const DockEntry& entry, bool honoringModifiers) {
    activateEntry(entry, honoringModifiers);
  };
  hooks.showStackAtTile = [this](const DockEntry& entry, kit::View& tile) { showStackAtTile(entry, tile); };
  hooks.refreshBars = [this](bool force) { refreshSurfaces(force); };
  hooks.refreshArtwork = [this] { artwork_->refresh(); };
  hooks.writeDiagnostics = [this] { diagnostics_.writeRequested(); };
  // Each true must be followed by one false, or the bars would stay held and refreshes would go on
  // being skipped.
  hooks.holdBars = [this](bool held) { held ? hold_->hold() : hold_->release(); };
  // The same hold that the status menu gets, so all these menus count together.
  hooks.openMenus = hold_;
  return hooks;
}

WindowMemoryController::Hooks VelmoraDelegate::windowMemoryHooks() {
  WindowMemoryController::Hooks hooks;
  // Asked anew each time, because choosing a display ends the preview state during a run.
  hooks.preview = [this] { return preview_; };
  // Asking creates the setup controller if there is none yet.
  hooks.permissionsReady = [this] { return permissionSetup().state() == DockPermissionState::ready; };
  return hooks;
}

NativeStatePoller::Hooks VelmoraDelegate::nativeStateHooks() {
  NativeStatePoller::Hooks hooks;
  // The windows are entries of the bars.
  hooks.windowsChanged = [this] { refreshSurfaces(true); };
  hooks.itemsChanged = [this](bool changed) { nativeItemsChanged(changed); };
  return hooks;
}

// Application delegate.

void VelmoraDelegate::applicationDidFinishLaunching() {
  finishLaunching();
}

void VelmoraDelegate::applicationWillTerminate() {
  stopRuntime();
}

bool VelmoraDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
  handleReopen();
  // False, as in AppKit, says that nothing more is to be done for the reopen.
  return false;
}

std::optional<std::string> VelmoraDelegate::ownBundleIdentifier() {
  return services_.mainBundle.bundleIdentifier();
}

void VelmoraDelegate::finishLaunching() {
  const std::string identifier = ownBundleIdentifier().value_or(kFallbackBundleIdentifier);
  // A second copy ends here, before it has registered defaults, installed a status item or started
  // observers. A preview skips the check and can therefore run beside a normal copy.
  if (!preview_ && anotherCopyRuns(services_.workspace.runningApplications(), identifier,
                                   services_.process.processIdentifier())) {
    services_.application.terminate();
    return;
  }

  // An accessory app has no Dock tile and no menu bar of its own; the foreground test run needs to
  // be a regular one.
  services_.application.setActivationPolicy(isQAForeground(arguments_, ownBundleIdentifier().value_or(""))
                                                ? platform::ActivationPolicy::regular
                                                : platform::ActivationPolicy::accessory);
  // Registered before the status menu and the runtime start, so that their first reads of an unset
  // key already find the default.
  settings_.registerDefaults(registeredSettingDefaults(services_.process.operatingSystemVersion()));

  statusMenu_->install();
  startRuntime();
}

// Runtime.

void VelmoraDelegate::startRuntime() {
  // A second start would add every observer and timer twice, while stopRuntime could invalidate
  // only the timers stored last.
  if (runtimeStarted_) return;
  runtimeStarted_ = true;
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();

  for (const char* name : kRefreshingWorkspaceEvents) {
    auto token = services_.workspace.addObserver(name, [weak](const platform::WorkspaceNotification& note) {
      if (auto self = weak.lock()) self->handleWorkspaceNotification(note);
    });
    // The token is kept with its centre, because workspace and screen observers are removed
    // through different services.
    observers_.push_back({ObserverToken::Centre::workspace, token});
  }
  auto appearance = services_.workspace.addObserver(
      platform::WorkspaceNotificationName::accessibilityDisplayOptionsDidChange,
      [weak](const platform::WorkspaceNotification&) {
        auto self = weak.lock();
        if (!self) return;
        // The loop runs over a copy of the list, which stays valid even if a call leads to a
        // rebuild that replaces surfaces_.
        for (const auto& surface : std::vector(self->surfaces_)) surface->appearanceDidChange();
      });
  observers_.push_back({ObserverToken::Centre::workspace, appearance});
  // A changed screen arrangement forces new bars, since each one is built for a particular screen.
  auto screens = services_.screens.addScreenParametersObserver([weak] {
    if (auto self = weak.lock()) self->refreshSurfaces(true);
  });
  observers_.push_back({ObserverToken::Centre::screens, screens});

  // In the default run loop mode the timer does not fire while a menu is being tracked. It catches
  // changes that send no notification.
  refreshTimer_ = scheduleRepeatingTimer(services_.dispatch, kRefreshInterval, kRefreshTolerance,
                                         platform::RunLoopMode::defaultMode, weak_from_this(),
                                         &VelmoraDelegate::refreshTick);
  presence_->start();

  // Builds the first bars before the badge, state and artwork controllers start, as those work on
  // the list of bars. runtimeStarted_ is already set, which matters because the refresh guards
  // look at it.
  refreshSurfaces(true);

  badges_->start();

  nativeState_->start();

  artwork_->start();

  windowMemory_->start();

  startPermissionSetup();

  if (isQAForeground(arguments_, ownBundleIdentifier().value_or(""))) {
    services_.application.activate(true);
    // The common mode lets the timer end the test run even while a menu is open. It captures the
    // application and not the delegate, so it needs no lock.
    qaExitTimer_ =
        services_.dispatch.scheduleTimer(qaSessionSeconds(arguments_), false, platform::RunLoopMode::common,
                                         [&application = services_.application] { application.terminate(); });
  }

  if (auto values = flagValues(arguments_, "--smoke-test", 1)) {
    // Both branches end the application, so a smoke test finishes even when the delegate has gone
    // and no file can be written.
    services_.dispatch.mainQueue().asyncAfter(kSmokeTestDelay,
                                              [weak, &services = services_, path = values->front()] {
                                                if (auto self = weak.lock()) {
                                                  self->finishSmokeTest(path);
                                                } else {
                                                  services.application.terminate();
                                                }
                                              });
  }
}

void VelmoraDelegate::refreshTick() {
  // Unforced: the bars are rebuilt only when the signature has changed.
  refreshSurfaces(false);
}

// Native artwork.

NativeArtworkController::Hooks VelmoraDelegate::artworkHooks() {
  NativeArtworkController::Hooks hooks;
  // These hooks return references to live lists, which the next rebuild or native read may change.
  hooks.bars = [this]() -> const std::vector<std::shared_ptr<VelmoraSurface>>& { return surfaces_; };
  hooks.windows = [this]() -> const std::vector<NativeDockWindow>& { return nativeState_->windows(); };
  hooks.items = [this]() -> const std::vector<NativeDockItem>& {
    return nativeState_->itemProvider().items();
  };
  hooks.orientation = [this] { return preferences_.orientation; };
  // Two different questions: pins that are changing stop a capture, while anything that holds the
  // bars still stops a new layout.
  hooks.captureHeld = [this] { return hold_->pinsChanging(); };
  hooks.relayoutAllowed = [this] { return !hold_->holdsBarsStill(); };
  hooks.statusChanged = [this](NativeArtworkStatus previous) {
    permissionSetup().artworkStatusChanged(previous);
  };
  hooks.writeDiagnostics = [this] { diagnostics_.writeRequested(); };
  return hooks;
}

// Creates the controller on first use and connects its artwork status at the same time, so no
// caller can meet one without that source. Code that must not create it, such as stopRuntime,
// tests the pointer instead.
PermissionSetupController& VelmoraDelegate::permissionSetup() {
  if (!permissionSetup_) {
    permissionSetup_ = PermissionSetupController::make(application_, services_, settings_);
    permissionSetup_->setArtworkStatusSource([this] { return artwork_->status(); });
  }
  return *permissionSetup_;
}

void VelmoraDelegate::startPermissionSetup() {
  // Set before monitoring starts, so that the first change of state is not missed.
  permissionSetup().setStateDidChange([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // The probe may just have found the Dock readable.
    self->badges_->read();
    self->diagnostics_.writeRequested();
  });
  const PermissionSetupStart start =
      permissionSetupStart({.smokeTest = hasFlag(arguments_, "--smoke-test"),
                            .testBuild = isTestBuild(ownBundleIdentifier().value_or("")),
                            .qaPermissionSetup = hasFlag(arguments_, "--qa-permission-setup"),
                            .preview = preview_});
  // The controller and its callback exist by now even when no monitoring is wanted; a later
  // request for setup can use them.
  if (start == PermissionSetupStart::none) return;
  permissionSetup().startPermissionMonitoring(start == PermissionSetupStart::monitorAndPresent);
}

// Also runs when a second copy ends before startRuntime was ever called, so every step has to cope
// with a part that was not started. Clearing the flag first makes the refresh guards see a stopped
// runtime if one of the steps below asks for a refresh.
void VelmoraDelegate::stopRuntime() {
  runtimeStarted_ = false;
  stacks_.closeStack();
  for (const auto* timer : {&refreshTimer_, &qaExitTimer_}) {
    // A timer that was never scheduled is null; the exit timer exists only in a foreground test
    // run.
    if (*timer) (*timer)->invalidate();
  }
  badges_->stop();
  nativeState_->stop();
  artwork_->stop();
  // Tests the pointer, so that quitting does not create a controller just to close it.
  if (permissionSetup_) permissionSetup_->closePermissionSetup();
  // The windows that spacing moved go back before the bars go.
  presence_->stop();
  windowMemory_->stop();
  // The bars are hidden before the list is cleared below, while the surfaces are still at hand.
  for (const auto& surface : surfaces_) surface->hideWindows();
  for (const auto& observer : observers_) {
    if (observer.centre == ObserverToken::Centre::workspace) {
      services_.workspace.removeObserver(observer.token);
    } else {
      services_.screens.removeObserver(observer.token);
    }
  }
  observers_.clear();
  surfaces_.clear();
  // With the signature and entries emptied, nothing of this run is left for a later start to
  // compare equal with.
  lastSignature_.clear();
  lastDisplayedEntries_.clear();
  statusMenu_->disableButton();
}

void VelmoraDelegate::handleReopen() {
  // A setup window that is already open comes to the front; in every other case a reopen opens the
  // status menu.
  if (permissionSetup_ && permissionSetup_->isSetupWindowVisible()) {
    permissionSetup_->presentSetupWindow();
    return;
  }
  statusMenu_->openMenuLater();
}

void VelmoraDelegate::handleWorkspaceNotification(const platform::WorkspaceNotification& notification) {
  // An open stack holds refreshes: it goes first, so that the forced refresh below is not lost.
  stacks_.closeStack();
  const bool wake = notification.name == platform::WorkspaceNotificationName::didWake ||
                    notification.name == platform::WorkspaceNotificationName::screensDidWake;
  if (wake) {
    // What the Dock looked like before the sleep is stale: the rebuilt bars start without it.
    artwork_->forget();
    nativeState_->readWindows();
    artwork_->refresh();
  }
  refreshSurfaces(true);
  if (notification.name != platform::WorkspaceNotificationName::didLaunchApplication) return;
  if (!notification.application || !notification.application->bundleIdentifier) return;
  // Comes after the refresh, so that a newly launched app already has its tile. The copy keeps the
  // loop valid if a bounce should lead to a rebuild.
  for (const auto& surface : std::vector(surfaces_)) {
    surface->bounceTiles(*notification.application->bundleIdentifier);
  }
}

void VelmoraDelegate::quitApplication() {
  services_.application.terminate();
}

void VelmoraDelegate::finishSmokeTest(const std::string& path) {
  // A failed write shows only in the exit status; the application ends either way.
  if (!diagnostics_.writeOnce(path)) exitStatus_ = 1;
  services_.application.terminate();
}

// Sync refresh.

std::string VelmoraDelegate::displayIdentifier(const platform::Screen& screen) {
  return screenDisplayIdentifier(screen, services_.screens);
}

std::vector<DisplayChoice> VelmoraDelegate::displayChoices(const std::vector<platform::Screen>& screens) {
  std::vector<DisplayChoice> choices;
  for (std::size_t index = 0; index < screens.size(); ++index) {
    // The last value marks the first screen of the platform's list and is true for index 0 alone.
    choices.push_back(
        {displayIdentifier(screens[index]), screens[index].localizedName, screens[index].frame, index == 0});
  }
  return choices;
}

std::vector<platform::Screen> VelmoraDelegate::targetScreens() {
  // Read once: the indexes returned below count in this same list, so a change of screens in
  // between cannot put them out of range.
  const std::vector<platform::Screen> screens = services_.screens.screens();
  std::vector<platform::Screen> targets;
  for (std::size_t index : targetScreenIndexes(displayChoices(screens), preview_,
                                               settings_.stringForKey(SettingKey::targetDisplay))) {
    targets.push_back(screens[index]);
  }
  return targets;
}

DockEdge VelmoraDelegate::effectiveEdge() {
  // The namespace is needed, because inside the class the plain name finds this method, which
  // takes no arguments.
  return velmora::effectiveEdge(settings_.stringForKey(SettingKey::edgeOverride), preferences_.orientation);
}

std::vector<platform::RunningApplication> VelmoraDelegate::regularApps() {
  return regularRunningApplications(services_.workspace.runningApplications(), ownBundleIdentifier());
}

// Reads the Dock's preferences, merges them with the running apps and the native windows and
// items, and compares the result with the last refresh. The memo objects carry values from one
// call to the next, so an idle tick costs little. A changed signature, or force, leads to
// rebuildSurfaces.
void VelmoraDelegate::refreshSurfaces(bool force) {
  const RefreshGuards guards{.runtimeStarted = runtimeStarted_,
                             .barsHeld = hold_->holdsBarsStill(),
                             .pressedMouseButtons = application_.pressedMouseButtons()};
  // A skipped refresh is not queued, not even a forced one. A later tick makes up for it only if
  // the signature has changed by then.
  if (shouldSkipRefresh(guards)) return;

  const DockPreferences& read = DockReader::readDockPreferences(services_, dockReads_, readMemo_);
  // When the memo reports no change, the stored copy still equals what was read and need not be
  // assigned.
  if (readMemo_.resultChanged) preferences_ = read;
  const std::vector<platform::RunningApplication> running = regularApps();
  const CompositionReads reads{nativeState_->windows(), nativeState_->itemProvider().items(),
                               services_.files.currentEventID()};
  LiveDockSteps liveSteps;
  // Turns each native window into an entry and places these among the entries composed so far.
  liveSteps.placeMinimizedWindows = [this](const std::vector<DockEntry>& entries) {
    std::vector<DockEntry> windows;
    windows.reserve(nativeState_->windows().size());
    for (const auto& window : nativeState_->windows()) windows.push_back(windowEntry(window));
    return placeWindowEntries(windows, entries);
  };
  liveSteps.mergeLiveItems = [this](const std::vector<DockEntry>& entries) {
    return nativeState_->itemProvider().mergeNativeDockItems(entries, nativeState_->windows());
  };
  const std::vector<DockEntry>& composed =
      composeDisplayedEntries(preferences_, running, dockReads_.lastNativeAppURLs(), runningOrder_,
                              services_.files, liveSteps, reads, composeMemo_);
  // Comparing costs less than copying sixty equal entries again.
  if (composed != lastDisplayedEntries_) lastDisplayedEntries_ = composed;

  std::optional<std::string> frontmost;
  // Stays empty when no app is in front or the one in front has no bundle identifier.
  if (auto app = services_.workspace.frontmostApplication()) frontmost = app->bundleIdentifier;
  const std::vector<platform::Screen> screens = targetScreens();

  // Filled in over the last refresh's parts, whose storage the equal values of an unchanged refresh reuse.
  RefreshSignatureParts& parts = signatureParts_;
  parts.preferencesSignature = preferences_.signature;
  parts.entries = lastDisplayedEntries_;
  // The parts live on between refreshes, so the lists that are filled by appending must be emptied
  // first, or they would grow with every tick.
  parts.runningBundleIDs.clear();
  for (const auto& app : running) {
    if (app.bundleIdentifier) parts.runningBundleIDs.push_back(*app.bundleIdentifier);
  }
  parts.frontmostBundleID = frontmost;
  parts.edge = effectiveEdge();
  parts.autoHide = settings_.boolForKey(SettingKey::autoHideVelmora);
  parts.targetDisplay = settings_.stringForKey(SettingKey::targetDisplay);
  parts.targetDisplays.clear();
  for (const auto& screen : screens) {
    // The visible frame counts too: if the area left free on a screen changes while its size does
    // not, the bars are still rebuilt.
    parts.targetDisplays.push_back({displayIdentifier(screen), screen.frame, screen.visibleFrame});
  }
  const std::string& signature = refreshSignature(parts, signatureMemo_);

  if (force || signature != lastSignature_) {
    // Stored before the rebuild, so that an unforced refresh set off by the rebuild itself
    // compares equal and does not start another.
    lastSignature_ = signature;
    rebuildSurfaces(screens, parts);
  }

  // These two steps follow every refresh that was not skipped, with or without new bars. The
  // button is told whether there is any screen to show a bar on.
  diagnostics_.writeRequested();
  statusMenu_->updateButton(!screens.empty());
}

void VelmoraDelegate::rebuildSurfaces(const std::vector<platform::Screen>& screens,
                                      const RefreshSignatureParts& read) {
  // The old windows close before new ones are made, so two generations of bars do not stand on the
  // screen together.
  for (const auto& surface : surfaces_) surface->closeWindows();

  SurfaceConfiguration configuration;
  configuration.entries = lastDisplayedEntries_;
  configuration.preferences = preferences_;
  // Edge, auto-hide and the app lists come from the parts that made the signature, not from a
  // second read, so the bars match the signature stored for them.
  configuration.edge = read.edge;
  configuration.autoHide = read.autoHide;
  configuration.runningBundleIDs = {read.runningBundleIDs.begin(), read.runningBundleIDs.end()};
  configuration.frontmostBundleID = read.frontmostBundleID;
  configuration.actions = tileActions_->barActions();
  configuration.hold = hold_;

  std::vector<std::shared_ptr<VelmoraSurface>> built;
  // One bar for each target screen, all from the same configuration. Without a target screen the
  // list ends up empty.
  for (const auto& screen : screens) {
    built.push_back(std::make_shared<VelmoraSurface>(application_, screen, configuration));
  }
  // The list is replaced before the controllers are told, because they look at surfaces_ to find
  // the new bars.
  surfaces_ = std::move(built);
  badges_->barsRebuilt();
  artwork_->applyToBars(true);

  presence_->barsRebuilt();
  if (surfacesRebuilt_) surfacesRebuilt_();
}

// Reader results.

void VelmoraDelegate::nativeItemsChanged(bool changed) {
  // Unforced, since the entries are part of the signature: a change in the items that alters no
  // displayed entry rebuilds nothing.
  if (changed) refreshSurfaces(false);
}

// Activation.

void VelmoraDelegate::activateEntry(const DockEntry& entry, bool honoringModifiers) {
  activation_->activateEntry(entry, honoringModifiers);
}

// Folder stacks.

std::optional<std::size_t> VelmoraDelegate::stackAnchorSurfaceIndex(const DockEntry& entry) {
  std::vector<StackAnchorCandidate> candidates;
  // One candidate per bar, in the order of the list, so the index that comes back can be used on
  // surfaces_ directly. A bar without the tile stays in as a candidate marked false, which keeps
  // the two lists parallel.
  for (const auto& surface : surfaces_) {
    candidates.push_back({surface->panel().frame(), surface->tileForEntryID(entry.id) != nullptr});
  }
  return stackAnchorSurface(candidates, application_.mouseLocation());
}

void VelmoraDelegate::toggleStack(const DockEntry& entry) {
  // Closes whichever stack is open, even one of another folder; that folder's stack then needs a
  // second click.
  if (stacks_.isVisible()) {
    stacks_.closeStack();
    return;
  }
  auto index = stackAnchorSurfaceIndex(entry);
  if (!index) return;
  const auto& surface = surfaces_[*index];
  if (DockTileView* tile = surface->tileForEntryID(entry.id))
    stacks_.showStack(entry, *tile, surface->edge());
}

void VelmoraDelegate::showStackAtTile(const DockEntry& entry, kit::View& tile) {
  // The same entry can have a tile in several bars, so the bar is found by comparing tile
  // addresses. If none owns this tile, for instance after a rebuild, the edge in force for all
  // bars is used.
  DockEdge edge = effectiveEdge();
  for (const auto& surface : surfaces_) {
    if (surface->tileForEntryID(entry.id) == &tile) edge = surface->edge();
  }
  stacks_.showStack(entry, tile, edge);
}

// Diagnostics.

// Each source reads its state when the file is written; they hold the delegate, which owns them.
void VelmoraDelegate::addDiagnosticsSources() {
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { addShellDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { presence_->addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { dockReads_.addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { badges_->addDiagnostics(keys); });
  diagnostics_.addSource(
      [this](DiagnosticsKeys& keys) { nativeState_->windowProvider().addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { artwork_->addDiagnostics(keys); });
  // Writing the diagnostics creates the setup controller when there is none yet.
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { permissionSetup().addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { windowMemory_->addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { tileActions_->addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { activation_->addDiagnostics(keys); });
}

void VelmoraDelegate::addShellDiagnostics(DiagnosticsKeys& keys) {
  std::vector<DiagnosticsScreen> screens;
  // Lists every connected screen, not just those that carry a bar.
  for (const auto& screen : services_.screens.screens()) {
    screens.push_back({screen.localizedName, screen.frame, displayIdentifier(screen)});
  }
  addSystemDiagnostics(keys, services_.mainBundle.objectForInfoDictionaryKey("CFBundleShortVersionString"),
                       screens, services_.accessibility.isProcessTrusted(), regularApps());
  // Reports both the entries read from the Dock and the ones shown, which differ by what running
  // apps, windows and live items add.
  addEntryDiagnostics(keys, preferences_.entries, preferences_.iconSize, lastDisplayedEntries_);
  std::vector<DiagnosticsSurface> surfaces;
  for (const auto& surface : surfaces_) {
    surfaces.push_back({surface->panel().frame(), surface->panel().isVisible(), surface->screenID(),
                        std::string(dockEdgeName(surface->edge())), surface->nativeDockPresent});
  }
  addSurfaceDiagnostics(keys, surfaces);
  addSettingDiagnostics(keys, settings_.boolForKey(SettingKey::manuallyHidden),
                        settings_.boolForKey(SettingKey::autoHideVelmora),
                        settings_.stringForKey(SettingKey::targetDisplay));
}

}  // namespace velmora
