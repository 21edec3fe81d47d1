/*
 * Checks the window that the simulated Dock has in the window server's list: where it lies for
 * each orientation, and that it comes and goes with the Dock's process. Each test picks the Dock's
 * entries out of the on-screen list and compares them with the process id and plate that the Dock
 * itself reports.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "sim/SimDockTestSupport.h"
#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

std::vector<platform::WindowInfo> dockWindows(SimulatedMac& mac) {
  // A list that cannot be read counts as one without Dock windows, so a test that expects one
  // fails on the size check.
  auto found = mac.windowServer()
                   .copyWindowInfo(platform::WindowListOption::onScreenOnly)
                   .value_or(std::vector<platform::WindowInfo>{});
  std::erase_if(found, [](const auto& info) { return info.ownerName != "Dock"; });
  return found;
}

TEST(SimDockWindow, ListedOnLayer20AtTheDocksEdgeForEveryOrientation) {
  struct Case {
    const char* orientation;
    std::function<bool(const Rect&)> atEdge;
  };
  // The scene's display is 1440 by 900 and list bounds start at the top left, so a Dock at the
  // bottom ends at y 900 and one at the right ends at x 1440.
  for (const auto& c : {Case{"bottom", [](const Rect& r) { return r.origin.y + r.size.height == 900; }},
                        Case{"left", [](const Rect& r) { return r.origin.x == 0; }},
                        Case{"right", [](const Rect& r) { return r.origin.x + r.size.width == 1440; }}}) {
    SCOPED_TRACE(c.orientation);
    testing::SimTestMac sim(
        testing::dockScene({{"orientation", PlistValue(c.orientation)}, {"tilesize", PlistValue(48)}}, {}));
    const int32_t pid = sim.mac.dock().processIdentifier().value();
    const Rect plate = sim.mac.dock().layout().value().listFrame;
    const auto windows = dockWindows(sim.mac);
    ASSERT_EQ(windows.size(), 1u);
    const auto& w = windows.front();
    EXPECT_EQ(w.ownerPID, pid);
    EXPECT_EQ(w.name, "Dock");
    EXPECT_EQ(w.layer, 20);
    EXPECT_EQ(w.alpha, 1.0);
    EXPECT_TRUE(w.isOnscreen);
    ASSERT_EQ(w.bounds, plate);
    EXPECT_TRUE(c.atEdge(*w.bounds));
    // The plate is as thick as a tile and its padding, across the edge.
    EXPECT_GT(std::min(w.bounds->size.width, w.bounds->size.height), 48);
    EXPECT_LT(std::min(w.bounds->size.width, w.bounds->size.height), 80);
  }
}

TEST(SimDockWindow, GoneDuringARestartAndWhileQuitBackWithTheNewProcess) {
  testing::SimTestMac sim;
  SimDock& dock = sim.mac.dock();
  const int32_t oldPid = dock.processIdentifier().value();
  ASSERT_EQ(dockWindows(sim.mac).size(), 1u);

  // The signal ends the old process at once, but the new one starts after `restartGap` on the
  // virtual clock, so the list stays empty until the test advances it.
  ASSERT_EQ(sim.services().process.kill(oldPid, SIGHUP), 0);
  EXPECT_TRUE(dockWindows(sim.mac).empty());
  sim.dispatch.advance(dock.options().restartGap);
  const int32_t newPid = dock.processIdentifier().value();
  ASSERT_NE(newPid, oldPid);
  auto windows = dockWindows(sim.mac);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front().ownerPID, newPid);
  EXPECT_EQ(windows.front().bounds, dock.layout().value().listFrame);

  dock.quit();
  EXPECT_TRUE(dockWindows(sim.mac).empty());
  // Unlike the restart by signal, a launch after `quit` needs no time on the clock.
  dock.launch();
  EXPECT_EQ(dockWindows(sim.mac).size(), 1u);
}

}  // namespace
}  // namespace velmora::sim
