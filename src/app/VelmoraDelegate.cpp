#include "app/VelmoraDelegate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/DisplayedEntries.h"
#include "app/DockPresenceScan.h"
#include "app/LaunchRules.h"
#include "app/RefreshRules.h"
#include "app/SpacingRules.h"
#include "base/LocalFile.h"
#include "live/DockPreferenceReader.h"
#include "model/DockFileManagement.h"
#include "model/DockPinDragSession.h"
#include "model/DockPreferenceEditing.h"
#include "model/DockReader.h"
#include "ui/SurfaceVisibility.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

namespace {

constexpr const char* kStatusSymbol = "rectangle.bottomthird.inset.filled";
constexpr const char* kStatusToolTip = "Velmora — synchronized with your Dock";
constexpr const char* kDockSizeNotSaved = "The Dock size is managed or could not be saved.";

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

// Halves away from zero, as the icon-size handle's size is stored.
std::int64_t roundedIconSize(double size) {
  return static_cast<std::int64_t>(std::round(size));
}

}  // namespace

std::shared_ptr<VelmoraDelegate> VelmoraDelegate::make(kit::Application& application,
                                                       platform::Services& services, Arguments arguments,
                                                       std::function<void()> surfacesRebuilt) {
  auto delegate = std::make_shared<VelmoraDelegate>(PassKey{}, application, services, std::move(arguments),
                                                    std::move(surfacesRebuilt));
  delegate->connectActivation();
  return delegate;
}

// The member initializers run in the declared order: the Dock's preferences are read before the badge
// reader exists, and the settings store and the preview flag come last.
VelmoraDelegate::VelmoraDelegate(PassKey, kit::Application& application, platform::Services& services,
                                 Arguments arguments, std::function<void()> surfacesRebuilt)
    : services_(services),
      application_(application),
      arguments_(std::move(arguments)),
      surfacesRebuilt_(std::move(surfacesRebuilt)),
      preferences_(DockReader::readDockPreferences(services)),
      badgeReader_(services),
      nativeMenus_(services),
      nativeWindows_(services),
      nativeItems_(services),
      pinEditor_(services),
      workspaceVisibility_(services),
      stacks_(application, [this] { return pinEditor_.readPreferences(); }),
      artworkReader_(services),
      windowSpace_(services),
      settings_(services.userDefaults),
      preview_(hasFlag(arguments_, "--preview")) {
  addDiagnosticsSources();
}

VelmoraDelegate::~VelmoraDelegate() = default;

// The activation executor's hooks hold the delegate weakly, so they are handed out once the delegate
// is shared.
void VelmoraDelegate::connectActivation() {
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  EntryActivation::Hooks hooks;
  hooks.modifierFlags = [weak]() -> platform::ModifierFlags {
    auto self = weak.lock();
    return self ? self->application_.modifierFlags() : 0;
  };
  hooks.activateThroughNativeDock = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock()) self->badgeReader_.activateThroughNativeDock(entry, std::move(done));
  };
  hooks.activateNativeWindow = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock()) self->nativeWindows_.activateNativeWindow(entry, std::move(done));
  };
  hooks.activateNativeItem = [weak](const DockEntry& entry, EntryActivation::PressCompletion done) {
    if (auto self = weak.lock()) self->nativeItems_.activateNativeItem(entry, std::move(done));
  };
  hooks.hasStackAnchor = [weak](const DockEntry& entry) {
    auto self = weak.lock();
    return self && self->stackAnchorSurfaceIndex(entry).has_value();
  };
  hooks.toggleStack = [weak](const DockEntry& entry) {
    if (auto self = weak.lock()) self->toggleStack(entry);
  };
  hooks.windowRestoreReported = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->runtimeStarted_) self->refreshNativeWindows();
    self->writeDiagnosticsIfRequested();
  };
  activation_ = std::make_unique<EntryActivation>(services_, std::move(hooks));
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
  return false;
}

void VelmoraDelegate::menuNeedsUpdate(kit::Menu& menu) {
  if (status_ && status_->menu().get() == &menu) rebuildStatusMenu();
}

void VelmoraDelegate::menuWillOpen(kit::Menu& /*menu*/) {
  ++menuDepth_;
}

void VelmoraDelegate::menuDidClose(kit::Menu& /*menu*/) {
  menuDepth_ = std::max(0, menuDepth_ - 1);
}

std::optional<std::string> VelmoraDelegate::ownBundleIdentifier() {
  return services_.mainBundle.bundleIdentifier();
}

