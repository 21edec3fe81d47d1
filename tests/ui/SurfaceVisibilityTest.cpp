/*
 * Checks the rules that show, hide or hold open a bar, one tick at a time. tick builds an input
 * that needs no action, and the cases change single facts in it before decideSurfaceVisibility
 * returns a state, a window order and updates for the caller to store. The decision keeps nothing
 * itself: lastInside, lastTrashRefresh and panelVisible have to be carried into the next input, as
 * the simulated run of ticks does. Times are plain seconds, so no test waits.
 */
#include <gtest/gtest.h>

#include "ui/SurfaceVisibility.h"

namespace velmora {
namespace {

using State = SurfaceVisibilityState;
using Order = PanelOrdering;

const Rect kPrimary(0, 0, 1440, 900);
// A display to the left that reaches lower than the primary: its bottom edge is at y = -180.
const Rect kLeft(-1920, -180, 1920, 1080);
const Rect kPanel(420, 4, 600, 72);  // a bottom bar on the primary

// A bottom bar on the primary display, visible, pointer far from it, last held open at 100 s.
SurfaceVisibilityInput tick(double now = 100) {
  SurfaceVisibilityInput input;
  input.panelVisible = true;
  input.panelFrame = kPanel;
  input.pointer = {700, 500};
  input.edge = DockEdge::bottom;
  input.screenFrame = kPrimary;
  input.now = now;
  input.lastInside = 100;
  // Refreshed just now, so the Trash adds no change to the default tick.
  input.lastTrashRefresh = now;
  return input;
}

TEST(SurfaceVisibility, YieldsToTheDockOnlyOnItsOwnDisplayAtItsOwnEdge) {
  // Display and edge must both match. With no display known for the Dock, the bar doesn't yield.
  EXPECT_TRUE(yieldsToNativeDock("display-2", DockEdge::bottom, "display-2", DockEdge::bottom));
  EXPECT_FALSE(yieldsToNativeDock("display-2", DockEdge::left, "display-2", DockEdge::bottom));
  EXPECT_FALSE(yieldsToNativeDock("display-1", DockEdge::bottom, "display-2", DockEdge::bottom));
  EXPECT_FALSE(yieldsToNativeDock("display-2", DockEdge::bottom, std::nullopt, DockEdge::bottom));
}

TEST(SurfaceVisibility, PresenceScanRunsEveryOneAndAHalfSecondsOrAtOnceAtTheDocksEdge) {
  EXPECT_TRUE(presenceScanDue(5, 0, false));  // never scanned, or just rebuilt
  EXPECT_FALSE(presenceScanDue(5, nextPresenceScan(4), false));
  // A scan at 4 makes the next one due at 5.5, and that moment itself counts as due.
  EXPECT_TRUE(presenceScanDue(5.5, nextPresenceScan(4), false));
  // Only 0.12 s after the last scan, but the flag for the Dock's edge overrides the wait.
  EXPECT_TRUE(presenceScanDue(4.12, nextPresenceScan(4), true));
}

using Input = SurfaceVisibilityInput;

// The default tick with one change.
Input with(void (*change)(Input&)) {
  // Starts from a fresh tick on each call, so cases can't affect one another. The change is a
  // plain function pointer, which means the lambdas passed in can't capture anything.
  Input input = tick();
  change(input);
  return input;
}

// Hiding by hand or yielding to the Dock comes first and beats an open menu. Next come the reasons
// to hold the bar open, then the 0.65 s wait. The order is unchanged whenever the panel is already
// in the wanted place.
TEST(SurfaceVisibility, DecisionsOfOneTick) {
  struct Case {
    const char* what;
    SurfaceVisibilityInput input;
    State state;
    Order ordering;
    bool holds;  // lastInside becomes now
  };
  const Case cases[] = {
      {"shown and visible: nothing to do", tick(), State::shown, Order::unchanged, false},
      {"shown, ordered out before", with([](Input& i) { i.panelVisible = false; }), State::shown,
       Order::orderFront, false},
      {"manually hidden", with([](Input& i) { i.manuallyHidden = true; }), State::hidden, Order::orderOut,
       false},
      {"manually hidden and already out", with([](Input& i) {
         i.manuallyHidden = true;
         i.panelVisible = false;
       }),
       State::hidden, Order::unchanged, false},
      {"yielding even while a menu is open", with([](Input& i) {
         i.nativeDockPresent = true;
         i.keepVisible = true;
         i.autoHide = true;
       }),
       State::hidden, Order::orderOut, false},
      {"auto-hide, pointer gone 0.7 s", with([](Input& i) {
         i.autoHide = true;
         // The pointer was last inside at 100, so 0.7 s have passed, more than 0.65. The next
         // case, at 0.6 s, still waits.
         i.now = 100.7;
       }),
       State::autoHidden, Order::orderOut, false},
      {"auto-hide, pointer gone 0.6 s", with([](Input& i) {
         i.autoHide = true;
         i.now = 100.6;
       }),
       State::waiting, Order::unchanged, false},
      {"auto-hide, never held open", with([](Input& i) {
         i.autoHide = true;
         i.lastInside.reset();
       }),
       State::autoHidden, Order::orderOut, false},
      {"auto-hide, pointer within 8 points above the panel", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         // The panel's top is 4 + 72 = 76, so the margin ends at 84. 83.5 is inside it, and 84 in
         // the next case is not.
         i.pointer = {700, 83.5};
       }),
       State::heldOpen, Order::unchanged, true},
      {"auto-hide, pointer 8 points above the panel", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.pointer = {700, 84};
       }),
       State::autoHidden, Order::orderOut, false},
      {"auto-hide, pointer over where the hidden panel would be", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelVisible = false;
         // Inside the panel's frame, but a panel that is out doesn't count as under the pointer,
         // and y = 40 is too far from the display's edge.
         i.pointer = {700, 40};
       }),
       State::autoHidden, Order::unchanged, false},
      {"auto-hide, pointer at the display's bottom edge", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelVisible = false;
         // Left of the panel, which starts at x = 420: the whole bottom edge of the display brings
         // the bar back.
         i.pointer = {100, 5};
       }),
       State::heldOpen, Order::orderFront, true},
      {"auto-hide, pointer at the same edge of the neighbouring display", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelVisible = false;
         // One point above the left display's bottom edge. It is lower than the primary's edge
         // too, so a check of y alone would wrongly open the bar.
         i.pointer = {-1000, -179};
       }),
       State::autoHidden, Order::unchanged, false},
      {"auto-hide with a menu open", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelVisible = false;
         i.keepVisible = true;
       }),
       State::heldOpen, Order::orderFront, true},
      {"full screen without auto-hide behaves as auto-hide", with([](Input& i) {
         i.fullScreenOnDisplay = true;
         i.now = 105;
       }),
       State::autoHidden, Order::orderOut, false},
      {"keyboard mode holds an auto-hiding bar open", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelIsKey = true;
         // Both flags are needed. The next case has key status alone and hides.
         i.keyboardNavigationEnabled = true;
       }),
       State::heldOpen, Order::unchanged, true},
      {"key status left over after keyboard mode does not", with([](Input& i) {
         i.autoHide = true;
         i.now = 105;
         i.panelIsKey = true;
       }),
       State::autoHidden, Order::orderOut, false},
  };
  for (const auto& c : cases) {
    const SurfaceVisibilityDecision decision = decideSurfaceVisibility(c.input);
    EXPECT_EQ(decision.state, c.state) << c.what;
    EXPECT_EQ(decision.ordering, c.ordering) << c.what;
    // A case that holds returns its own time as the new lastInside. The others return nothing, and
    // the caller keeps its old value.
    EXPECT_EQ(decision.lastInside, c.holds ? std::optional<double>(c.input.now) : std::nullopt) << c.what;
  }
}

