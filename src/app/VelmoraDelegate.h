#pragma once

// The application delegate of a normal run: launch and stop, the sync refresh that composes the
// entries and rebuilds the bars (one VelmoraSurface per target display), and the wiring of the
// controllers and services that own each feature (the status menu, the tile actions, the artwork, the
// badges, the presence tick, the native-state tick, window-position memory, the setup wizard, the
// diagnostics file, the interaction hold). Main thread only; no locks.
//
// Made with VelmoraDelegate::make (a shared object): every callback it hands to a timer, an observer,
// a reader or a bar holds it weakly and does nothing once it is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BadgeController.h"
#include "app/Diagnostics.h"
#include "app/DiagnosticsWriter.h"
#include "app/DisplayedEntries.h"
#include "app/EntryActivation.h"
#include "app/EntryPoint.h"
#include "app/LaunchRules.h"
#include "app/NativeArtworkController.h"
#include "app/NativeStatePoller.h"
#include "app/PermissionSetupController.h"
#include "app/PresenceMonitor.h"
#include "app/RefreshRules.h"
#include "app/StatusMenuController.h"
#include "app/TileActionHandler.h"
#include "app/WindowMemoryController.h"
#include "kit/Application.h"
#include "live/DockPreferenceReader.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "model/DockReader.h"
#include "platform/Application.h"
#include "platform/Services.h"
#include "ui/DockStackController.h"
#include "ui/InteractionHold.h"