void VelmoraDelegate::finishLaunching() {
  const std::string identifier = ownBundleIdentifier().value_or(kFallbackBundleIdentifier);
  if (!preview_ && anotherCopyRuns(services_.workspace.runningApplications(), identifier,
                                   services_.process.processIdentifier())) {
    services_.application.terminate();
    return;
  }

  services_.application.setActivationPolicy(isQAForeground(arguments_, ownBundleIdentifier().value_or(""))
                                                ? platform::ActivationPolicy::regular
                                                : platform::ActivationPolicy::accessory);
  settings_.registerDefaults(registeredSettingDefaults(services_.process.operatingSystemVersion()));

  status_ = kit::StatusBar(services_).statusItem(kit::StatusBar::kSquareLength);
  if (kit::StatusBarButton* button = status_->button()) {
    button->setImage(kStatusSymbol, "Velmora");
    button->setToolTip(kStatusToolTip);
  }
  auto menu = std::make_shared<kit::Menu>();
  menu->setDelegate(weak_from_this());
  status_->setMenu(std::move(menu));

  startRuntime();
}

// Runtime.

std::shared_ptr<platform::Timer> VelmoraDelegate::scheduleTimer(double interval, double tolerance,
                                                                platform::RunLoopMode mode,
                                                                void (VelmoraDelegate::*tick)()) {
  auto timer = services_.dispatch.scheduleTimer(interval, true, mode, [weak = weak_from_this(), tick] {
    if (auto self = weak.lock()) (self.get()->*tick)();
  });
  timer->setTolerance(tolerance);
  return timer;
}

void VelmoraDelegate::startRuntime() {
  if (runtimeStarted_) return;
  runtimeStarted_ = true;
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  stacks_.visibilityChanged = [weak](bool visible) {
    if (auto self = weak.lock()) self->stackVisibilityChanged(visible);
  };

  for (const char* name : kRefreshingWorkspaceEvents) {
    auto token = services_.workspace.addObserver(name, [weak](const platform::WorkspaceNotification& note) {
      if (auto self = weak.lock()) self->handleWorkspaceNotification(note);
    });
    observers_.push_back({ObserverToken::Centre::workspace, token});
  }
  auto appearance = services_.workspace.addObserver(
      platform::WorkspaceNotificationName::accessibilityDisplayOptionsDidChange,
      [weak](const platform::WorkspaceNotification&) {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& surface : std::vector(self->surfaces_)) surface->appearanceDidChange();
      });
  observers_.push_back({ObserverToken::Centre::workspace, appearance});
  auto screens = services_.screens.addScreenParametersObserver([weak] {
    if (auto self = weak.lock()) self->refreshSurfaces(true);
  });
  observers_.push_back({ObserverToken::Centre::screens, screens});

  timer_ = scheduleTimer(kRefreshInterval, kRefreshTolerance, platform::RunLoopMode::defaultMode,
                         &VelmoraDelegate::refreshTick);
  hoverTimer_ = scheduleTimer(kHoverInterval, kHoverTolerance, platform::RunLoopMode::defaultMode,
                              &VelmoraDelegate::hoverTick);

  refreshSurfaces(true);

  badgeTimer_ = scheduleTimer(kBadgeInterval, kBadgeTolerance, platform::RunLoopMode::common,
                              &VelmoraDelegate::badgeTick);
  badgeTick();

  nativeWindowTimer_ = scheduleTimer(kNativeStateInterval, kNativeStateTolerance,
                                     platform::RunLoopMode::common, &VelmoraDelegate::nativeStateTick);
  // Only the windows are read at once; the live items come with the first tick.
  if (runtimeStarted_) refreshNativeWindows();

  artworkTimer_ = scheduleTimer(kArtworkInterval, kArtworkTolerance, platform::RunLoopMode::common,
                                &VelmoraDelegate::refreshNativeArtwork);
  refreshNativeArtwork();

  if (windowMemoryMayRun(windowMemoryConditions())) {
    windowMemory().setWindowMemoryEnabled(windowMemoryRuleHolds());
    const bool testBuild = isTestBuild(ownBundleIdentifier().value_or(""));
    placementTimer_ = services_.dispatch.scheduleTimer(kPlacementInterval, true,
                                                       platform::RunLoopMode::common, [weak, testBuild] {
                                                         if (auto self = weak.lock())
                                                           self->placementTick(testBuild);
                                                       });
    placementTimer_->setTolerance(kPlacementTolerance);
  } else {
    windowMemory().setWindowMemoryEnabled(false);
  }

  startPermissionSetup();

  if (isQAForeground(arguments_, ownBundleIdentifier().value_or(""))) {
    services_.application.activate(true);
    qaExitTimer_ =
        services_.dispatch.scheduleTimer(qaSessionSeconds(arguments_), false, platform::RunLoopMode::common,
                                         [&application = services_.application] { application.terminate(); });
  }

  if (auto values = flagValues(arguments_, "--smoke-test", 1)) {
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
  refreshSurfaces(false);
}