TEST(SurfaceVisibility,
     AnAutoHidingBarGoesBetweenPointSixFiveAndPointSevenSevenSecondsAfterThePointerLeaves) {
  // Ticks every 0.12 s; the pointer sits on the bar until 10 s, then moves away.
  SurfaceVisibilityInput input = tick(9);
  input.autoHide = true;
  // The default of 100 would lie in the future of a run that starts at 9. The first tick, with the
  // pointer on the bar, sets it.
  input.lastInside.reset();
  std::optional<double> hiddenAt;
  // The step limit ends the loop after 14.4 s if the bar never hides, and the assertion below then
  // fails.
  for (int step = 0; step <= 120 && !hiddenAt; ++step) {
    input.now = 9 + 0.12 * step;
    // The last tick on the bar is step 8, at 9.96. Step 13 is 0.60 s later and still waits, and
    // step 14, at 10.68, is 0.72 s later and hides.
    input.pointer = input.now <= 10 ? Point{700, 40} : Point{700, 500};
    const SurfaceVisibilityDecision decision = decideSurfaceVisibility(input);
    // An empty lastInside means no change, so it must not overwrite the stored time, or the wait
    // would be lost.
    if (decision.lastInside) input.lastInside = decision.lastInside;
    if (decision.refreshTrash) input.lastTrashRefresh = input.now;
    if (decision.ordering == Order::orderOut) hiddenAt = input.now;
    if (decision.ordering != Order::unchanged) input.panelVisible = decision.ordering == Order::orderFront;
  }
  ASSERT_TRUE(hiddenAt);
  ASSERT_TRUE(input.lastInside);
  EXPECT_GT(*hiddenAt - *input.lastInside, 0.65);
  // The upper bound is the 0.65 s wait plus one tick of 0.12 s. The small addition allows for
  // rounding.
  EXPECT_LE(*hiddenAt - *input.lastInside, 0.77 + 1e-9);
  // The pointer may leave up to one tick after it was last seen inside, so counted from 10 the
  // delay can be that much shorter.
  EXPECT_GT(*hiddenAt - 10, 0.65 - 0.12);

  // Once out, the ticks that follow have nothing to do until the pointer reaches the edge.
  input.now += 0.12;
  EXPECT_TRUE(decideSurfaceVisibility(input).nothingChanged());
  input.pointer = {20, 2};
  EXPECT_EQ(decideSurfaceVisibility(input).ordering, Order::orderFront);
}

