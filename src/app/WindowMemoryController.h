#pragma once

// Window-position memory as the program runs it: whether it may run at all (settled at start), the
// 0.5 s placement tick that keeps it on or off as its rule says and hands it the running apps, the
// displays and whether a button is down, and its switch-off at quit. The memory itself
// (windows/AppWindowMemory) is made on first use with the settings store. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Diagnostics.h"
#include "app/LaunchRules.h"
#include "kit/Application.h"
#include "platform/Services.h"
#include "windows/AppWindowMemory.h"

namespace velmora {

class WindowMemoryController final : public std::enable_shared_from_this<WindowMemoryController> {
  struct PassKey {};

 public:
  static constexpr double kPlacementInterval = 0.5;
  static constexpr double kPlacementTolerance = 0.1;
  // In a test build with --qa-window-memory, window-position memory sees this fixture app alone.
  static constexpr const char* kPlacementFixtureBundleIdentifier = "local.qa.DockPlacementSource";

  // What the rule reads of the rest of the program; called only while the delegate that owns the
  // controller exists.
  struct Hooks {
    // Whether this is a preview run still (choosing a display ends it).
    std::function<bool()> preview;
    // Whether the setup wizard's permission state is ready.
    std::function<bool()> permissionsReady;
  };

  // `qaWindowMemory`: the run's --qa-window-memory flag. `application`, `services` and `settings`
  // outlive the controller.
  static std::shared_ptr<WindowMemoryController> make(kit::Application& application,
                                                      platform::Services& services,
                                                      platform::UserDefaults& settings, bool qaWindowMemory,
                                                      Hooks hooks);
  WindowMemoryController(PassKey, kit::Application& application, platform::Services& services,
                         platform::UserDefaults& settings, bool qaWindowMemory, Hooks hooks);
  WindowMemoryController(const WindowMemoryController&) = delete;
  WindowMemoryController& operator=(const WindowMemoryController&) = delete;

  // Where this run may use memory, it is switched as its rule holds and the tick scheduled (in every
  // run-loop mode); elsewhere it is switched off and nothing is scheduled.
  void start();
  // The tick ends and memory goes off without writing anything.
  void stop();

  // Whether memory is to be on now (windowMemoryAllowed).
  bool ruleHolds();
  AppWindowMemory& memory();

  // Window-position memory's keys.
  void addDiagnostics(DiagnosticsKeys& keys) { memory().addDiagnostics(keys); }

 private:
  WindowMemoryConditions conditions();
  void placementTick();

  kit::Application& application_;
  platform::Services& services_;
  platform::UserDefaults& settings_;
  const bool qaWindowMemory_;
  // Settled for the run: our own bundle identifier, and whether it names a test build.
  const std::optional<std::string> ownBundleIdentifier_;
  const bool testBuild_;
  const Hooks hooks_;
  std::unique_ptr<AppWindowMemory> memory_;
  std::shared_ptr<platform::Timer> placementTimer_;
};

}  // namespace velmora