void VelmoraDelegate::hoverTick() {
  updatePresenceAndSpacing();
}

void VelmoraDelegate::badgeTick() {
  if (!runtimeStarted_ || lastDisplayedEntries_.empty()) return;
  badgeReader_.refreshBadges(lastDisplayedEntries_, [weak = weak_from_this()](DockBadgeSnapshot snapshot) {
    if (auto self = weak.lock()) self->applyBadgeSnapshot(std::move(snapshot));
  });
}

void VelmoraDelegate::nativeStateTick() {
  if (runtimeStarted_) refreshNativeWindows();
  nativeItems_.refreshNativeItems([weak = weak_from_this()](bool changed) {
    if (auto self = weak.lock()) self->nativeItemsChanged(changed);
  });
  scanFullScreenWindows();
}

void VelmoraDelegate::refreshNativeWindows() {
  nativeWindows_.refreshNativeWindows([weak = weak_from_this()](NativeDockWindowSnapshot snapshot) {
    if (auto self = weak.lock()) self->applyNativeWindowSnapshot(std::move(snapshot));
  });
}

AppWindowMemory& VelmoraDelegate::windowMemory() {
  if (!windowMemory_) windowMemory_ = std::make_unique<AppWindowMemory>(services_, settings_);
  return *windowMemory_;
}

WindowMemoryConditions VelmoraDelegate::windowMemoryConditions() {
  return {.preview = preview_,
          .testBuild = isTestBuild(ownBundleIdentifier().value_or("")),
          .qaWindowMemory = hasFlag(arguments_, "--qa-window-memory"),
          .rememberAppWindows = settings_.boolForKey(SettingKey::rememberAppWindows),
          .setupPreviouslyCompleted =
              isSetupPreviouslyCompleted(settings_.integerForKey(SettingKey::permissionSetupRevision)),
          .permissionsReady = permissionSetup().state() == DockPermissionState::ready};
}

bool VelmoraDelegate::windowMemoryRuleHolds() {
  return windowMemoryAllowed(windowMemoryConditions());
}

void VelmoraDelegate::placementTick(bool testBuild) {
  AppWindowMemory& memory = windowMemory();
  memory.setWindowMemoryEnabled(windowMemoryRuleHolds());
  const auto targets = [&] {
    auto running = AppWindowMemory::runningAppTargets(services_.workspace, ownBundleIdentifier());
    if (testBuild) {
      std::erase_if(running, [](const PlacementAppTarget& target) {
        return target.bundleID != kPlacementFixtureBundleIdentifier;
      });
    }
    return running;
  };
  const auto displays = [&] {
    return AppWindowMemory::placementDisplays(
        services_.screens, [this](const platform::Screen& screen) { return displayIdentifier(screen); });
  };
  memory.refreshPlacements(targets, displays, application_.pressedMouseButtons() != 0);
}

// Native artwork.

bool VelmoraDelegate::artworkRelayoutAllowed() const {
  return menuDepth_ == 0 && !pinEditor_.busy();
}

void VelmoraDelegate::updateNativeArtworkOnSurfaces(bool allowRelayout) {
  const std::vector<NativeDockWindow>& windows = nativeWindowSnapshot_.windows;
  const std::vector<NativeDockItem>& items = nativeItems_.items();
  if (artworkInputsNumber_ == 0 || artworkInputs_.artwork != nativeArtwork_ ||
      artworkInputs_.windows != windows || artworkInputs_.items != items) {
    artworkInputs_ = {nativeArtwork_, windows, items};
    ++artworkInputsNumber_;
  }
  for (const auto& surface : std::vector(surfaces_)) {
    surface->updateNativeArtwork(nativeArtwork_, windows, items, allowRelayout, artworkInputsNumber_);
  }
}

