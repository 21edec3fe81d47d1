/*
 * Drags the bar's resize handle with simulated mouse events and checks the icon size it shows and
 * reports. A press, moves and a release turn the pointer's travel across the bar into points added
 * to the starting size, and the resize callback gets the result on release. The bar's edge decides
 * which axis and direction count. Accessibility steps use the same callback without a drag, and
 * the drawing tests read the panel's pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/PixelProbe.h"
#include "kit/KitTestMac.h"
#include "ui/DockPanel.h"
#include "ui/DockResizeHandle.h"
#include "ui/DockTileView.h"

namespace velmora {
namespace {

using graphics::testing::boundsOf;

// A bar view as the handle sees it: a view that knows its edge.
struct FakeBarView : kit::View, DockTileBar {
  FakeBarView(Rect frame, DockEdge edge) : kit::View(frame), edge(edge) {}
  DockEdge barEdge() const override { return edge; }
  const BarActions& actions() const override { return noActions; }
  void updateMagnification() override {}
  DockEdge edge;
  // actions() returns a reference, so the empty set must live as long as the view.
  BarActions noActions;
};

// Icon size 48 throughout. A bottom bar panel at (100, 100), 300 × 64, with the handle at (50, 0, 14, 64)
// of the bar: its middle is the screen point (157, 132). A side bar panel at (1300, 100), 64 × 300, with
// the handle at (0, 100, 64, 14): its middle is (1332, 207).
struct HandleBench {
  explicit HandleBench(DockEdge edge = DockEdge::bottom) {
    const bool bottom = edge == DockEdge::bottom;
    panel->setFrame(bottom ? Rect(100, 100, 300, 64) : Rect(1300, 100, 64, 300), false);
    auto bar = std::make_shared<FakeBarView>(Rect({0, 0}, panel->frame().size), edge);
    handle = std::make_shared<DockResizeHandle>(mac.app, bottom, 48);
    handle->setFrame(bottom ? Rect(50, 0, 14, 64) : Rect(0, 100, 64, 14));
    // The callback captures this, so a bench must stay where it was built; the tests construct it
    // in place and never copy it.
    handle->resize = [this](double size) { reported.push_back(size); };
    bar->addSubview(handle);
    panel->contentView()->addSubview(bar);
    panel->orderFront();
    // Screen coordinates: panel origin plus handle origin plus half the handle, so 100 + 50 + 7 =
    // 157 across and 100 + 32 = 132 up for the bottom bar.
    middle = bottom ? Point{157, 132} : Point{1332, 207};
  }

  void drag(Point by) {
    mac.server().mouseDown(middle);
    const Point to{middle.x + by.x, middle.y + by.y};
    mac.server().moveMouse(to);
    mac.server().mouseUp(to);
  }

  graphics::Image content() { return *mac.shown(*panel); }

  kit::testing::KitTestMac mac;
  std::shared_ptr<DockPanel> panel = std::make_shared<DockPanel>(mac.app);
  std::shared_ptr<DockResizeHandle> handle;
  Point middle;
  std::vector<double> reported;
};

// TEST_F needs a default constructor, so the fixture gets the bottom bar; tests for other edges
// build a HandleBench themselves.
struct HandleFixture : ::testing::Test, HandleBench {};

TEST_F(HandleFixture, DraggingAlongABottomBarReportsTheClampedSizeOncePerRelease) {
  struct Case {
    Point by;
    double size;
  };
  // Upward travel adds to 48 and the result is held within 16 to 128: 48 + 200 gives 128, 48 - 100
  // gives 16. Sideways travel is ignored, and a press without movement still reports 48. All cases
  // share one handle, so the third also shows that a drag starts from 48 and not from the previous
  // result: 128 - 100 would be 28.
  const std::vector<Case> cases = {
      {{0, 30}, 78}, {{0, 200}, 128}, {{0, -100}, 16}, {{0, 0}, 48}, {{40, 0}, 48}};
  for (const Case& c : cases) {
    reported.clear();
    drag(c.by);
    EXPECT_EQ(reported, std::vector<double>{c.size}) << c.by.x << ", " << c.by.y;
    EXPECT_FALSE(handle->start());
  }
}

TEST(DockResizeHandle, MovingAwayFromASideBarsEdgeEnlarges) {
  struct Case {
    DockEdge edge;
    Point by;
    double size;
  };
  // Away from the edge is left for a right bar and right for a left one, so -20 and 20 both give
  // 48 + 20 = 68. The edge comes from the bar view; the panel's position is the same for both.
  const std::vector<Case> cases = {{DockEdge::right, {-20, 0}, 68},
                                   {DockEdge::right, {20, 0}, 28},
                                   {DockEdge::left, {20, 0}, 68},
                                   {DockEdge::right, {0, 30}, 48}};
  for (const Case& c : cases) {
    HandleBench bench(c.edge);
    bench.drag(c.by);
    EXPECT_EQ(bench.reported, std::vector<double>{c.size}) << dockEdgeName(c.edge) << " " << c.by.x;
  }
}

TEST_F(HandleFixture, ADragShowsTheTruncatedSizeUntilTheBarIsRebuilt) {
  EXPECT_EQ(handle->accessibilityRole(), kit::AccessibilityRole::slider);
  EXPECT_EQ(handle->accessibilityLabel(), "Dock icon size");
  EXPECT_EQ(handle->accessibilityValue(), kit::AccessibilityValue(48.0));
  EXPECT_FALSE(handle->toolTip());

  mac.server().mouseDown(middle);
  mac.server().moveMouse({middle.x, middle.y + 30.6});
  EXPECT_EQ(handle->toolTip(), "Dock size: 78");
  EXPECT_EQ(handle->accessibilityValue(), kit::AccessibilityValue(78.0));
  EXPECT_TRUE(reported.empty());
  mac.server().mouseUp({middle.x, middle.y + 30.6});
  ASSERT_EQ(reported.size(), 1u);
  // The callback gets the full 78.6, while the tooltip and accessibility value drop the fraction.
  // The comparison tolerates floating-point rounding in the pointer arithmetic.
  EXPECT_DOUBLE_EQ(reported[0], 78.6);
  EXPECT_EQ(handle->toolTip(), "Dock size: 78");
  EXPECT_EQ(handle->accessibilityValue(), kit::AccessibilityValue(78.0));
}

TEST_F(HandleFixture, TheCursorRectCoversTheHandleWithTheCursorForItsAxis) {
  mac.server().moveMouse(middle);
  EXPECT_EQ(handle->cursorRects(),
            (std::vector<kit::CursorRect>{{Rect(0, 0, 14, 64), kit::Cursor::resizeUpDown}}));
  EXPECT_TRUE(handle->acceptsFirstMouse(nullptr));

  DockResizeHandle side(mac.app, false, 48);
  side.setFrame(Rect(0, 0, 64, 14));
  // This handle is in no window, so the test asks for its cursor rects directly.
  side.resetCursorRects();
  EXPECT_EQ(side.cursorRects(),
            (std::vector<kit::CursorRect>{{Rect(0, 0, 64, 14), kit::Cursor::resizeLeftRight}}));
}

TEST(DockResizeHandle, AccessibilityStepsGoFromTheBuiltSizeAndFailWithoutACallback) {
  kit::testing::KitTestMac mac;
  struct Case {
    double initial;
    double incremented;
    double decremented;
  };
  // Steps are 4 points with the drag's limits: 126 + 4 = 130 becomes 128, and 18 - 4 = 14 becomes
  // 16. The second increment repeats the first value because reporting a size does not move the
  // base; a running total from 48 would reach 56.
  for (const Case& c : std::vector<Case>{{126, 128, 122}, {18, 22, 16}, {48, 52, 44}}) {
    DockResizeHandle handle(mac.app, true, c.initial);
    std::vector<double> reported;
    handle.resize = [&](double size) { reported.push_back(size); };
    EXPECT_TRUE(handle.accessibilityPerformIncrement());
    EXPECT_TRUE(handle.accessibilityPerformIncrement());
    EXPECT_TRUE(handle.accessibilityPerformDecrement());
    EXPECT_EQ(reported, (std::vector<double>{c.incremented, c.incremented, c.decremented}));

    handle.resize = nullptr;
    EXPECT_FALSE(handle.accessibilityPerformIncrement());
    EXPECT_FALSE(handle.accessibilityPerformDecrement());
  }
}

TEST_F(HandleFixture, WithoutACallbackADragReportsNothingAndKeepsWorking) {
  handle->resize = nullptr;
  drag({0, 30});
  EXPECT_FALSE(handle->start());
  // The dragged size is kept even though nobody was told of it.
  EXPECT_EQ(handle->size(), 78);
}

// Any pixel that is not fully transparent counts as drawn, so the bounds also catch stray marks
// outside the line.
auto drawn = [](graphics::Rgba8 pixel) { return pixel.alpha > 0; };

// The handle starts at x 50 and is 14 wide, which puts the line at 50 + 7 = 57; its length is 64 -
// 2 × 8 = 48.
TEST_F(HandleFixture, DrawsTheSeparatorLineAcrossABottomBar) {
  // x = mid-x, 8 points short of each end.
  EXPECT_EQ(boundsOf(content(), drawn), Rect(57, 8, 1, 48));
}

TEST(DockResizeHandle, DrawsTheSeparatorLineAlongASideBarOrNothingWhenTurnedOff) {
  HandleBench bench(DockEdge::right);
  // The same geometry turned: y is 100 + 7 = 107, and the line runs 48 points across the 64-point
  // bar.
  EXPECT_EQ(boundsOf(bench.content(), drawn), Rect(8, 107, 48, 1));

  // The redraw is requested and carried out before the pixels are read, so the image reflects the
  // new setting. With nothing drawn, boundsOf returns an empty result.
  bench.handle->drawsSeparator = false;
  bench.handle->setNeedsDisplay(true);
  bench.panel->displayIfNeeded();
  EXPECT_FALSE(boundsOf(bench.content(), drawn));
}

}  // namespace
}  // namespace velmora
