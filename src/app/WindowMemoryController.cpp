/*
 * Decides when window-position memory is on and drives it with a timer. `start` settles whether
 * the run gets a timer at all; after that each tick evaluates the rule afresh from settings and
 * hooks, so a changed permission or setting takes effect at the next tick without any
 * notification. `stop` ends the ticks before it switches memory off, so that no later tick can
 * switch it on again.
 */
#include "app/WindowMemoryController.h"

#include <string>
#include <utility>
#include <vector>

#include "app/EntryPoint.h"
#include "app/RepeatingTimer.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

std::shared_ptr<WindowMemoryController> WindowMemoryController::make(kit::Application& application,
                                                                     platform::Services& services,
                                                                     platform::UserDefaults& settings,
                                                                     bool qaWindowMemory, Hooks hooks) {
  // PassKey is private, so outside code has to come through here. The object is thus owned by a
  // shared_ptr, which weak_from_this in `start` relies on.
  return std::make_shared<WindowMemoryController>(PassKey{}, application, services, settings, qaWindowMemory,
                                                  std::move(hooks));
}

// testBuild_ is computed from ownBundleIdentifier_, so that field has to stay declared before it
// in the class: members are initialized in declaration order.
WindowMemoryController::WindowMemoryController(PassKey, kit::Application& application,
                                               platform::Services& services, platform::UserDefaults& settings,
                                               bool qaWindowMemory, Hooks hooks)
    : application_(application),
      services_(services),
      settings_(settings),
      qaWindowMemory_(qaWindowMemory),
      ownBundleIdentifier_(services.mainBundle.bundleIdentifier()),
      testBuild_(isTestBuild(ownBundleIdentifier_.value_or(""))),
      hooks_(std::move(hooks)) {}

// Once made, the object is not replaced, so the reference stays good as long as the controller
// lives.
AppWindowMemory& WindowMemoryController::memory() {
  if (!memory_) memory_ = std::make_unique<AppWindowMemory>(services_, settings_);
  return *memory_;
}

WindowMemoryConditions WindowMemoryController::conditions() {
  return {.preview = hooks_.preview(),
          .testBuild = testBuild_,
          .qaWindowMemory = qaWindowMemory_,
          .rememberAppWindows = settings_.boolForKey(SettingKey::rememberAppWindows),
          .setupPreviouslyCompleted =
              isSetupPreviouslyCompleted(settings_.integerForKey(SettingKey::permissionSetupRevision)),
          .permissionsReady = hooks_.permissionsReady()};
}

bool WindowMemoryController::ruleHolds() {
  return windowMemoryAllowed(conditions());
}

void WindowMemoryController::start() {
  // No timer is created on this path, so a setting changed later in the run is not picked up by a
  // tick.
  if (!windowMemoryMayRun(conditions())) {
    memory().setWindowMemoryEnabled(false);
    return;
  }
  memory().setWindowMemoryEnabled(ruleHolds());
  placementTimer_ = scheduleRepeatingTimer(services_.dispatch, kPlacementInterval, kPlacementTolerance,
                                           platform::RunLoopMode::common, weak_from_this(),
                                           &WindowMemoryController::placementTick);
}

void WindowMemoryController::stop() {
  // There is no timer if `start` did not schedule one.
  if (placementTimer_) placementTimer_->invalidate();
  memory().disableWindowMemory();
}

void WindowMemoryController::placementTick() {
  AppWindowMemory& memory = this->memory();
  memory.setWindowMemoryEnabled(ruleHolds());
  // Passed as functions, not as finished lists, so refreshPlacements decides if and when to gather
  // them. They capture locals by reference and are good only during this call.
  const auto targets = [&] {
    auto running = AppWindowMemory::runningAppTargets(services_.workspace, ownBundleIdentifier_);
    if (testBuild_) {
      std::erase_if(running, [](const PlacementAppTarget& target) {
        return target.bundleID != kPlacementFixtureBundleIdentifier;
      });
    }
    return running;
  };
  const auto displays = [&] {
    return AppWindowMemory::placementDisplays(services_.screens, [this](const platform::Screen& screen) {
      return screenDisplayIdentifier(screen, services_.screens);
    });
  };
  memory.refreshPlacements(targets, displays, application_.pressedMouseButtons() != 0);
}

}  // namespace velmora