void VelmoraDelegate::refreshNativeArtwork() {
  if (!runtimeStarted_ || DockPinDragSession::isPinDragActive || pinEditor_.busy()) return;
  if (settings_.boolForKey(SettingKey::nativeArtwork)) {
    artworkReader_.readNativeArtwork(
        std::string(dockEdgeName(preferences_.orientation)),
        [weak = weak_from_this()](std::optional<NativeDockArtwork> artwork, std::string status) {
          if (auto self = weak.lock()) self->applyNativeArtworkResult(std::move(artwork), std::move(status));
        });
    return;
  }
  nativeArtwork_.reset();
  nativeArtworkStatus_ = NativeArtworkStatus::disabled;
  updateNativeArtworkOnSurfaces(artworkRelayoutAllowed());
  permissionSetup().updateArtworkStatus(nativeArtworkStatus_);
}

void VelmoraDelegate::applyNativeArtworkResult(std::optional<NativeDockArtwork> artwork, std::string status) {
  nativeArtwork_ = std::move(artwork);
  nativeArtworkStatus_ = std::move(status);
  updateNativeArtworkOnSurfaces(artworkRelayoutAllowed());
  permissionSetup().updateArtworkStatus(nativeArtworkStatus_);
  writeDiagnosticsIfRequested();
}

void VelmoraDelegate::nativeArtworkSettingChanged() {
  artworkReader_.invalidateArtworkReads();
  refreshNativeArtwork();
}

PermissionSetupController& VelmoraDelegate::permissionSetup() {
  if (!permissionSetup_)
    permissionSetup_ = PermissionSetupController::make(application_, services_, settings_);
  return *permissionSetup_;
}

// The window comes forward by itself in a normal run; with --preview, and in test builds unless
// --qa-permission-setup asks for it, it opens only on request.
void VelmoraDelegate::startPermissionSetup() {
  permissionSetup().setStateDidChange([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->permissionStateChanged();
  });
  if (hasFlag(arguments_, "--smoke-test")) return;
  const bool testBuild = isTestBuild(ownBundleIdentifier().value_or(""));
  const bool present = testBuild ? hasFlag(arguments_, "--qa-permission-setup") : !preview_;
  permissionSetup().startPermissionMonitoring(present);
}

void VelmoraDelegate::permissionStateChanged() {
  badgeTick();
  writeDiagnosticsIfRequested();
}

void VelmoraDelegate::scanFullScreenWindows() {
  workspaceVisibility_.scanFullScreenWindows([weak = weak_from_this()](std::vector<Rect> frames) {
    if (auto self = weak.lock()) self->applyWorkspaceVisibility(frames);
  });
}

void VelmoraDelegate::stopRuntime() {
  runtimeStarted_ = false;
  stacks_.closeStack();
  stacks_.visibilityChanged = nullptr;
  for (const auto* timer :
       {&timer_, &hoverTimer_, &badgeTimer_, &nativeWindowTimer_, &artworkTimer_, &qaExitTimer_}) {
    if (*timer) (*timer)->invalidate();
  }
  // A capture under way arrives as "access-unavailable"; the bars go, and so does their artwork.
  artworkReader_.invalidateArtworkReads();
  nativeArtwork_.reset();
  if (permissionSetup_) permissionSetup_->closePermissionSetup();
  // The windows that spacing moved go back before the bars go.
  windowSpace_.resetWindowSpace();
  if (placementTimer_) placementTimer_->invalidate();
  windowMemory().disableWindowMemory();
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
  lastSignature_.clear();
  lastDisplayedEntries_.clear();
  if (status_) {
    if (kit::StatusBarButton* button = status_->button()) button->setAppearsDisabled(true);
  }
}

void VelmoraDelegate::handleReopen() {
  if (permissionSetup_ && permissionSetup_->isSetupWindowVisible()) {
    permissionSetup_->presentSetupWindow();
    return;
  }
  services_.dispatch.mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->status_) return;
    if (kit::StatusBarButton* button = self->status_->button()) button->performClick();
  });
}

void VelmoraDelegate::handleWorkspaceNotification(const platform::WorkspaceNotification& notification) {
  // An open stack holds refreshes: it goes first, so that the forced refresh below is not lost.
  stacks_.closeStack();
  const bool wake = notification.name == platform::WorkspaceNotificationName::didWake ||
                    notification.name == platform::WorkspaceNotificationName::screensDidWake;
  if (wake) {
    // What the Dock looked like before the sleep is stale: the rebuilt bars start without it.
    artworkReader_.invalidateArtworkReads();
    nativeArtwork_.reset();
    if (runtimeStarted_) refreshNativeWindows();
    refreshNativeArtwork();
  }
  refreshSurfaces(true);
  if (notification.name != platform::WorkspaceNotificationName::didLaunchApplication) return;
  if (!notification.application || !notification.application->bundleIdentifier) return;
  for (const auto& surface : std::vector(surfaces_)) {
    surface->bounceTiles(*notification.application->bundleIdentifier);
  }
}

