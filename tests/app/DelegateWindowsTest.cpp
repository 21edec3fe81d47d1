#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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
  // On the second display (top-left y from -180 to 900), reaching down to its bottom edge; and one on
  // the first display, down to the Dock.
  const Rect tall(2000, -100, 800, 1000);
  const Rect besideTheDock(100, 100, 600, 800);
  int window = 0;
  world.run({"velmora"}, [&] {
    auto& windows = world.sim.mac.appWindows();
    window = windows.addWindow(pidOf(world, "local.qa.Alpha"), {.frame = tall});
    const int first = windows.addWindow(pidOf(world, "local.qa.Gamma"), {.frame = besideTheDock});
    world.windowServer().moveMouse({700, 450});
    world.sim.dispatch.advance(2);

    // The window now ends on the whole point just above the bar's plate (top-left-origin points).
    const std::optional<Rect> plate = world.delegate->surfaces().at(1)->visibleBarScreenRect();
    ASSERT_TRUE(plate);
    const double plateTop = world.sim.mac.screens().screens().front().frame.maxY() - plate->maxY();
    const Rect clear = windows.window(window)->frame;
    EXPECT_EQ(clear.origin, tall.origin);
    EXPECT_EQ(clear.maxY(), std::floor(plateTop));
    EXPECT_EQ(windows.window(first)->frame, besideTheDock) << "the first display's bar reserves nothing";
    EXPECT_EQ(world.delegate->diagnostics()["windowSpacingRequested"], true);

    // Hiding the bars switches spacing off: the window goes back.
    world.settings().set("manuallyHidden", PlistValue(true));
    world.sim.dispatch.advance(0.2);
    EXPECT_EQ(windows.window(window)->frame, tall);

    world.settings().set("manuallyHidden", PlistValue(false));
    world.sim.dispatch.advance(2);
    EXPECT_EQ(windows.window(window)->frame, clear);
    world.delegate->quitApplication();
  });
  EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, tall);
  world.sim.dispatch.runUntilIdle();
  EXPECT_EQ(world.sim.dispatch.nextDueTime(), std::nullopt) << "no timer is left";
}

// A menu is tracked in its own run-loop mode, where the presence tick waits; an open folder stack
// holds the bars as a menu does while the tick runs: the spacing passes wait for it to close.
TEST(DelegateWindows, AnOpenStackOrMenuHoldsTheSpacingPasses) {
  for (bool stack : {true, false}) {
    SCOPED_TRACE(stack ? "a folder stack" : "the status menu");
    DelegateWorld world(twoDisplayScene());
    world.settings().set("reserveSpace", PlistValue(true));
    const Rect tall(2000, -100, 800, 1000);
    world.run({"velmora"}, [&] {
      world.sim.dispatch.advance(0.2);
      const int window =
          world.sim.mac.appWindows().addWindow(pidOf(world, "local.qa.Alpha"), {.frame = tall});
      DockTileView* folder = world.delegate->surfaces().at(1)->tileForEntryID("other-201");
      ASSERT_NE(folder, nullptr);
      const Rect tile =
          folder->window()->convertRectToScreen(folder->convertRectToView(folder->bounds(), nullptr));
      if (stack) {
        world.windowServer().click({tile.midX(), tile.midY()});
      } else {
        ASSERT_TRUE(world.openStatusMenu());
      }
      world.sim.dispatch.advance(2);
      EXPECT_EQ(world.sim.mac.appWindows().window(window)->frame, tall);
      if (stack) {
        world.windowServer().click({tile.midX(), tile.midY()});  // a second click closes it
      } else {
        world.sim.mac.menus().dismiss();
      }
      world.sim.dispatch.advance(2);
      EXPECT_NE(world.sim.mac.appWindows().window(window)->frame, tall);
    });
  }
}

}  // namespace
}  // namespace velmora
