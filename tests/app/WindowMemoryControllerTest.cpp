// Window-position memory run by its controller on the simulated Mac, in a test build with
// --qa-window-memory: the fixture app's windows, moved to the second display, come back there once
// after it is quit and launched again; the user's later moves win; clearing forgets everything.
// Without the flag, and in a preview run, no placement tick is scheduled at all.

#include <gtest/gtest.h>

#include "app/LaunchRules.h"
#include "app/VelmoraDelegateTestSupport.h"
#include "app/WindowMemoryController.h"
#include "windows/AppWindowRecords.h"

namespace velmora {
namespace {

using testing::DelegateWorld;

constexpr const char* kFixturePath = "/Applications/Placement Source.app";
const Rect kMainDefault(100, 120, 700, 500);
const Rect kToolsDefault(300, 200, 400, 300);
// On the external display, in top-left-origin points.
const Rect kMainMoved(1640, 140, 700, 500);
const Rect kToolsMoved(2400, 300, 400, 300);

sim::Scene placementScene() {
  sim::Scene scene = testing::twoDisplayScene();
  scene.ownBundle.bundleIdentifier = "local.preview.Velmora";
  sim::SceneApp fixture = sim::testing::sceneApp(WindowMemoryController::kPlacementFixtureBundleIdentifier,
                                                 "Placement Source", false);
  fixture.path = kFixturePath;
  fixture.windows = {{.title = "Fixture Main", .frame = kMainDefault},
                     {.title = "Fixture Tools", .frame = kToolsDefault}};
  scene.apps.push_back(fixture);
  // Alpha runs with a window of its own, which memory must never see in a test build.
  scene.apps[1].windows = {{.title = "Alpha", .frame = Rect(1500, 100, 600, 400)}};
  return scene;
}

struct PlacementWorld : DelegateWorld {
  PlacementWorld() : DelegateWorld(placementScene()) {
    settings().set(SettingKey::permissionSetupRevision, PlistValue(std::int64_t{3}));
  }
  int32_t launchFixture() {
    const auto pid = workspace().launchApplication(kFixturePath);
    EXPECT_TRUE(pid);
    sim.dispatch.advance(sim::SimulatedMac::kLaunchedAppWindowsDelay);
    return pid.value_or(0);
  }
  std::vector<Rect> frames(int32_t pid) {
    std::vector<Rect> frames;
    for (int window : sim.mac.appWindows().windowsOf(pid))
      frames.push_back(sim.mac.appWindows().window(window)->frame);
    return frames;
  }
  void drag(int32_t pid, std::size_t index, Point to) {
    sim.mac.appWindows().userDragWindow(sim.mac.appWindows().windowsOf(pid).at(index), to);
  }
  Json memoryKey(const char* key) { return delegate->diagnostics()[key]; }
  std::size_t placementRateTimers() {
    return sim.dispatch.repeatingTimerCount(WindowMemoryController::kPlacementInterval);
  }
};

TEST(WindowMemoryController, TheFixtureAppsWindowsReturnOnceToTheSecondDisplayAndClearingForgetsThem) {
  PlacementWorld world;
  world.run({"velmora", "--qa-window-memory"}, [&] {
    world.sim.dispatch.advance(1.0);
    ASSERT_EQ(world.memoryKey("windowMemoryEnabled"), true);

    int32_t pid = world.launchFixture();
    world.drag(pid, 0, kMainMoved.origin);
    world.drag(pid, 1, kToolsMoved.origin);
    world.sim.dispatch.advance(2.0);
    world.workspace().quitApplication(pid);
    world.sim.dispatch.advance(1.0);

    pid = world.launchFixture();
    EXPECT_EQ(world.frames(pid), (std::vector<Rect>{kMainDefault, kToolsDefault}));
    world.sim.dispatch.advance(2.0);
    EXPECT_EQ(world.frames(pid), (std::vector<Rect>{kMainMoved, kToolsMoved}));
    EXPECT_EQ(world.memoryKey("windowMemoryStatus"), "current");
    EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), true);
    EXPECT_EQ(world.memoryKey("windowMemorySavedApps"), 1);
    EXPECT_EQ(world.memoryKey("windowMemoryRestoredWindows"), 2);

    // The user takes one back to the first display: it stays there.
    world.drag(pid, 0, {200, 150});
    world.sim.dispatch.advance(3.0);
    EXPECT_EQ(world.frames(pid), (std::vector<Rect>{Rect(200, 150, 700, 500), kToolsMoved}));
    EXPECT_EQ(world.memoryKey("windowMemoryRestoredWindows"), 2);
    // Only the fixture was ever remembered.
    const auto history = RememberedAppWindowsFormat::decodeHistory(
        *world.settings().dataForKey(RememberedAppWindowsFormat::kKey));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(history->begin()->first, WindowMemoryController::kPlacementFixtureBundleIdentifier);

    // Clearing through the status menu, confirmed: the setting off, then the memory cleared.
    world.sim.mac.alerts().scriptAnswers({platform::kAlertFirstButtonReturn});
    ASSERT_TRUE(world.chooseStatusMenuItem({"Clear Remembered Window Positions\u2026"}));
    world.sim.dispatch.runUntilIdle();
    EXPECT_EQ(world.settings().boolForKey(SettingKey::rememberAppWindows), false);
    EXPECT_EQ(world.memoryKey("windowMemoryStatus"), "cleared");
    EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), false);
    EXPECT_EQ(world.memoryKey("windowMemorySavedApps"), 0);
    EXPECT_EQ(world.memoryKey("windowMemoryRestoredWindows"), 0);
    EXPECT_FALSE(world.settings().object(RememberedAppWindowsFormat::kKey));
    // The next tick finds it off.
    world.sim.dispatch.advance(0.5);
    EXPECT_EQ(world.memoryKey("windowMemoryStatus"), "disabled");

    world.workspace().quitApplication(pid);
    world.sim.dispatch.advance(1.0);
    pid = world.launchFixture();
    world.sim.dispatch.advance(3.0);
    EXPECT_EQ(world.frames(pid), (std::vector<Rect>{kMainDefault, kToolsDefault}));
    EXPECT_FALSE(world.settings().object(RememberedAppWindowsFormat::kKey));

    // The status menu's item switches memory itself, not only its setting.
    ASSERT_TRUE(world.chooseStatusMenuItem({"Remember App Window Positions"}));
    EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), true);
    ASSERT_TRUE(world.chooseStatusMenuItem({"Remember App Window Positions"}));
    EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), false);
  });
  // At quit memory is switched off and nothing is written.
  EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), false);
}

TEST(WindowMemoryController, PreviewRunsAndTestBuildsWithoutTheFlagHaveNoPlacementTick) {
  // The badge and artwork ticks share the placement tick's rate: a run with the flag has one more.
  std::size_t withTick = 0;
  {
    PlacementWorld world;
    world.run({"velmora", "--qa-window-memory"}, [&] {
      world.sim.dispatch.advance(1.0);
      withTick = world.placementRateTimers();
    });
  }
  ASSERT_GT(withTick, 0u);
  for (const Arguments& arguments : {Arguments{"velmora", "--preview"}, Arguments{"velmora"}}) {
    SCOPED_TRACE(arguments.back());
    PlacementWorld world;
    world.run(arguments, [&] {
      world.sim.dispatch.advance(1.0);
      EXPECT_EQ(world.placementRateTimers(), withTick - 1);
      EXPECT_EQ(world.memoryKey("windowMemoryEnabled"), false);
      EXPECT_EQ(world.memoryKey("windowMemoryStatus"), "disabled");
    });
  }
}

}  // namespace
}  // namespace velmora