void VelmoraDelegate::quitApplication() {
  services_.application.terminate();
}

void VelmoraDelegate::finishSmokeTest(const std::string& path) {
  if (auto problem = writeDiagnostics(path)) {
    if (reportProblem_) reportProblem_(*problem);
    exitStatus_ = 1;
  }
  services_.application.terminate();
}

// Sync refresh.

std::string VelmoraDelegate::displayIdentifier(const platform::Screen& screen) {
  return screenDisplayIdentifier(screen, services_.screens);
}

std::vector<DisplayChoice> VelmoraDelegate::displayChoices(const std::vector<platform::Screen>& screens) {
  std::vector<DisplayChoice> choices;
  for (std::size_t index = 0; index < screens.size(); ++index) {
    choices.push_back(
        {displayIdentifier(screens[index]), screens[index].localizedName, screens[index].frame, index == 0});
  }
  return choices;
}

std::vector<platform::Screen> VelmoraDelegate::targetScreens() {
  const std::vector<platform::Screen> screens = services_.screens.screens();
  std::vector<platform::Screen> targets;
  for (std::size_t index : targetScreenIndexes(displayChoices(screens), preview_,
                                               settings_.stringForKey(SettingKey::targetDisplay))) {
    targets.push_back(screens[index]);
  }
  return targets;
}

DockEdge VelmoraDelegate::effectiveEdge() {
  return velmora::effectiveEdge(settings_.stringForKey(SettingKey::edgeOverride), preferences_.orientation);
}

std::vector<platform::RunningApplication> VelmoraDelegate::regularApps() {
  return regularRunningApplications(services_.workspace.runningApplications(), ownBundleIdentifier());
}

void VelmoraDelegate::refreshSurfaces(bool force) {
  const RefreshGuards guards{.runtimeStarted = runtimeStarted_,
                             .menuDepth = menuDepth_,
                             .pressedMouseButtons = application_.pressedMouseButtons(),
                             .pinDragActive = DockPinDragSession::isPinDragActive,
                             .pinEditorBusy = pinEditor_.busy()};
  if (shouldSkipRefresh(guards)) return;

  const DockPreferences& read = DockReader::readDockPreferences(services_, readMemo_);
  if (readMemo_.resultChanged) preferences_ = read;
  const std::vector<platform::RunningApplication> running = regularApps();
  const CompositionReads reads{nativeWindowSnapshot_.windows, nativeItems_.items(),
                               services_.files.currentEventID()};
  LiveDockSteps liveSteps;
  liveSteps.placeMinimizedWindows = [this](const std::vector<DockEntry>& entries) {
    std::vector<DockEntry> windows;
    windows.reserve(nativeWindowSnapshot_.windows.size());
    for (const auto& window : nativeWindowSnapshot_.windows) windows.push_back(windowEntry(window));
    return placeWindowEntries(windows, entries);
  };
  liveSteps.mergeLiveItems = [this](const std::vector<DockEntry>& entries) {
    return nativeItems_.mergeNativeDockItems(entries, nativeWindowSnapshot_.windows);
  };
  const std::vector<DockEntry>& composed =
      composeDisplayedEntries(preferences_, running, DockReader::lastNativeAppURLs(), runningOrder_,
                              services_.files, liveSteps, reads, composeMemo_);
  // Comparing costs less than copying sixty equal entries again.
  if (composed != lastDisplayedEntries_) lastDisplayedEntries_ = composed;

  std::optional<std::string> frontmost;
  if (auto app = services_.workspace.frontmostApplication()) frontmost = app->bundleIdentifier;
  const std::vector<platform::Screen> screens = targetScreens();

  // Filled in over the last refresh's parts, whose storage the equal values of an unchanged refresh reuse.
  RefreshSignatureParts& parts = signatureParts_;
  parts.preferencesSignature = preferences_.signature;
  parts.entries = lastDisplayedEntries_;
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
    parts.targetDisplays.push_back({displayIdentifier(screen), screen.frame, screen.visibleFrame});
  }
  const std::string& signature = refreshSignature(parts, signatureMemo_);

  if (force || signature != lastSignature_) {
    lastSignature_ = signature;
    rebuildSurfaces(screens, parts);
  }

  writeDiagnosticsIfRequested();
  updateStatusButton(!screens.empty());
}

