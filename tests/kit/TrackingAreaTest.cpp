/*
 * Moves a simulated pointer across views in a panel and compares the enter and exit messages that
 * their tracking areas send with an expected log. The views and the fixture share that log, so the
 * order of messages across views is checked too. Screen points become view points by subtracting
 * the panel's origin and then the view's: 120, 130 less 100, 100 and 10, 10 gives 10, 20. Areas
 * are brought up to date on a pointer move, not at the moment the geometry changes, so a test has
 * to move the pointer before it looks at the log or at the update counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/KitTestMac.h"
#include "kit/RecordingView.h"
#include "kit/TrackingArea.h"

namespace velmora::kit {
namespace {

using testing::Log;
using testing::RecordingView;

// Tracks itself the way the bar's tiles do: one area of its visible rectangle, replaced on every
// update.
class TrackedView : public RecordingView {
 public:
  TrackedView(Log& log, std::string name, Rect frame,
              TrackingAreaOptions options = TrackingAreaOption::mouseEnteredAndExited |
                                            TrackingAreaOption::activeAlways |
                                            TrackingAreaOption::inVisibleRect)
      : RecordingView(log, std::move(name), frame), options_(options) {}

  // The previous area is kept in a member so that it can be taken out here; otherwise each update
  // would leave one more area on the view and a crossing could be reported several times. The
  // rectangle is empty because inVisibleRect makes the area follow the view's visible part
  // instead.
  void updateTrackingAreas() override {
    ++updates;
    if (tracking_) removeTrackingArea(tracking_.get());
    tracking_ = std::make_shared<TrackingArea>(Rect(), options_, this);
    addTrackingArea(tracking_);
    RecordingView::updateTrackingAreas();
  }

  // Counts the rebuilds, which lets the tests tell a needed update from a superfluous one.
  int updates = 0;

 private:
  TrackingAreaOptions options_;
  std::shared_ptr<TrackingArea> tracking_;
};

// Member order matters: the panel is made from mac, and both views are handed the log, so those
// two have to be constructed first.
struct TrackingFixture : ::testing::Test {
  TrackingFixture() {
    panel->contentView()->addSubview(first);
    panel->contentView()->addSubview(second);
  }

  testing::KitTestMac mac;
  Log log;
  std::shared_ptr<Panel> panel = mac.panel(Rect(100, 100, 300, 60));
  std::shared_ptr<TrackedView> first = std::make_shared<TrackedView>(log, "first", Rect(10, 10, 40, 40));
  std::shared_ptr<TrackedView> second = std::make_shared<TrackedView>(log, "second", Rect(60, 10, 40, 40));
};

// The second move stays inside the first view and logs nothing. The third crosses straight into
// the second view, and that one move yields the exit and then the enter, each in its own view's
// coordinates: x 170 is 60 in the first and 10 in the second.
TEST_F(TrackingFixture, OwnersHearThePointerEnterAndLeaveAsItMoves) {
  mac.server().moveMouse({120, 130});
  mac.server().moveMouse({130, 131});
  mac.server().moveMouse({170, 130});
  mac.server().moveMouse({500, 500});
  EXPECT_EQ(log, (Log{"first mouseEntered 10,20", "first mouseExited 60,20", "second mouseEntered 10,20",
                      "second mouseExited 340,390"}));
  // The areas were built once, before the first move, and never again for moves alone.
  EXPECT_EQ(first->updates, 1);
  EXPECT_EQ(second->updates, 1);
}

TEST_F(TrackingFixture, AreasAreRebuiltAfterGeometryChangesAndIgnoreHiddenViews) {
  // A move away from both views builds the areas for the first time, so the count of 2 below
  // stands for exactly one rebuild after the frame change.
  mac.server().moveMouse({500, 500});
  // The view now covers screen x 250 to 290, so the move to 260 enters it at 10. Its sibling did
  // not change and keeps its count of 1.
  first->setFrame(Rect(150, 10, 40, 40));
  mac.server().moveMouse({260, 130});
  EXPECT_EQ(first->updates, 2);
  EXPECT_EQ(second->updates, 1);
  EXPECT_EQ(log, (Log{"first mouseEntered 10,20"}));

  // An area replaced while the pointer is in it goes without an exit; the new one enters on the next
  // move, as on the platform.
  log.clear();
  first->setFrame(Rect(150, 10, 41, 40));
  mac.server().moveMouse({261, 130});
  EXPECT_EQ(log, (Log{"first mouseEntered 11,20"}));

  log.clear();
  // The next point lies over the second view, which would log an enter at 10,20 if it were
  // visible. Only the first view's exit remains, at 170 - 250 = -80.
  second->setHidden(true);
  mac.server().moveMouse({170, 130});
  EXPECT_EQ(log, (Log{"first mouseExited -80,20"}));
}

// The second area covers the whole view but is active only in a key window, which this panel is
// not. The point 50,40 lies in that area alone and logs nothing; 5,5 lies in both, yet gives a
// single enter from the small one.
TEST_F(TrackingFixture, AreasFollowTheirRectangleAndActivation) {
  auto corner = std::make_shared<RecordingView>(log, "corner", Rect(200, 0, 100, 60));
  corner->addTrackingArea(std::make_shared<TrackingArea>(
      Rect(0, 0, 10, 10), TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeAlways,
      corner.get()));
  corner->addTrackingArea(std::make_shared<TrackingArea>(
      Rect(0, 0, 100, 60), TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeInKeyWindow,
      corner.get()));
  panel->contentView()->addSubview(corner);

  mac.server().moveMouse({350, 140});
  EXPECT_TRUE(log.empty());
  mac.server().moveMouse({305, 105});
  EXPECT_EQ(log, (Log{"corner mouseEntered 5,5"}));
}

TEST_F(TrackingFixture, LeavingForAnotherWindowExitsAndEntersThere) {
  auto other = mac.panel(Rect(400, 100, 100, 60));
  auto third = std::make_shared<TrackedView>(log, "third", Rect(0, 0, 100, 60));
  other->contentView()->addSubview(third);
  // Another application's window over the left half of the first tile.
  mac.server().addForeignWindow(
      {.ownerPID = 77,
       .layer = 25,
       .bounds = mac.sim.mac.screens().topLeftFromBottomLeft(Rect(100, 100, 30, 60))});

  // The pointer enters the uncovered right half of the first tile, then leaves it without leaving
  // its rectangle, because the foreign window lies on top at x 120.
  mac.server().moveMouse({140, 130});
  mac.server().moveMouse({120, 130});
  mac.server().moveMouse({450, 130});
  mac.server().moveMouse({140, 130});
  // Ordering the panel out under the pointer produces no exit, even after another move. Across
  // windows an exit need not come first either: on the way back the first tile enters before the
  // third exits.
  panel->orderOut();
  mac.server().moveMouse({141, 130});
  EXPECT_EQ(log, (Log{"first mouseEntered 30,20", "first mouseExited 10,20", "third mouseEntered 50,30",
                      "first mouseEntered 30,20", "third mouseExited -260,30"}));
}

// During the drag the pointer passes over the second view, which logs nothing, and the first
// view's exit is held back. Only the area with enabledDuringMouseDrag reports, and its enter comes
// before the drag event of the same move. The drag events themselves keep going to the view that
// was pressed.
TEST_F(TrackingFixture, DragsFreezeAreasThatDoNotTrackThem) {
  auto dragAware = std::make_shared<TrackedView>(
      log, "aware", Rect(110, 10, 40, 40),
      TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeAlways |
          TrackingAreaOption::inVisibleRect | TrackingAreaOption::enabledDuringMouseDrag);
  panel->contentView()->addSubview(dragAware);

  mac.server().moveMouse({120, 130});
  mac.server().mouseDown({120, 130});
  mac.server().moveMouse({170, 130});
  mac.server().moveMouse({220, 130});
  mac.server().mouseUp({220, 130});
  EXPECT_EQ(log, (Log{"first mouseEntered 10,20", "first mouseDown 10,20", "first mouseDragged 60,20",
                      "aware mouseEntered 10,20", "first mouseDragged 110,20", "first mouseUp 110,20"}));

  // The first move after the release brings the frozen areas up to date.
  log.clear();
  mac.server().moveMouse({221, 130});
  EXPECT_EQ(log, (Log{"first mouseExited 111,20"}));
}

}  // namespace
}  // namespace velmora::kit
