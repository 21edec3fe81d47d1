#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "VelmoraDelegateTestSupport.h"
#include "ui/VelmoraSurface.h"

// The 1.0 s native-state tick on the delegate's bars: minimized windows, live items and full-screen
// windows, each read on its own.
namespace velmora {
namespace {

using testing::DelegateWorld;
using testing::pidOf;
using testing::surfacePointers;
using testing::twoDisplayScene;

TEST(NativeStatePoller, AMinimizedWindowRebuildsTheBarsOnceAndAnUnchangedDockNeverAgain) {
  DelegateWorld world(twoDisplayScene());
  sim::SimDock& dock = world.sim.mac.dock();
  // A window item whose position is not a finite number: read without a frame, it still equals itself.
  sim::SimDockOptions options = dock.options();
  options.customize = [](sim::SimAccessibilityTree& tree, const sim::SimDockLayout& layout) {
    for (const auto& item : layout.items) {
      if (item.subrole == "AXMinimizedWindowDockItem")
        tree.setAttribute(item.object, "AXPosition", Point{std::numeric_limits<double>::quiet_NaN(), 0});
    }
  };
  dock.quit();
  dock.setOptions(options);
  dock.launch();

  // The minimized windows as the diagnostics file lists them: the read's status word, then their titles.
  const auto windowTitles = [&] {
    const Json file = world.delegate->diagnostics();
    std::vector<std::string> titles{file["nativeWindowStatus"]};
    for (const Json& window : file["nativeWindows"]) titles.push_back(window["title"]);
    return titles;
  };
  world.run({"velmora"}, [&] {
    world.sim.dispatch.advance(0.2);
    EXPECT_EQ(windowTitles(), std::vector<std::string>{"current"});
    const int id = dock.addMinimizedWindow({"Report", std::nullopt, Rect(0, 0, 400, 300), 0, nullptr});
    const int rebuilds = world.rebuilds;
    world.sim.dispatch.advance(1.0);
    EXPECT_EQ(windowTitles(), (std::vector<std::string>{"current", "Report"}));
    EXPECT_EQ(world.rebuilds, rebuilds + 1);

    world.sim.dispatch.advance(5.0);  // five native-state ticks and three refreshes
    EXPECT_EQ(world.rebuilds, rebuilds + 1);

    // Restored on the Dock's side: the next tick takes the tile away, and a wake reads at once.
    dock.removeItem(id);
    world.sim.dispatch.advance(1.0);
    EXPECT_EQ(windowTitles(), std::vector<std::string>{"current"});
    EXPECT_EQ(world.rebuilds, rebuilds + 2);
    dock.addMinimizedWindow({"Notes", std::nullopt, Rect(0, 0, 400, 300), 0, nullptr});
    world.delegate->handleWorkspaceNotification({platform::WorkspaceNotificationName::didWake, std::nullopt});
    world.sim.dispatch.advance(0.1);
    EXPECT_EQ(windowTitles(), (std::vector<std::string>{"current", "Notes"}));
  });
}

TEST(NativeStatePoller, ALiveItemReadRefreshesOnlyWhenTheItemsChanged) {
  const testing::ScratchFolder folder("delegate-live-items");
  const std::string diagnostics = folder.file("d.json");
  DelegateWorld world(twoDisplayScene());
  world.run({"velmora", "--diagnostics-file", diagnostics}, [&] {
    world.sim.dispatch.advance(0.2);
    const auto bars = surfacePointers(*world.delegate);
    std::filesystem::remove(diagnostics);

    world.delegate->nativeItemsChanged(false);
    EXPECT_FALSE(std::filesystem::exists(diagnostics));
    // A change runs an ordinary refresh: the signature decides, and nothing here changed it.
    world.delegate->nativeItemsChanged(true);
    EXPECT_TRUE(std::filesystem::exists(diagnostics));
    EXPECT_EQ(surfacePointers(*world.delegate), bars);
  });
}

TEST(NativeStatePoller, ABarHidesOverAnotherAppsFullScreenWindowOnItsDisplayOnly) {
  DelegateWorld world(twoDisplayScene());
  world.settings().set("edgeOverride", PlistValue("left"));  // no bar yields to Apple's Dock
  world.run({"velmora"}, [&] {
    auto& windows = world.sim.mac.appWindows();
    const int window = windows.addWindow(pidOf(world, "local.qa.Gamma"), {.frame = Rect(1600, 0, 800, 600)});
    windows.enterFullScreen(window, 1);
    world.windowServer().moveMouse({700, 450});
    world.sim.dispatch.advance(2.5);

    const auto& surfaces = world.delegate->surfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_FALSE(surfaces[0]->fullScreenOnDisplay);
    EXPECT_TRUE(surfaces[1]->fullScreenOnDisplay);
    EXPECT_TRUE(surfaces[0]->panel().isVisible());
    EXPECT_FALSE(surfaces[1]->panel().isVisible());

    // The pointer at the display's left edge brings the bar out over the full-screen window.
    world.windowServer().moveMouse({1441, 540});
    world.sim.dispatch.advance(0.3);
    EXPECT_TRUE(surfaces[1]->panel().isVisible());

    windows.removeWindow(window);
    world.sim.dispatch.advance(2.5);
    EXPECT_FALSE(surfaces[1]->fullScreenOnDisplay);
    EXPECT_TRUE(surfaces[1]->panel().isVisible());
  });
}

}  // namespace
}  // namespace velmora