// Each action holds the delegate weakly.
BarActions VelmoraDelegate::barActions() {
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  BarActions actions;
  actions.openAction = [weak](const DockEntry& entry) {
    if (auto self = weak.lock()) self->activateEntry(entry, true);
  };
  actions.menuAction = [weak](const DockEntry& entry, const kit::Event* event, kit::View& tile) {
    if (auto self = weak.lock()) self->showEntryMenu(entry, event, tile);
  };
  actions.dropAction = [weak](const DockEntry& entry, const std::vector<Url>& urls) {
    auto self = weak.lock();
    return self && self->handleFileDrop(urls, entry);
  };
  // A drag held over a folder opens its stack; over an app, the app opens as a plain click would.
  actions.springAction = [weak](const DockEntry& entry, kit::View& tile) {
    auto self = weak.lock();
    if (!self) return;
    if (entry.kind == DockEntryKind::folder) self->showStackAtTile(entry, tile);
    if (entry.kind == DockEntryKind::app) self->activateEntry(entry, false);
  };
  // The transfer starts also when the delegate has gone meanwhile; then its end is not reported.
  actions.fileManagementAction = [weak, &services = services_](const DockEntry& entry,
                                                               const std::vector<Url>& urls,
                                                               platform::DragOperation operation) {
    return DockFileManagement::performFileDrop(
        urls, entry, operation,
        [weak](std::optional<Error> error) {
          if (auto self = weak.lock()) self->handleFileOperationResult(error);
        },
        services.files, services.workspace, services.dispatch);
  };
  actions.pinAction = [weak](const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                             const std::optional<std::string>& destinationID, DockPinSection section) {
    if (auto self = weak.lock()) self->pinAction(draggedID, url, destinationID, section);
  };
  // The size is written even when the delegate has gone meanwhile.
  actions.resizeAction = [weak, &services = services_](double size) {
    // A size that is no number has no whole number to write.
    if (!std::isfinite(size)) return;
    const bool saved = saveDockSize(services, roundedIconSize(size));
    auto self = weak.lock();
    if (!self) return;
    if (saved) {
      self->refreshSurfaces(true);
    } else {
      showMessage(services, kDockSizeNotSaved);
    }
  };
  return actions;
}

bool VelmoraDelegate::saveDockSize(platform::Services& services, std::int64_t size) {
  return DockPreferenceEditing::writeDockPreference("tilesize", PlistValue(size), services.preferences,
                                                    services.notifications);
}

void VelmoraDelegate::rebuildSurfaces(const std::vector<platform::Screen>& screens,
                                      const RefreshSignatureParts& read) {
  for (const auto& surface : surfaces_) surface->closeWindows();

  SurfaceConfiguration configuration;
  configuration.entries = lastDisplayedEntries_;
  configuration.preferences = preferences_;
  configuration.edge = read.edge;
  configuration.autoHide = read.autoHide;
  configuration.runningBundleIDs = {read.runningBundleIDs.begin(), read.runningBundleIDs.end()};
  configuration.frontmostBundleID = read.frontmostBundleID;
  configuration.actions = barActions();

  std::vector<std::shared_ptr<VelmoraSurface>> built;
  for (const auto& screen : screens) {
    built.push_back(std::make_shared<VelmoraSurface>(application_, screen, configuration));
  }
  surfaces_ = std::move(built);
  for (const auto& surface : surfaces_) surface->applyBadges(badgeSnapshot_);
  updateNativeArtworkOnSurfaces(true);

  nextDockPresenceCheck_ = 0;
  updatePresenceAndSpacing();
  if (surfacesRebuilt_) surfacesRebuilt_();
}

// File drops.

// The Trash's picture, or a folder's, may have changed on the Dock: its artwork is read again.
void VelmoraDelegate::handleFileOperationResult(const std::optional<Error>& error) {
  if (error) showMessage(services_, error->description);
  refreshNativeArtwork();
}

// Pin moves.

void VelmoraDelegate::pinAction(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                                const std::optional<std::string>& destinationID, DockPinSection section) {
  lastPinEditStatus_ = "saving";
  std::weak_ptr<VelmoraDelegate> weak = weak_from_this();
  pinEditor_.movePin(draggedID, url, destinationID, section, [weak](std::optional<Error> error) {
    if (auto self = weak.lock()) self->handlePinMoveResult(error);
  });
}