namespace velmora {

class VelmoraSurface;

class VelmoraDelegate final : public platform::ApplicationDelegate,
                              public std::enable_shared_from_this<VelmoraDelegate> {
  struct PassKey {};

 public:
  // Timer intervals and tolerances of the main loop, in seconds.
  static constexpr double kRefreshInterval = 1.5;
  static constexpr double kRefreshTolerance = 0.3;
  // How long after the runtime starts a smoke test writes its diagnostics and quits.
  static constexpr double kSmokeTestDelay = 3.0;

  // Constructs the delegate: reads the Dock's preferences once, synchronously, and creates the
  // services. Nothing is shown, observed or scheduled yet. `surfacesRebuilt` (may be empty) runs after
  // every rebuild of the bars, once the new bars have been put on screen. `application` and `services`
  // must outlive the delegate.
  static std::shared_ptr<VelmoraDelegate> make(kit::Application& application, platform::Services& services,
                                               Arguments arguments,
                                               std::function<void()> surfacesRebuilt = {});
  VelmoraDelegate(PassKey, kit::Application& application, platform::Services& services, Arguments arguments,
                  std::function<void()> surfacesRebuilt);
  ~VelmoraDelegate() override;
  VelmoraDelegate(const VelmoraDelegate&) = delete;
  VelmoraDelegate& operator=(const VelmoraDelegate&) = delete;

  // platform::ApplicationDelegate.
  void applicationDidFinishLaunching() override;
  void applicationWillTerminate() override;
  // Runs handleReopen and answers false.
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

  // Launch: the single-copy rule, the activation policy, the registered defaults, the status item,
  // then startRuntime.
  void finishLaunching();
  // Observers, timers and the first forced refresh; nothing when already started.
  void startRuntime();
  // Timers invalidated, bars hidden and dropped, observers removed, status button greyed.
  void stopRuntime();
  // The user opened the running application again: the status menu opens on the next turn.
  void handleReopen();
  void handleWorkspaceNotification(const platform::WorkspaceNotification& notification);
  void quitApplication();
  // Writes the diagnostics file to `path`, then terminates; a file that cannot be written is reported
  // and makes the exit status 1.
  void finishSmokeTest(const std::string& path);
  // Where the run's problems that a person must hear of go, one line each without the program's
  // name; without one they are dropped.
  void setProblemReporter(std::function<void(const std::string& line)> report) {
    diagnostics_.setProblemReporter(std::move(report));
  }
  // The process's exit status once the application has terminated: 1 when a smoke test could not
  // write its diagnostics file, otherwise 0.
  int exitStatus() const { return exitStatus_; }

  // The sync refresh: re-reads the Dock, composes the entries and, when the signature changed or
  // `force` is set, rebuilds every bar.
  void refreshSurfaces(bool force);
  // A live-item read's result: a refresh (not forced) when the items changed.
  void nativeItemsChanged(bool changed);

  // A tile's activation (click, keyboard, accessibility press), routed by kind and modifier keys.
  void activateEntry(const DockEntry& entry, bool honoringModifiers);

  // What the diagnostics file would hold now.
  Json diagnostics() const { return diagnostics_.build(); }

  // The bars of the moment, one per target display.
  const std::vector<std::shared_ptr<VelmoraSurface>>& surfaces() const { return surfaces_; }
  // The artwork controller and the presence tick, which the benchmarks time on a running delegate.
  NativeArtworkController& artwork() { return *artwork_; }
  PresenceMonitor& presence() { return *presence_; }

 private:
  // The setup wizard, created on first use with the delegate's settings store.
  PermissionSetupController& permissionSetup();
  // The screens that get a bar, in the system's order.
  std::vector<platform::Screen> targetScreens();
  // The bars' edge: the edgeOverride setting, or the Dock's orientation for "match" or unset.
  DockEdge effectiveEdge();
  // An observer registration; tokens of the two centres are separate numbers.
  struct ObserverToken {
    enum class Centre { workspace, screens };
    Centre centre = Centre::workspace;
    std::uint64_t token = 0;
  };

  void connectActivation();
  // Every source of the diagnostics file, in the file's key order.
  void addDiagnosticsSources();
  // The shell's own keys.
  void addShellDiagnostics(DiagnosticsKeys& keys);
  void refreshTick();
  // What window-position memory's rule reads of the rest of the program.
  WindowMemoryController::Hooks windowMemoryHooks();
  // What the native-state reads ask of the rest of the program.
  NativeStatePoller::Hooks nativeStateHooks();
  // What the artwork asks of the rest of the program.
  NativeArtworkController::Hooks artworkHooks();
  // The wizard's state callback (badges read again, the diagnostics written) and its start, as
  // permissionSetupStart decides.
  void startPermissionSetup();
  // New bars on `screens` for what the refresh just read (its signature's parts).
  void rebuildSurfaces(const std::vector<platform::Screen>& screens, const RefreshSignatureParts& read);
  // What the tile actions ask of the rest of the program.
  TileActionHandler::Hooks tileActionHooks();
  // Folder stacks: the bar and tile that show the entry (the one under the pointer first), and the
  // toggle of a click on a folder tile.
  std::optional<std::size_t> stackAnchorSurfaceIndex(const DockEntry& entry);
  void toggleStack(const DockEntry& entry);
  void showStackAtTile(const DockEntry& entry, kit::View& tile);
  // The status menu's view of the rest of the program.
  StatusMenuController::Hooks statusMenuHooks();
  std::vector<DisplayChoice> displayChoices(const std::vector<platform::Screen>& screens);
  std::string displayIdentifier(const platform::Screen& screen);
  std::vector<platform::RunningApplication> regularApps();
  std::optional<std::string> ownBundleIdentifier();

  platform::Services& services_;
  kit::Application& application_;
  const Arguments arguments_;
  const std::function<void()> surfacesRebuilt_;

  // Each controller and service (the status menu, the tile actions with the Dock's menus and pin
  // editing, the artwork, the badges, the presence tick with window spacing, the native-state tick
  // with its readers, window-position memory, the setup wizard, stacks) is a class of its own that
  // owns its timer, its state, its status word and its diagnostics keys; the delegate holds one,
  // wires it, starts and stops it.
  DockReader::DockReadState dockReads_;  // what each read of the Dock's preferences leaves for the next
  DockPreferences preferences_;
  DockReader::DockReadMemo readMemo_;  // the refresh's reads reuse an unchanged parse
  std::vector<std::shared_ptr<VelmoraSurface>> surfaces_;
  std::shared_ptr<platform::Timer> refreshTimer_;
  std::shared_ptr<platform::Timer> qaExitTimer_;
  std::shared_ptr<BadgeController> badges_;
  // The one folder stack; an open stack holds the bars as an open menu does.
  DockStackController stacks_;
  // What holds the bars still; every bar shares it.
  const std::shared_ptr<InteractionHold> hold_;
  std::shared_ptr<NativeArtworkController> artwork_;
  std::shared_ptr<PresenceMonitor> presence_;
  std::shared_ptr<NativeStatePoller> nativeState_;
  bool runtimeStarted_ = false;
  std::vector<DockEntry> lastDisplayedEntries_;
  DisplayedEntriesMemo composeMemo_;  // an unchanged refresh reuses the last composition
  // lastActivationRoute and lastActivationTarget live in the activation executor.
  std::unique_ptr<EntryActivation> activation_;
  std::vector<ObserverToken> observers_;
  std::string lastSignature_;
  RefreshSignatureParts signatureParts_;  // the last refresh's, filled in again by the next
  RefreshSignatureMemo signatureMemo_;    // an unchanged refresh does not write its signature again
  std::vector<std::string> runningOrder_;
  std::shared_ptr<PermissionSetupController> permissionSetup_;
  std::shared_ptr<WindowMemoryController> windowMemory_;
  platform::UserDefaults& settings_;
  bool preview_ = false;
  std::shared_ptr<StatusMenuController> statusMenu_;
  std::shared_ptr<TileActionHandler> tileActions_;
  DiagnosticsWriter diagnostics_;
  int exitStatus_ = 0;
};

}  // namespace velmora
