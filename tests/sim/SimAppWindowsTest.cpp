/*
 * Puts windows of a simulated application on the simulated Mac and checks that the views of each
 * window stay in step: its own state, the window server's list, its Accessibility element, the
 * Dock's item for a minimized window and the changes observers hear about. A change goes in
 * through one of these, such as an Accessibility write, a Dock press or a user drag, and is read
 * back through the others. They all hang off one simulated Mac, whose virtual clock stands still
 * until a test advances it. An application must be running before it is given windows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/SimTestSupport.h"

namespace velmora::sim {
namespace {

using platform::AXError;
using platform::AXValue;
namespace ax = platform::ax;

struct AppWindowsMac {
  AppWindowsMac() {
    platform::RunningApplication app;
    app.bundleIdentifier = "local.qa.Editor";
    app.localizedName = "Editor";
    app.activationPolicy = platform::ActivationPolicy::regular;
    // The launch comes first because the process id it returns is what `addWindow` and `tree`
    // take; for a process that has ended, `addWindow` gives 0 instead of a window.
    pid = sim.mac.processTable().launch(app);
  }
  SimAppWindows& windows() { return sim.mac.appWindows(); }
  // Goes from the application's own window handle to its number in the window server's list. A
  // number of 0 means the window has no entry there, as while it is minimized, and gives an empty
  // result.
  std::optional<SimWindow> listed(int window) {
    const int number = windows().listWindowNumber(window);
    if (!number) return std::nullopt;
    return sim.mac.windowServer().foreignWindow(number);
  }
  // Looks the element up anew on each call, from the process's tree and the object that stands for
  // the window, so the process has to be running.
  platform::AXElement element(int window) { return windows().tree(pid)->element(windows().object(window)); }

  testing::SimTestMac sim;
  int32_t pid = 0;
};

TEST(SimAppWindows, TheWindowListFollowsTheFrameAndMinimizingObserversAreTold) {
  AppWindowsMac m;
  std::vector<SimAppWindowChange::Kind> kinds;
  m.windows().addObserver([&](const SimAppWindowChange& change) { kinds.push_back(change.kind); });
  SimAppWindow appWindow;
  appWindow.title = "Notes.txt";
  appWindow.frame = Rect(100, 100, 400, 300);
  // Shifts the bounds in the window list but not the frame or the Accessibility position: y 100 is
  // listed as 102, and after the move to y 60 the list says 62 while the element still says 60.
  appWindow.listOffset = {0, 2};
  const int window = m.windows().addWindow(m.pid, appWindow);

  auto listed = m.listed(window);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->ownerPID, m.pid);
  EXPECT_EQ(listed->ownerName, "Editor");
  EXPECT_EQ(listed->name, "Notes.txt");
  EXPECT_EQ(listed->bounds, Rect(100, 102, 400, 300));

  // Written through Accessibility: the element and the list agree.
  auto& accessibility = m.sim.mac.accessibility();
  EXPECT_EQ(accessibility.setAttributeValue(m.element(window), ax::kPosition, Point{50, 60}),
            AXError::success);
  EXPECT_EQ(m.listed(window)->bounds, Rect(50, 62, 400, 300));
  EXPECT_EQ(accessibility.copyAttributeValue(m.element(window), ax::kPosition).value, AXValue(Point{50, 60}));

  // Minimized (here through Accessibility) it leaves the screen; restored it comes back where it was.
  EXPECT_EQ(accessibility.setAttributeValue(m.element(window), ax::kMinimized, true), AXError::success);
  EXPECT_FALSE(m.listed(window));
  EXPECT_EQ(accessibility.copyAttributeValue(m.element(window), ax::kMinimized).value, AXValue(true));
  m.windows().setMinimized(window, false);
  EXPECT_EQ(m.listed(window)->bounds, Rect(50, 62, 400, 300));

  // Each change is told once and in order, whichever way it came in: the position write gives
  // `framed`, minimizing through Accessibility `minimized`, and the direct `setMinimized` call
  // `restored`.
  EXPECT_EQ(kinds, (std::vector{SimAppWindowChange::Kind::added, SimAppWindowChange::Kind::framed,
                                SimAppWindowChange::Kind::minimized, SimAppWindowChange::Kind::restored}));
}

// The item of the Dock that stands for a minimized window, if it shows one.
std::optional<SimDockItem> minimizedItem(SimulatedMac& mac) {
  const auto layout = mac.dock().layout();
  if (!layout) return std::nullopt;
  for (const auto& item : layout->items) {
    if (item.subrole == "AXMinimizedWindowDockItem") return item;
  }
  return std::nullopt;
}

TEST(SimAppWindows, AMinimizedWindowShowsInTheDockUntilAPressThereOrTheAppRestoresIt) {
  AppWindowsMac m;
  SimAppWindow appWindow;
  appWindow.title = "Report";
  appWindow.document = "file:///Users/tester/Report.txt";
  appWindow.frame = Rect(200, 120, 800, 600);
  const int window = m.windows().addWindow(m.pid, appWindow);
  EXPECT_FALSE(minimizedItem(m.sim.mac));

  m.windows().setMinimized(window, true);
  auto item = minimizedItem(m.sim.mac);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title, "Report");
  EXPECT_EQ(item->url, Url::parse("file:///Users/tester/Report.txt"));

  // Pressed in the Dock: the item goes and the window is back where it was, on screen.
  auto& accessibility = m.sim.mac.accessibility();
  auto dockTree = m.sim.mac.dock().tree();
  // The Dock's own tree turns the item's object into an element, so this press reaches the window
  // by way of the Dock and not through the window's element.
  EXPECT_EQ(accessibility.performAction(dockTree->element(item->object), ax::kPress), AXError::success);
  EXPECT_FALSE(minimizedItem(m.sim.mac));
  EXPECT_FALSE(m.windows().window(window)->minimized);
  EXPECT_EQ(m.listed(window)->bounds, Rect(200, 120, 800, 600));

  // Restored by the app itself, or closed while minimized: the Dock lets go of the item either way.
  m.windows().setMinimized(window, true);
  ASSERT_TRUE(minimizedItem(m.sim.mac));
  m.windows().setMinimized(window, false);
  EXPECT_FALSE(minimizedItem(m.sim.mac));
  // Minimized once more so that the window closes straight from the Dock, without a restore that
  // would already have removed the item.
  m.windows().setMinimized(window, true);
  m.windows().removeWindow(window);
  EXPECT_FALSE(minimizedItem(m.sim.mac));
}

TEST(SimAppWindows, AWindowThatAppliesLaterTakesTheFrameOnTheClock) {
  AppWindowsMac m;
  SimAppWindow appWindow;
  appWindow.frame = Rect(100, 100, 400, 300);
  appWindow.writes = SimWindowWrites::applyLater;
  appWindow.applyDelay = 0.2;
  const int window = m.windows().addWindow(m.pid, appWindow);
  auto& accessibility = m.sim.mac.accessibility();
  // Both writes report success at once although the frame has not changed yet. After 0.2 seconds
  // on the clock the two have taken effect together: the origin is 10, 20 and the size 300 by 200,
  // so the later write does not drop the earlier one.
  EXPECT_EQ(accessibility.setAttributeValue(m.element(window), ax::kSize, Size{300, 200}), AXError::success);
  EXPECT_EQ(accessibility.setAttributeValue(m.element(window), ax::kPosition, Point{10, 20}),
            AXError::success);
  EXPECT_EQ(m.windows().window(window)->frame, Rect(100, 100, 400, 300));
  m.sim.dispatch.advance(0.2);
  EXPECT_EQ(m.windows().window(window)->frame, Rect(10, 20, 300, 200));
}

TEST(SimAppWindows, AnAppThatQuitsTakesItsWindowsAndItsElementsWithIt) {
  AppWindowsMac m;
  SimAppWindow appWindow;
  appWindow.frame = Rect(100, 100, 400, 300);
  const int window = m.windows().addWindow(m.pid, appWindow);
  // The number and the element are taken while the application runs, so the checks after the quit
  // ask about these old handles instead of looking them up again.
  const int number = m.windows().listWindowNumber(window);
  const auto element = m.element(window);
  const auto application = m.sim.mac.accessibility().createApplication(m.pid);
  EXPECT_EQ(m.sim.mac.accessibility().copyAttributeValue(application, ax::kWindows).value.elements()->size(),
            1u);

  // Ending the process is enough: without a call to `removeWindow`, the list entry and the window
  // go, and the element kept from before answers `invalidUIElement`.
  m.sim.mac.processTable().terminate(m.pid);
  EXPECT_FALSE(m.sim.mac.windowServer().foreignWindow(number));
  EXPECT_FALSE(m.windows().window(window));
  EXPECT_EQ(m.sim.mac.accessibility().copyAttributeValue(element, ax::kPosition).error,
            AXError::invalidUIElement);
  EXPECT_EQ(m.windows().addWindow(m.pid, appWindow), 0);
}

TEST(SimAppWindows, AUserDragMovesTheWindowWithTheLeftButtonAndCountsItsDragEvents) {
  AppWindowsMac m;
  const int window = m.windows().addWindow(m.pid, {.frame = Rect(100, 100, 400, 300)});
  platform::WindowList& events = m.sim.services().windowList;
  // The drag events are counted as a difference from this reading, so the test does not depend on
  // where the counter starts.
  const auto before = events.eventSourceCounterForEventType(platform::EventType::leftMouseDragged);
  std::vector<Rect> frames;
  // Runs during the drag, once per step, which is the moment to see that button 0 is held down;
  // after `userDragWindow` returns it is up again.
  m.windows().addObserver([&](const SimAppWindowChange& change) {
    frames.push_back(change.state.frame);
    EXPECT_TRUE(events.eventSourceButtonState(0));
  });
  // The point is the window's new origin, and the 4 is the number of steps: four drag events, four
  // changes of frame, and the last one ends at 1700, 200 with the size kept.
  m.windows().userDragWindow(window, {1700, 200}, 4);
  EXPECT_EQ(m.windows().window(window)->frame, Rect(1700, 200, 400, 300));
  EXPECT_EQ(frames.size(), 4u);
  EXPECT_EQ(events.eventSourceCounterForEventType(platform::EventType::leftMouseDragged), before + 4);
  EXPECT_FALSE(events.eventSourceButtonState(0));
}

}  // namespace
}  // namespace velmora::sim