void VelmoraDelegate::handlePinMoveResult(const std::optional<Error>& error) {
  if (error) {
    lastPinEditStatus_ = "unconfirmed";
    showMessage(services_, error->description);
  } else {
    lastPinEditStatus_ = "saved-and-dock-reloaded";
  }
  refreshSurfaces(true);
}

void VelmoraDelegate::updateStatusButton(bool hasTargetScreens) {
  if (!status_) return;
  kit::StatusBarButton* button = status_->button();
  if (!button) return;
  const StatusButtonState state =
      statusButtonState(settings_.boolForKey(SettingKey::manuallyHidden), hasTargetScreens, surfaces_.size());
  button->setAppearsDisabled(state.appearsDisabled);
  button->setToolTip(state.toolTip);
}

// Presence.

void VelmoraDelegate::updatePresenceAndSpacing() {
  if (!runtimeStarted_) return;
  const double now = services_.dispatch.now();
  const Point pointer = application_.mouseLocation();

  const bool pointerAtDockEdge = std::any_of(surfaces_.begin(), surfaces_.end(), [&](const auto& surface) {
    return DockLayout::isPointerAtEdge(preferences_.orientation, pointer, surface->screenFrame());
  });
  if (presenceScanDue(now, nextDockPresenceCheck_, pointerAtDockEdge)) scanForNativeDock(now);

  const bool keepVisible = menuDepth_ > 0;
  const bool hidden = settings_.boolForKey(SettingKey::manuallyHidden);
  for (const auto& surface : std::vector(surfaces_)) surface->updateVisibility(keepVisible, hidden);

  updateWindowSpacing(hidden);
}

void VelmoraDelegate::updateWindowSpacing(bool manuallyHidden) {
  windowSpace_.setWindowSpaceEnabled(settings_.boolForKey(SettingKey::reserveSpace) && !manuallyHidden);
  const std::vector<platform::Screen> screens = services_.screens.screens();
  const double top = screens.empty() ? 0 : screens.front().frame.maxY();
  std::vector<ReservedStrip> strips;
  strips.reserve(surfaces_.size());
  for (const auto& surface : surfaces_) {
    if (!surface->panel().isVisible() || surface->nativeDockPresent) continue;
    if (auto strip = reservedStrip(surface->screenID(), surface->edge(), surface->screenFrame(),
                                   surface->panel().frame(), surface->visibleBarScreenRect(), top))
      strips.push_back(std::move(*strip));
  }
  windowSpace_.setStrips(std::move(strips));
  if (menuDepth_ == 0) windowSpace_.tick();
}

void VelmoraDelegate::scanForNativeDock(double now) {
  const std::vector<platform::Screen> screens = services_.screens.screens();
  std::optional<std::vector<platform::WindowInfo>> windows;
  if (!screens.empty())
    windows = services_.windowList.copyWindowInfo(platform::WindowListOption::onScreenOnly);

  std::optional<std::string> dockDisplay;
  if (windows) {
    const DockWindowFrames frames = collectDockWindowFrames(*windows, screens.front().frame.maxY());
    std::vector<Rect> screenFrames;
    std::vector<Rect> visibleFrames;
    for (const auto& screen : screens) {
      screenFrames.push_back(screen.frame);
      visibleFrames.push_back(screen.visibleFrame);
    }
    if (auto index = DockLayout::nativeDockDisplayIndex(screenFrames, visibleFrames, frames.dockWindows,
                                                        frames.dockSizedWindows, preferences_.orientation,
                                                        preferences_.autoHide)) {
      dockDisplay = displayIdentifier(screens[*index]);
    }
  }
  for (const auto& surface : surfaces_) {
    surface->nativeDockPresent =
        yieldsToNativeDock(surface->screenID(), surface->edge(), dockDisplay, preferences_.orientation);
  }
  nextDockPresenceCheck_ = nextPresenceScan(now);
}

// Reader results.

void VelmoraDelegate::applyNativeWindowSnapshot(NativeDockWindowSnapshot snapshot) {
  if (snapshot == nativeWindowSnapshot_) return;
  nativeWindowSnapshot_ = std::move(snapshot);
  // The windows are entries of the bars.
  refreshSurfaces(true);
}

void VelmoraDelegate::nativeItemsChanged(bool changed) {
  if (changed) refreshSurfaces(false);
}

void VelmoraDelegate::applyBadgeSnapshot(DockBadgeSnapshot snapshot) {
  if (snapshot == badgeSnapshot_) return;
  badgeSnapshot_ = std::move(snapshot);
  for (const auto& surface : std::vector(surfaces_)) surface->applyBadges(badgeSnapshot_);
}

