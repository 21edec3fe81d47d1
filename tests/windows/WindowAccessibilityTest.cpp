/*
 * Checks how WindowAccessibility reads, writes, classifies and lists app windows, against a
 * simulated Mac. A test builds a Fixture, adds windows to a launched app, bends them or their
 * accessibility attributes, and calls the method under test on an element taken from the simulated
 * tree. Results are judged by the returned value, by the log of attribute sets and by how far the
 * virtual clock moved. The table-driven tests build a new Fixture for each row, so rows share no
 * state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WindowsTestMac.h"
#include "windows/WindowAccessibility.h"

namespace velmora {
namespace {

using platform::AXError;
using platform::AXValue;
using sim::SimAppWindow;
using sim::SimWindowWrites;
using testing::WindowsMac;
namespace ax = platform::ax;

// Member order matters: pid and access are built from mac, and members are initialised in
// declaration order, so mac has to stay first.
struct Fixture {
  Fixture() : pid(mac.launch("Editor")), access(mac.services().accessibility) {}

  platform::AXElement element(int window) {
    return mac.windows().tree(pid)->element(mac.windows().object(window));
  }
  sim::SimAccessibilityTree& tree() { return *mac.windows().tree(pid); }

  WindowsMac mac;
  int32_t pid;
  WindowAccessibility access;
};

TEST(WindowAccessibility, ReadFrameNeedsAPointAndAPositiveFiniteSize) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    std::function<void(sim::SimAccessibilityTree&, sim::SimAccessibilityTree::ObjectId)> fault;
    bool reads;
  };
  // Each row starts from the same readable window and spoils at most one attribute. A value of the
  // wrong kind counts as unreadable: Size{10, 10} holds two numbers just as a point does, yet is
  // rejected as a position.
  const std::vector<Case> cases = {
      {"plain", [](auto&, auto) {}, true},
      {"size fails",
       [](auto& tree, auto object) { tree.setAttributeError(object, ax::kSize, AXError::cannotComplete); },
       false},
      {"position is a string",
       [](auto& tree, auto object) { tree.setAttribute(object, ax::kPosition, "10,10"); }, false},
      {"position is a size",
       [](auto& tree, auto object) {
         tree.setAttribute(object, ax::kPosition, Size{10, 10});
       },
       false},
      {"zero width",
       [](auto& tree, auto object) {
         tree.setAttribute(object, ax::kSize, Size{0, 300});
       },
       false},
      {"NaN x",
       [](auto& tree, auto object) {
         // NaN fails every ordered comparison, so a check written as a rejection, such as x < 0,
         // would let it through.
         tree.setAttribute(object, ax::kPosition, Point{kNaN, 10});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const int window = f.mac.addWindow(f.pid, Rect(10, 40, 400, 300));
    // The fault goes in after addWindow, since there is no object to alter until the window
    // exists.
    c.fault(f.tree(), f.mac.windows().object(window));
    const auto frame = f.access.readFrame(f.element(window));
    EXPECT_EQ(frame.has_value(), c.reads);
    if (c.reads) {
      EXPECT_EQ(*frame, Rect(10, 40, 400, 300));
    }
  }
}

// The result is what the window ended up with, so it can differ from the target: with the move
// refused, target (50, 60, 300, 200) yields (10, 40, 300, 200), the new size at the old place. A
// refused size instead yields nullopt, and no position is sent.
TEST(WindowAccessibility, WriteFrameWritesOnlyWhatDiffersSizeFirstAndReadsBackWhatTheWindowTook) {
  struct Case {
    std::string name;
    SimWindowWrites writes;
    Rect target;
    std::optional<Rect> result;
    std::vector<std::string> sets;
  };
  const std::vector<Case> cases = {
      {"moved only", SimWindowWrites::accept, Rect(50, 60, 400, 300), Rect(50, 60, 400, 300), {"AXPosition"}},
      {"resized only", SimWindowWrites::accept, Rect(10, 40, 300, 200), Rect(10, 40, 300, 200), {"AXSize"}},
      {"both",
       SimWindowWrites::accept,
       Rect(50, 60, 300, 200),
       Rect(50, 60, 300, 200),
       {"AXSize", "AXPosition"}},
      {"the same frame", SimWindowWrites::accept, Rect(10, 40, 400, 300), Rect(10, 40, 400, 300), {}},
      {"size refused: no move",
       SimWindowWrites::refuseSize,
       Rect(50, 60, 300, 200),
       std::nullopt,
       {"AXSize"}},
      {"move refused",
       SimWindowWrites::refusePosition,
       Rect(50, 60, 300, 200),
       Rect(10, 40, 300, 200),
       {"AXSize", "AXPosition"}},
      {"clamped to the minimum",
       SimWindowWrites::clamp,
       Rect(10, 40, 300, 100),
       Rect(10, 40, 300, 250),
       {"AXSize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    SimAppWindow appWindow;
    appWindow.writes = c.writes;
    // Set in every row, but only the clamp mode applies it: accepting rows keep a height of 200,
    // while under clamp a requested 100 comes back as 250.
    appWindow.minimumSize = Size{200, 250};
    const int window = f.mac.addWindow(f.pid, Rect(10, 40, 400, 300), appWindow);
    f.mac.accessibility().clearCalls();
    EXPECT_EQ(f.access.writeFrame(f.element(window), c.target), c.result);
    EXPECT_EQ(f.mac.setsOf(f.pid), c.sets);
  }
}

TEST(WindowAccessibility, OnlyStandardWindowsThatCanBeMovedAndResizedAreAdjustable) {
  using Tree = sim::SimAccessibilityTree;
  // describe shapes the window before it is created; fault changes the live accessibility object
  // afterwards.
  struct Case {
    std::string name;
    std::function<void(SimAppWindow&)> describe;
    std::function<void(Tree&, Tree::ObjectId)> fault;
    bool adjustable;
  };
  const auto none = [](Tree&, Tree::ObjectId) {};
  // Doubt is resolved in two directions. A missing or non-boolean AXResizable leaves the window
  // adjustable and only an explicit false rules it out, whereas a failed settable query counts as
  // not adjustable.
  const std::vector<Case> cases = {
      {"standard", [](SimAppWindow&) {}, none, true},
      {"no AXResizable", [](SimAppWindow& w) { w.resizable.reset(); }, none, true},
      {"AXResizable of another kind", [](SimAppWindow&) {},
       [](Tree& t, Tree::ObjectId o) { t.setAttribute(o, ax::kResizable, "no"); }, true},
      {"fixed size", [](SimAppWindow& w) { w.resizable = false; }, none, false},
      {"dialog", [](SimAppWindow& w) { w.subrole = "AXDialog"; }, none, false},
      {"sheet role", [](SimAppWindow& w) { w.role = "AXSheet"; }, none, false},
      {"minimized", [](SimAppWindow& w) { w.minimized = true; }, none, false},
      {"full screen", [](SimAppWindow& w) { w.fullScreen = true; }, none, false},
      {"position not settable", [](SimAppWindow& w) { w.positionSettable = false; }, none, false},
      {"settable query fails", [](SimAppWindow&) {},
       [](Tree& t, Tree::ObjectId o) { t.setSettableError(o, ax::kSize, AXError::cannotComplete); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    SimAppWindow appWindow;
    c.describe(appWindow);
    const int window = f.mac.addWindow(f.pid, Rect(10, 40, 400, 300), appWindow);
    c.fault(f.tree(), f.mac.windows().object(window));
    EXPECT_EQ(f.access.isAdjustableWindow(f.element(window)), c.adjustable);
  }
}

TEST(WindowAccessibility, EveryListedWindowGetsTheApplicationsTimeoutBeforeItIsAsked) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.mac.addWindow(f.pid, Rect(10 + i * 50, 40, 400, 300));
  const auto application = f.access.applicationElement(f.pid, 0.08);
  const auto windows = f.access.windows(application, 0.08);
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 3u);
  for (const auto& window : *windows) EXPECT_EQ(window.messagingTimeout(), 0.08);

  // A window that hangs costs its own timeout, not the system's default.
  f.mac.windows().setWindowLatency(f.mac.windows().windowsOf(f.pid)[1], 10);
  const double before = f.mac.sim.dispatch.now();
  EXPECT_FALSE(f.access.readFrame((*windows)[1]));
  // The window takes 10 seconds to answer, yet the clock moves by one timeout. A frame needs both
  // position and size, so asking for the second after the first had timed out would cost 0.16.
  EXPECT_NEAR(f.mac.sim.dispatch.now() - before, 0.08, 1e-9);

  // A window list of the wrong kind makes the result itself false, which callers can tell from an
  // app with no windows.
  f.tree().setAttribute(sim::SimAccessibilityTree::kApplicationObject, ax::kWindows, "none");
  EXPECT_FALSE(f.access.windows(application, 0.08));
}

}  // namespace
}  // namespace velmora
