/*
 * Drives WindowSpaceManager through ticks on a virtual clock and checks which windows it shrinks,
 * moves or puts back around a reserved bar. A window is first only observed; if a later pass finds
 * it still over the bar it is resized and a record of its original frame is kept, or a failed
 * frame is noted when the size is refused. Records serve to restore windows when the bar hides or
 * the feature stops, unless the user has moved them since. Time must therefore advance between
 * ticks, and most tests need one pass to observe and another to act.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsTestMac.h"
#include "windows/WindowSpaceManager.h"

namespace velmora {
namespace {

using sim::SimAppWindow;
using sim::SimWindowWrites;
using testing::WindowsMac;

// A bottom bar on the one 1440 x 900 display: windows may use the display down to 820.
ReservedStrip bottomBar() {
  // Targets follow the safe frame's bottom at 820, not the bar's own top at 824, so an adjusted
  // window ends 4 points above the bar.
  return {"display", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 820), Rect(300, 824, 840, 72)};
}
// A window reaching down over the bar, and where it is put.
const Rect kTall(100, 100, 600, 780);
// Same origin as kTall with the height cut to the safe bottom: 820 - 100 = 720, where kTall
// reached 880.
const Rect kClear(100, 100, 600, 720);

struct Spacing {
  Spacing() : pid(mac.launch("Editor")), manager(mac.services()) {
    manager.setWindowSpaceEnabled(true);
    manager.setStrips({bottomBar()});
  }
  // One idle pass, six presence ticks after the last (just past the throttle's interval).
  void pass() {
    mac.sim.dispatch.advance(0.72);
    manager.tick();
  }
  // Counts requests, not successes: a size the window refuses is still in the log.
  int sizeWrites() {
    const auto sets = mac.setsOf(pid);
    return static_cast<int>(std::count(sets.begin(), sets.end(), "AXSize"));
  }

  WindowsMac mac;
  int32_t pid;
  WindowSpaceManager manager;
};

TEST(WindowSpaceManager, AWindowOverTheBarShrinksOnceStillAndGoesBackWhenTheBarGoes) {
  for (SimWindowWrites writes : {SimWindowWrites::accept, SimWindowWrites::applyLater}) {
    SCOPED_TRACE(writes == SimWindowWrites::accept ? "taken at once" : "taken later");
    Spacing s;
    SimAppWindow appWindow;
    appWindow.writes = writes;
    const int window = s.mac.addWindow(s.pid, kTall, appWindow);

    s.manager.tick();  // first seen: only observed
    EXPECT_EQ(s.mac.frameOf(window), kTall);
    EXPECT_TRUE(s.manager.records().empty());

    s.pass();  // still for 0.7 s
    // Gives the applyLater window time to take its new size before the frame is checked.
    s.mac.sim.dispatch.advance(0.3);
    EXPECT_EQ(s.mac.frameOf(window), kClear);
    EXPECT_EQ(s.manager.records().size(), 1u);

    // Passes meanwhile change nothing: a frame the window took late is not the user's doing.
    s.pass();
    s.pass();
    EXPECT_EQ(s.manager.records().size(), 1u);
    EXPECT_EQ(s.sizeWrites(), 1);

    // With no strips there is nothing to keep clear of, so the next pass restores the recorded
    // frame and drops the record.
    s.manager.setStrips({});  // the bar hides
    s.pass();
    s.mac.sim.dispatch.advance(0.3);
    EXPECT_EQ(s.mac.frameOf(window), kTall);
    EXPECT_TRUE(s.manager.records().empty());
  }
}

TEST(WindowSpaceManager, PassesNeedTheSwitchTrustNoOtherButtonAndTheThrottle) {
  Spacing s;
  const int window = s.mac.addWindow(s.pid, kTall);
  // lastTick stands still when a pass is turned away, so comparing it with this value shows that
  // neither blocked pass ran.
  const double start = s.manager.lastTick();

  s.manager.setWindowSpaceEnabled(false);
  s.pass();
  s.manager.setWindowSpaceEnabled(true);
  s.mac.accessibility().setTrusted(false);
  s.pass();
  s.mac.accessibility().setTrusted(true);
  EXPECT_EQ(s.manager.lastTick(), start);
  EXPECT_TRUE(s.manager.observations().empty());

  // The primary button alone permits a pass, as the drag test shows; with the secondary also held,
  // even a tick past the throttle observes nothing.
  for (int button : {1, 0}) {  // secondary alone, then with the primary
    s.mac.sim.mac.windowServer().mouseDown({5, 5}, button);
  }
  s.pass();
  EXPECT_TRUE(s.manager.observations().empty());
  s.mac.sim.mac.windowServer().mouseUp({5, 5}, 0);
  s.mac.sim.mac.windowServer().mouseUp({5, 5}, 1);

  s.pass();
  const double first = s.manager.lastTick();
  // 0.5 is inside the throttle interval, so this tick leaves lastTick alone. The further 0.22
  // brings the total to 0.72, the same step pass() uses, and the window observed at first is then
  // shrunk.
  s.mac.sim.dispatch.advance(0.5);
  s.manager.tick();
  EXPECT_EQ(s.manager.lastTick(), first);
  EXPECT_EQ(s.mac.frameOf(window), kTall);
  s.mac.sim.dispatch.advance(0.22);
  s.manager.tick();
  EXPECT_EQ(s.mac.frameOf(window), kClear);
}

TEST(WindowSpaceManager, TheUserWinsARecordedWindowMovedIsJudgedAfreshWithoutARestore) {
  Spacing s;
  const int window = s.mac.addWindow(s.pid, kTall);
  s.manager.tick();
  s.pass();
  ASSERT_EQ(s.mac.frameOf(window), kClear);

  const Rect moved(400, 300, 600, 700);  // down over the bar again, by the user
  s.mac.windows().setFrame(window, moved);
  // The frame no longer matches what was written, so this pass drops the record and observes the
  // window anew. The next one shrinks it: 820 - 300 leaves a height of 520.
  s.pass();
  EXPECT_EQ(s.mac.frameOf(window), moved);
  EXPECT_TRUE(s.manager.records().empty());
  s.pass();
  EXPECT_EQ(s.mac.frameOf(window), Rect(400, 300, 600, 520));
  // The original is where the user put it, not where the window first stood.
  ASSERT_EQ(s.manager.records().size(), 1u);
  EXPECT_EQ(s.manager.records().begin()->second.original, moved);
}

TEST(WindowSpaceManager, ARefusedSizeIsNotAskedAgainUntilTheWindowOrTheStripsChange) {
  Spacing s;
  SimAppWindow appWindow;
  appWindow.writes = SimWindowWrites::refuseSize;
  const int window = s.mac.addWindow(s.pid, kTall, appWindow);
  s.mac.accessibility().clearCalls();
  // The first pass observes, the second asks and is refused, and the remaining two must stay
  // silent because the failed frame is remembered.
  for (int i = 0; i < 4; ++i) s.pass();
  EXPECT_EQ(s.sizeWrites(), 1);
  EXPECT_EQ(s.manager.failedFrames().size(), 1u);
  EXPECT_TRUE(s.manager.records().empty());

  ReservedStrip taller = bottomBar();
  // Raising the safe bottom to 810 changes the target height from 720 to 710, which makes the
  // earlier refusal stale and allows one more request.
  taller.safeFrame.size.height = 810;
  s.manager.setStrips({taller});
  s.pass();
  EXPECT_EQ(s.sizeWrites(), 2);
  EXPECT_EQ(s.mac.frameOf(window), kTall);
}

TEST(WindowSpaceManager, WindowsThatCannotShrinkOrCannotBeToldApartAreLeftAlone) {
  // Takes a pointer to one of the listed-key flags and returns a set-up step that adds a window
  // whose list entry lacks just that key.
  const auto listedWithout = [](bool sim::SimListedKeys::*key) {
    return [key](Spacing& s) {
      SimAppWindow appWindow;
      appWindow.listedKeys.*key = false;
      s.mac.addWindow(s.pid, kTall, appWindow);
    };
  };
  struct Case {
    std::string name;
    std::function<void(Spacing&)> setUp;
  };
  const std::vector<Case> cases = {
      {"minimum size taller than the target",
       [](Spacing& s) {
         SimAppWindow appWindow;
         appWindow.minimumSize = Size{300, 750};
         s.mac.addWindow(s.pid, kTall, appWindow);
       }},
      {"two windows within 6 points",
       [](Spacing& s) {
         s.mac.addWindow(s.pid, kTall);
         // The copy spans 94 to 874, so it is over the bar too; both windows would be shrunk if
         // they could be told apart.
         s.mac.addWindow(s.pid, kTall.offsetBy(6, -6));
       }},
      {"one window listed twice",
       [](Spacing& s) {
         s.mac.addWindow(s.pid, kTall);
         s.mac.sim.mac.windowServer().addForeignWindow(
             {.ownerPID = s.pid, .ownerName = "Editor", .layer = 0, .bounds = kTall.offsetBy(3, 3)});
       }},
      {"not in the window list",
       [](Spacing& s) {
         SimAppWindow appWindow;
         appWindow.listed = false;
         s.mac.addWindow(s.pid, kTall, appWindow);
       }},
      // An entry without a layer is not a layer-0 window; nor is one without an owner or bounds used.
      {"listed without a layer", listedWithout(&sim::SimListedKeys::layer)},
      {"listed without an owner", listedWithout(&sim::SimListedKeys::ownerPID)},
      {"listed without bounds", listedWithout(&sim::SimListedKeys::bounds)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spacing s;
    c.setUp(s);
    s.mac.accessibility().clearCalls();
    // One pass to observe, one that would shrink, and one to spare.
    for (int i = 0; i < 3; ++i) s.pass();
    EXPECT_EQ(s.sizeWrites(), 0);
    EXPECT_TRUE(s.manager.records().empty());
    // Separates this from a refusal: these windows are never asked, so no failure is noted either.
    EXPECT_TRUE(s.manager.failedFrames().empty());
  }
}

TEST(WindowSpaceManager, AnAppListingMoreThan64WindowsIsSkippedButItsVanishedRecordsGo) {
  Spacing s;
  const int recorded = s.mac.addWindow(s.pid, kTall);
  s.manager.tick();
  s.pass();
  ASSERT_EQ(s.manager.records().size(), 1u);

  // Each window reaches down to 880 and so would need shrinking. They stand 7 points apart, beyond
  // the 6 of the look-alike case, so the count is what stops the writes.
  for (int i = 0; i < 65; ++i) s.mac.addWindow(s.pid, Rect(10 + 7 * i, 100, 300, 780));
  s.mac.windows().removeWindow(recorded);
  // Removes the recorded window's own shrink from the log, which would otherwise count as a size
  // write below.
  s.mac.accessibility().clearCalls();
  s.pass();
  s.pass();
  EXPECT_TRUE(s.manager.records().empty());
  EXPECT_EQ(s.sizeWrites(), 0);
}

TEST(WindowSpaceManager, AHungAppCostsEachCallItsOwnTimeoutNotTheSystemDefault) {
  Spacing s;
  for (int i = 0; i < 3; ++i) s.mac.addWindow(s.pid, Rect(320 + 200 * i, 100, 150, 780));
  s.manager.tick();
  s.pass();
  ASSERT_EQ(s.manager.records().size(), 3u);

  // The windows stop answering; the application element still does.
  for (int window : s.mac.windows().windowsOf(s.pid)) s.mac.windows().setWindowLatency(window, 30);
  // Moves past the throttle, so the tick really does reach the hung windows.
  s.mac.sim.dispatch.advance(1);
  double before = s.mac.sim.dispatch.now();
  s.manager.tick();
  // Allows one timeout for each of the three windows; a second call to a window that had already
  // timed out would break the bound.
  EXPECT_LE(s.mac.sim.dispatch.now() - before, 3 * WindowSpaceManager::kMessagingTimeout + 1e-9);

  // At quit as well: one timeout per call.
  before = s.mac.sim.dispatch.now();
  s.manager.resetWindowSpace();
  EXPECT_LE(s.mac.sim.dispatch.now() - before, 3 * WindowSpaceManager::kMessagingTimeout + 1e-9);
  // Records go even though no window could answer to be restored.
  EXPECT_TRUE(s.manager.records().empty());
}

TEST(WindowSpaceManager, QuittingPutsBackEveryMovedWindowThatTheUserLeftWhereItWasPut) {
  for (bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "reset at quit" : "switched off");
    Spacing s;
    const int left = s.mac.addWindow(s.pid, Rect(10, 100, 400, 780));
    // The three heights differ, so a restore that mixed up the records would show.
    const int middle = s.mac.addWindow(s.pid, Rect(500, 100, 400, 790));
    const int right = s.mac.addWindow(s.pid, Rect(1000, 100, 400, 800));
    s.manager.tick();
    s.pass();
    ASSERT_EQ(s.manager.records().size(), 3u);

    s.mac.windows().setFrame(middle, Rect(520, 100, 400, 720));                 // moved by the user
    // Half a point of drift still counts as where it was put, and the restore returns to the exact
    // original, not to the drifted origin.
    s.mac.windows().setFrame(right, s.mac.frameOf(right).offsetBy(0.5, -0.5));  // within half a point
    if (quit) {
      s.manager.resetWindowSpace();
    } else {
      s.manager.setWindowSpaceEnabled(false);
    }
    EXPECT_EQ(s.mac.frameOf(left), Rect(10, 100, 400, 780));
    EXPECT_EQ(s.mac.frameOf(middle), Rect(520, 100, 400, 720));
    EXPECT_EQ(s.mac.frameOf(right), Rect(1000, 100, 400, 800));
    EXPECT_FALSE(s.manager.enabled());
    EXPECT_TRUE(s.manager.records().empty());
    EXPECT_TRUE(s.manager.observations().empty());
  }
}

TEST(WindowSpaceManager, ADraggedWindowStopsOnTheBarAtOnceAndOnlyTheFocusedOneIsLookedAt) {
  Spacing s;
  const int dragged = s.mac.addWindow(s.pid, Rect(100, 100, 600, 500));
  const int other = s.mac.addWindow(s.pid, Rect(800, 100, 600, 790));
  s.mac.windows().setFocusedWindow(s.pid, dragged);
  s.mac.sim.mac.processTable().activate(s.pid);
  s.mac.sim.dispatch.runUntilIdle();
  // The press is on neither window, so it is focus and not the pointer's position that decides
  // which one is treated as dragged.
  s.mac.sim.mac.windowServer().mouseDown({5, 5});

  s.manager.tick();
  s.mac.windows().setFrame(dragged, Rect(100, 350, 600, 500));  // the user drags it down over the bar
  s.mac.sim.dispatch.advance(0.12);
  s.manager.tick();  // no throttle while the button is down
  // The window is moved up rather than shrunk: 820 - 500 gives y = 320 with the size kept. The
  // other window reaches 890 and stays there, since it lacks focus.
  EXPECT_EQ(s.mac.frameOf(dragged), Rect(100, 320, 600, 500));
  EXPECT_EQ(s.mac.frameOf(other), Rect(800, 100, 600, 790));
}

}  // namespace
}  // namespace velmora