void VelmoraDelegate::applyWorkspaceVisibility(const std::vector<Rect>& frames) {
  const std::vector<platform::Screen> screens = services_.screens.screens();
  if (screens.empty()) return;
  const double top = screens.front().frame.maxY();
  for (const auto& surface : surfaces_)
    surface->fullScreenOnDisplay = fullScreenCovers(surface->screenFrame(), frames, top);
}

// Activation.

void VelmoraDelegate::activateEntry(const DockEntry& entry, bool honoringModifiers) {
  activation_->activateEntry(entry, honoringModifiers);
}

// Folder stacks.

std::optional<std::size_t> VelmoraDelegate::stackAnchorSurfaceIndex(const DockEntry& entry) {
  std::vector<StackAnchorCandidate> candidates;
  for (const auto& surface : surfaces_) {
    candidates.push_back({surface->panel().frame(), surface->tileForEntryID(entry.id) != nullptr});
  }
  return stackAnchorSurface(candidates, application_.mouseLocation());
}

void VelmoraDelegate::toggleStack(const DockEntry& entry) {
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
  DockEdge edge = effectiveEdge();
  for (const auto& surface : surfaces_) {
    if (surface->tileForEntryID(entry.id) == &tile) edge = surface->edge();
  }
  stacks_.showStack(entry, tile, edge);
}

void VelmoraDelegate::stackVisibilityChanged(bool visible) {
  menuDepth_ = visible ? menuDepth_ + 1 : std::max(0, menuDepth_ - 1);
}

// Diagnostics.

void VelmoraDelegate::writeDiagnosticsIfRequested() {
  auto path = diagnosticsFilePath(arguments_);
  if (!path) return;
  // The run goes on either way: the diagnostics must never disturb it.
  auto problem = writeDiagnostics(*path);
  if (problem && !diagnosticsFileFailing_ && reportProblem_) reportProblem_(*problem);
  diagnosticsFileFailing_ = problem.has_value();
}

std::optional<std::string> VelmoraDelegate::writeDiagnostics(const std::string& path) {
  auto reason = writeDiagnosticsFile(path, diagnostics_.build());
  if (!reason) return std::nullopt;
  return "cannot write the diagnostics file \"" + wholePath(path) + "\": " + *reason;
}

// Each source reads its state when the file is written; they hold the delegate, which owns them.
void VelmoraDelegate::addDiagnosticsSources() {
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { addShellDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { windowSpace_.addDiagnostics(keys); });
  diagnostics_.addSource(&DockReader::addDiagnostics);
  diagnostics_.addSource([this](DiagnosticsKeys& keys) {
    addBadgeDiagnostics(keys, badgeSnapshot_.status,
                        collectBadgeLabels(lastDisplayedEntries_,
                                           [this](const DockEntry& entry) -> std::optional<std::string> {
                                             DockBadgeValue value = badgeValueForEntry(
                                                 entry, badgeSnapshot_, services_.files, badgePaths_);
                                             if (!value.isText()) return std::nullopt;
                                             return value.string();
                                           }));
  });
  diagnostics_.addSource(
      [this](DiagnosticsKeys& keys) { addNativeWindowDiagnostics(keys, nativeWindowSnapshot_); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) {
    addNativeArtworkDiagnostics(
        keys, nativeArtworkStatus_,
        static_cast<int>(std::count_if(surfaces_.begin(), surfaces_.end(),
                                       [](const auto& surface) { return surface->usesNativeArtwork(); })));
  });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { permissionSetup().addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { windowMemory().addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { nativeMenus_.addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) { activation_->addDiagnostics(keys); });
  diagnostics_.addSource([this](DiagnosticsKeys& keys) {
    keys.set("lastFileDropStatus", lastFileDropStatus_);
    keys.set("lastPinEditStatus", lastPinEditStatus_);
  });
}

void VelmoraDelegate::addShellDiagnostics(DiagnosticsKeys& keys) {
  std::vector<DiagnosticsScreen> screens;
  for (const auto& screen : services_.screens.screens()) {
    screens.push_back({screen.localizedName, screen.frame, displayIdentifier(screen)});
  }
  addSystemDiagnostics(keys, services_.mainBundle.objectForInfoDictionaryKey("CFBundleShortVersionString"),
                       screens, services_.accessibility.isProcessTrusted(), regularApps());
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
