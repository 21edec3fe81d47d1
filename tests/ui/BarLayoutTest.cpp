#include <gtest/gtest.h>

#include <vector>

#include "ui/BarLayout.h"
#include "ui/DockLayout.h"

namespace velmora {
namespace {

DockEntry entry(std::string id, DockEntryKind kind) {
  return DockEntry{id, id, std::nullopt, std::nullopt, kind};
}

// Finder, one app, the "section-others" separator, a spacer, a folder and the Trash.
std::vector<DockEntry> mixedEntries() {
  return {entry("finder", DockEntryKind::app),
          entry("app-1", DockEntryKind::app),
          entry("section-others", DockEntryKind::separator),
          entry("other-7", DockEntryKind::spacer),
          entry("other-8", DockEntryKind::folder),
          entry("trash", DockEntryKind::trash)};
}

const Rect kPrimary(0, 0, 1440, 900);
const Rect kPrimaryVisible(0, 0, 1440, 875);  // a 25-point menu bar
const Rect kLeft(-1920, -180, 1920, 1080);

TEST(BarLayout, BottomBarRunsLeftToRightWithHandlesAndSpacerGaps) {
  const BarLayout layout = layoutBar(mixedEntries(), DockEdge::bottom, 48, 1408);
  EXPECT_DOUBLE_EQ(layout.tileSize, 48);
  // 8 + 4 tiles of 56 + a handle and a gap of 14 + 8.
  EXPECT_EQ(layout.size, (Size{268, 72}));
  const std::vector<BarTileSlot> tiles{{0, "finder", Rect(8, 4, 56, 56)},
                                       {1, "app-1", Rect(64, 4, 56, 56)},
                                       {4, "other-8", Rect(148, 4, 56, 56)},
                                       {5, "trash", Rect(204, 4, 56, 56)}};
  EXPECT_EQ(layout.tiles, tiles);
  // The spacer at 134 gets no slot of any kind.
  EXPECT_EQ(layout.handles, (std::vector<BarHandleSlot>{{2, "section-others", Rect(120, 4, 14, 56)}}));
}

TEST(BarLayout, SideBarsRunTopToBottom) {
  for (DockEdge edge : {DockEdge::left, DockEdge::right}) {
    SCOPED_TRACE(dockEdgeName(edge));
    const BarLayout layout = layoutBar(mixedEntries(), edge, 48, 843);
    EXPECT_EQ(layout.size, (Size{72, 268}));
    const std::vector<BarTileSlot> tiles{{0, "finder", Rect(8, 204, 56, 56)},
                                         {1, "app-1", Rect(8, 148, 56, 56)},
                                         {4, "other-8", Rect(8, 64, 56, 56)},
                                         {5, "trash", Rect(8, 8, 56, 56)}};
    EXPECT_EQ(layout.tiles, tiles);
    EXPECT_EQ(layout.handles, (std::vector<BarHandleSlot>{{2, "section-others", Rect(4, 134, 56, 14)}}));
  }
}

TEST(BarLayout, SizesAndSlotsOfUnusualBars) {
  // No entries: only the two insets.
  const BarLayout empty = layoutBar({}, DockEdge::bottom, 64, 60);
  EXPECT_DOUBLE_EQ(empty.tileSize, 28);  // min(60 - 32, 64)
  EXPECT_EQ(empty.size, (Size{16, 52}));
  EXPECT_TRUE(empty.tiles.empty());

  // Two adjacent separators: two handles 14 points apart.
  const BarLayout twin = layoutBar({entry("a", DockEntryKind::app), entry("s1", DockEntryKind::separator),
                                    entry("s2", DockEntryKind::separator), entry("b", DockEntryKind::app)},
                                   DockEdge::bottom, 48, 1000);
  ASSERT_EQ(twin.handles.size(), 2u);
  EXPECT_DOUBLE_EQ(twin.handles[1].frame.minX() - twin.handles[0].frame.minX(), 14);
  EXPECT_DOUBLE_EQ(twin.tiles[1].frame.minX(), twin.handles[1].frame.maxX());

  // Crowded: tiles fall to 12 points and the bar outgrows its length.
  std::vector<DockEntry> many;
  for (int i = 0; i < 60; ++i) many.push_back(entry("app-" + std::to_string(i), DockEntryKind::app));
  const BarLayout crowded = layoutBar(many, DockEdge::bottom, 64, 600);
  EXPECT_DOUBLE_EQ(crowded.tileSize, 12);
  EXPECT_DOUBLE_EQ(crowded.size.width, 16 + 20 * 60);
  EXPECT_GT(crowded.size.width, 600);

  // A fitted bar ends 8 points short of its length.
  const BarLayout fitted =
      layoutBar(std::vector<DockEntry>(many.begin(), many.begin() + 26), DockEdge::bottom, 64, 1000);
  EXPECT_NEAR(fitted.size.width, 1000 - 8, 1e-9);
}

TEST(BarLayout, OwnCornerRadius) {
  EXPECT_DOUBLE_EQ(barOwnCornerRadius(12), 12);
  EXPECT_DOUBLE_EQ(barOwnCornerRadius(36), 20);
  EXPECT_DOUBLE_EQ(barOwnCornerRadius(64), 20);
}

TEST(BarLayout, AvailableLengthIsTheWidthOfABottomBarsDisplayAndTheVisibleHeightOfASideBars) {
  EXPECT_DOUBLE_EQ(availableBarLength(DockEdge::bottom, kPrimary, kPrimaryVisible), 1408);
  EXPECT_DOUBLE_EQ(availableBarLength(DockEdge::left, kPrimary, kPrimaryVisible), 843);
}

TEST(BarLayout, PanelFrameOnItsDisplay) {
  struct Case {
    const char* what;
    DockEdge edge;
    Rect screen;
    Rect visible;
    Size size;
    Point expected;
  };
  const Case cases[] = {
      {"bottom, centred 4 points up", DockEdge::bottom, kLeft, kLeft, {1000, 90}, {-1460, -176}},
      {"bottom bars are not clamped",
       DockEdge::bottom,
       kPrimary,
       Rect(0, 200, 1440, 500),
       {600, 72},
       {420, 4}},
      {"a side bar that fits stays centred", DockEdge::left, kPrimary, kPrimaryVisible, {72, 400}, {4, 250}},
      {"right edge", DockEdge::right, kPrimary, kPrimaryVisible, {72, 400}, {1364, 250}},
      // The menu bar pushes a tall side bar down: 4 points below the visible top.
      {"tall side bar", DockEdge::left, kPrimary, kPrimaryVisible, {72, 860}, {4, 11}},
      // A bottom Dock's work area lifts it: 4 points above the visible bottom.
      {"lifted side bar", DockEdge::right, kPrimary, Rect(0, 300, 1440, 575), {72, 400}, {1364, 304}},
      // Too tall for both: the top wins.
      {"taller than the work area", DockEdge::left, kPrimary, Rect(0, 300, 1440, 575), {72, 700}, {4, 171}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(surfacePanelFrame(c.edge, c.screen, c.visible, c.size), Rect(c.expected, c.size)) << c.what;
  }
}

TEST(BarLayout, EveryPlacementOfASideBarKeepsTheClamp) {
  // A relayout to the artwork's size goes through the same placement as the first one, so the bar
  // does not slide back under the menu bar the way the plain geometry rule would put it.
  const Size artworkSize{80, 870};
  EXPECT_GT(DockLayout::barFrame(DockEdge::left, kPrimary, artworkSize).maxY(), kPrimaryVisible.maxY());
  const Rect relaid = surfacePanelFrame(DockEdge::left, kPrimary, kPrimaryVisible, artworkSize);
  EXPECT_DOUBLE_EQ(relaid.maxY(), kPrimaryVisible.maxY() - 4);
  EXPECT_EQ(placeSurface(DockEdge::left, kPrimary, kPrimaryVisible, artworkSize, 900).panelFrame, relaid);
}

TEST(BarLayout, ABottomBarTooLongForItsDisplayScrollsInAViewExactlyAsWideAsTheAvailableLength) {
  const double length = availableBarLength(DockEdge::bottom, kPrimary, kPrimaryVisible);
  const SurfacePlacement placement =
      placeSurface(DockEdge::bottom, kPrimary, kPrimaryVisible, {2000, 72}, length);
  ASSERT_TRUE(placement.scrollView);
  EXPECT_EQ(placement.scrollView->frame, Rect(0, 0, 1408, 72));
  EXPECT_TRUE(placement.scrollView->horizontalScroller);
  EXPECT_EQ(placement.scrollView->initialScrollOrigin, (Point{0, 0}));  // its first tiles
  EXPECT_DOUBLE_EQ(placement.scrollView->cornerRadius, 14);
  EXPECT_EQ(placement.panelFrame, Rect(16, 4, 1408, 72));  // centred, 4 points above the bottom edge
}

TEST(BarLayout, ASideBarTooLongForItsDisplayShowsItsTop) {
  const double length = availableBarLength(DockEdge::left, kPrimary, kPrimaryVisible);
  const SurfacePlacement placement =
      placeSurface(DockEdge::left, kPrimary, kPrimaryVisible, {72, 1200}, length);
  ASSERT_TRUE(placement.scrollView);
  EXPECT_EQ(placement.scrollView->frame, Rect(0, 0, 72, 843));
  EXPECT_FALSE(placement.scrollView->horizontalScroller);
  EXPECT_EQ(placement.scrollView->initialScrollOrigin, (Point{0, 357}));
  EXPECT_EQ(placement.panelFrame, Rect(4, 28, 72, 843));
}

TEST(BarLayout, ABarThatFitsIsThePanelsContent) {
  const SurfacePlacement exact = placeSurface(DockEdge::bottom, kPrimary, kPrimaryVisible, {1408, 72}, 1408);
  EXPECT_FALSE(exact.scrollView);
  EXPECT_EQ(exact.panelFrame, Rect(16, 4, 1408, 72));
}

TEST(BarLayout, APinDragOrAPressedButtonHoldsTheBarAndItsPanelStill) {
  struct Case {
    bool allowRelayout, mouseDown, pinDrag, firstResponder;
    bool barHolds, panelMoves;
  };
  const Case cases[] = {
      {true, false, false, false, false, true},
      {false, false, false, false, true, false},
      {true, true, false, false, true, false},
      {true, false, true, false, true, false},
      // Keyboard navigation holds the bar's tiles, not the panel.
      {true, false, false, true, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(barHoldsStill(c.allowRelayout, c.mouseDown, c.pinDrag, c.firstResponder), c.barHolds);
    EXPECT_EQ(surfaceMayMovePanel(c.allowRelayout, c.mouseDown, c.pinDrag), c.panelMoves);
  }
}

}  // namespace
}  // namespace velmora