TEST(SurfaceVisibility, TheTrashIsRefreshedEveryTwoSecondsWhileTheBarIsNotHidden) {
  SurfaceVisibilityInput input = tick();
  // With no earlier refresh, one is due at once.
  input.lastTrashRefresh.reset();
  EXPECT_TRUE(decideSurfaceVisibility(input).refreshTrash);
  input.lastTrashRefresh = 98;
  EXPECT_FALSE(decideSurfaceVisibility(input).refreshTrash);  // exactly 2 s
  // 2.1 s have passed, just over the limit. The refresh alone is enough for nothingChanged to be
  // false, though the panel stays as it is.
  input.lastTrashRefresh = 97.9;
  EXPECT_TRUE(decideSurfaceVisibility(input).refreshTrash);
  EXPECT_FALSE(decideSurfaceVisibility(input).nothingChanged());
  // Waiting to auto-hide still refreshes it.
  input.autoHide = true;
  // 0.5 s after the pointer was last inside, so the bar is still waiting.
  input.now = 100.5;
  EXPECT_TRUE(decideSurfaceVisibility(input).refreshTrash);
  // The refresh is still overdue, but a hidden bar skips it.
  input.manuallyHidden = true;
  EXPECT_FALSE(decideSurfaceVisibility(input).refreshTrash);
}

}  // namespace
}  // namespace velmora
