#include <gtest/gtest.h>

#include <string>

#include "VelmoraDelegateTestSupport.h"
#include "ui/VelmoraSurface.h"

namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::pidOf;
using testing::twoDisplayScene;

// With Apple's Dock at the bottom of the first display, only the second display's bar reserves a strip.
TEST(DelegateWindows, KeepWindowsAboveShrinksAWindowOverTheBarAndPutsItBackWhenHiddenAndAtQuit) {
  DelegateWorld world(twoDisplayScene());
  world.settings().set("reserveSpace", PlistValue(true));
  // On the second display (top-left y from -180 to 900), reaching down to its bottom edge.
  const Rect tall(2000, -100, 800, 1000);
  int window = 0;
  world.run({"velmora"}, [&] {
    window = world.sim.mac.appWindows().addWindow(pidOf(world, "local.qa.Alpha"), {.frame = tall});
    world.windowServer().moveMouse({700, 450});
    world.sim.dispatch.advance(2);

    const auto& strips = world.delegate->presence().windowSpace().strips();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].id, testing::kExternalUUID);
    const Rect clear = world.sim.mac.appWindows().window(window)->frame;
    EXPECT_EQ(clear.origin, tall.origin);
    EXPECT_EQ(clear.maxY(), strips[0].safeFrame.maxY());
    EXPECT_LE(clear.maxY(), strips[0].bottomFootprint->minY());
    EXPECT_EQ(world.delegate->diagnostics()["windowSpacingRequested"], true);

    // Hiding the bars switches spacing off: the window goes back.
    world.settings().set("manuallyHidden", PlistValue(true));
    world.sim.dispatch.advance(0.2);
    EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, tall);
    EXPECT_TRUE(world.delegate->presence().windowSpace().strips().empty());

    world.settings().set("manuallyHidden", PlistValue(false));
    world.sim.dispatch.advance(2);
    EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, clear);
    world.delegate->quitApplication();
  });
  EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, tall);
  EXPECT_FALSE(world.delegate->presence().windowSpace().enabled());
  world.sim.dispatch.runUntilIdle();
  EXPECT_EQ(world.sim.dispatch.nextDueTime(), std::nullopt) << "no timer is left";
}

TEST(DelegateWindows, AnOpenMenuHandsOverTheStripsButHoldsThePasses) {
  DelegateWorld world(twoDisplayScene());
  world.settings().set("reserveSpace", PlistValue(true));
  const Rect tall(2000, -100, 800, 1000);
  world.run({"velmora"}, [&] {
    const int window = world.sim.mac.appWindows().addWindow(pidOf(world, "local.qa.Alpha"), {.frame = tall});
    kit::Menu menu;
    world.delegate->interactionHold().menuWillOpen(menu);
    world.sim.dispatch.advance(2);
    EXPECT_EQ(world.delegate->presence().windowSpace().strips().size(), 1u);
    EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, tall);
    world.delegate->interactionHold().menuDidClose(menu);
    world.sim.dispatch.advance(2);
    EXPECT_NE(world.sim.mac.appWindows().window(window)->frame, tall);
  });
}

}  // namespace
}  // namespace velmora
