// The simulated Dock's minimized windows, Handoff items and the depth of its item list.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "sim/SimDockTestSupport.h"

namespace velmora::sim {
namespace {

using platform::AXError;
using testing::DockWorld;
namespace ax = platform::ax;

// Takes a fresh layout on each call and keeps its order, so the result shows the Dock as it stands
// at that moment. The layout is dereferenced without a check: the Dock must be running.
std::vector<std::string> subroles(SimDock& dock) {
  std::vector<std::string> result;
  const auto layout = dock.layout();
  for (const auto& item : layout->items) result.push_back(item.subrole);
  return result;
}

// Goes through the accessibility API with an element built from the object id, so the result is
// the error code a client of that API would see.
AXError press(DockWorld& world, SimAccessibilityTree::ObjectId object) {
  return world.accessibility().performAction(world.dock().tree()->element(object), ax::kPress);
}

TEST(SimDockWindowItems, MinimizedWindowsStandBeforeTheTrashAndHandoffItemsAfterTheApps) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  SimDock& dock = world.dock();
  // The 0 names no owning process, and the null hook means that a restore is noted in
  // restoredWindows(), which is read at the end of the test.
  const int notes = dock.addMinimizedWindow(
      {"Notes", Url::fileURL("/Users/tester/Notes.txt"), Rect(100, 100, 600, 400), 0, nullptr});
  const int handoff = dock.addHandoffItem({"Safari from iPhone", std::nullopt});
  // The window was added before the Handoff item and still stands behind it: the kind of an item
  // decides its place, not the order in which items were added.
  EXPECT_EQ(subroles(dock), (std::vector<std::string>{"AXApplicationDockItem", "AXApplicationDockItem",
                                                      "AXHandoffDockItem", "AXSeparatorDockItem",
                                                      "AXMinimizedWindowDockItem", "AXTrashDockItem"}));

  auto tree = dock.tree();
  // itemObject() answers 0 for an item that is not in the Dock, so the reads and presses below
  // need a nonzero id.
  const auto window = dock.itemObject(notes);
  ASSERT_NE(window, 0u);
  auto& accessibility = world.accessibility();
  EXPECT_EQ(accessibility.copyAttributeValue(tree->element(window), ax::kTitle).value,
            platform::AXValue("Notes"));
  EXPECT_EQ(accessibility.copyAttributeValue(tree->element(window), ax::kURL).value,
            platform::AXValue(Url::fileURL("/Users/tester/Notes.txt")));

  // The Handoff press is only recorded; a refused window press keeps the window in the Dock.
  EXPECT_EQ(press(world, dock.itemObject(handoff)), AXError::success);
  dock.setItemPressResult(notes, AXError::cannotComplete);
  EXPECT_EQ(press(world, window), AXError::cannotComplete);
  // The same object id as before the press: a refusal does not even rebuild the item.
  EXPECT_EQ(dock.itemObject(notes), window);
  EXPECT_TRUE(dock.restoredWindows().empty());

  // Restored: it leaves the Dock, its element dies, and the window comes back where it was.
  dock.setItemPressResult(notes, AXError::success);
  EXPECT_EQ(press(world, window), AXError::success);
  EXPECT_EQ(dock.itemObject(notes), 0u);
  EXPECT_EQ(accessibility.copyAttributeValue(tree->element(window), ax::kTitle).error,
            AXError::invalidUIElement);
  ASSERT_EQ(dock.restoredWindows().size(), 1u);
  EXPECT_EQ(dock.restoredWindows()[0].windowFrame, Rect(100, 100, 600, 400));
  // The log holds presses, not successes: "Notes" stands twice, once for the refused press and
  // once for the one that restored the window.
  EXPECT_EQ(dock.pressLog(), (std::vector<std::string>{"Safari from iPhone", "Notes", "Notes"}));
}

// A window with a hook reports its restore through that hook and leaves restoredWindows() empty.
// The hook has run by the time the press returns, and it adds a window of its own, so the Dock's
// item list must bear being changed in the middle of a press.
TEST(SimDockWindowItems, ARestoreHookRunsOnceAndMayCallBackIntoTheDock) {
  DockWorld world(testing::sceneWithPinnedApps(1, 1));
  SimDock& dock = world.dock();
  // The pid is looked up by bundle identifier. If the app were not running, `owner` would stay 0
  // and terminate() below would not end the window's app.
  int32_t owner = 0;
  for (const auto& app : world.services().workspace.runningApplications()) {
    if (app.bundleIdentifier == "local.test.app1") owner = app.processIdentifier;
  }
  int restores = 0;
  int other = 0;
  const int id = dock.addMinimizedWindow(
      {"Report", std::nullopt, Rect(0, 0, 10, 10), owner, [&](const SimDockMinimizedWindow& window) {
         ++restores;
         EXPECT_EQ(window.title, "Report");
         other = dock.addMinimizedWindow({"Other", {}, {}, owner, nullptr});
       }});
  EXPECT_EQ(press(world, dock.itemObject(id)), AXError::success);
  EXPECT_EQ(restores, 1);
  EXPECT_NE(dock.itemObject(other), 0u);
  EXPECT_TRUE(dock.restoredWindows().empty());

  // The windows belong to their app: gone while it is gone, back with new elements after a restart.
  const int32_t firstDock = dock.processIdentifier().value();
  // SIGHUP ends the Dock process, and a new one is up once restartGap has passed on the virtual
  // clock. The item id in `other` still finds its window then, so item ids outlive the process.
  world.services().process.kill(dock.processIdentifier().value(), SIGHUP);
  world.dispatch.advance(dock.options().restartGap);
  EXPECT_NE(dock.itemObject(other), 0u);
  EXPECT_NE(dock.processIdentifier(), firstDock);
  // Ending the owner takes its window out of the Dock at once, without moving the clock.
  world.mac->processTable().terminate(owner);
  EXPECT_EQ(dock.itemObject(other), 0u);
}

// Measures the depth by climbing from the first item to the application object and counting the
// steps.
TEST(SimDockWindowItems, TheListCanLieDeepInTheTree) {
  DockWorld world(testing::sceneWithPinnedApps(1));
  world.relaunchDock([](SimDockOptions& options) { options.listDepth = 3; });
  // Taken after the relaunch, so that it is the tree built with the new list depth.
  auto tree = world.dock().tree();
  int depth = 0;
  for (auto object = world.dock().layout()->items.front().object;
       object != SimAccessibilityTree::kApplicationObject; ++depth) {
    bool found = false;
    // The search uses children() alone, so a parent is found by trying the ids 1 to 999 until one
    // of them lists the object. If none does, the assertion below ends the test; without it the
    // outer loop would look for the same object forever.
    for (SimAccessibilityTree::ObjectId parent = 1; parent < 1000 && !found; ++parent) {
      auto children = tree->children(parent);
      if (std::find(children.begin(), children.end(), object) != children.end()) {
        object = parent;
        found = true;
      }
    }
    ASSERT_TRUE(found);
  }
  EXPECT_EQ(depth, 5);  // the groups at 1 to 3, the list at 4, its items at 5
}

}  // namespace
}  // namespace velmora::sim
