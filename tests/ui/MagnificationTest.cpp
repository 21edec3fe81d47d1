#include <gtest/gtest.h>

#include <vector>

#include "ui/BarLayout.h"
#include "ui/Magnification.h"

namespace velmora {
namespace {

MagnificationConditions magnifying() {
  MagnificationConditions conditions;
  conditions.magnificationEnabled = true;
  return conditions;
}

// Five apps at icon size 48: tiles 56 wide, centres along the bar at 36, 92, 148, 204 and 260.
struct FiveTileBar {
  explicit FiveTileBar(DockEdge edge) : edge(edge) {
    std::vector<DockEntry> entries;
    for (int i = 0; i < 5; ++i) {
      entries.push_back({"app-" + std::to_string(i), "App", std::nullopt, std::nullopt, DockEntryKind::app});
    }
    layout = layoutBar(entries, this->edge, 48, 1000);
    for (const auto& tile : layout.tiles) frames.push_back(tile.frame);
    bounds = Rect(Point{0, 0}, layout.size);
  }

  std::optional<std::vector<double>> scales(Point pointer, double largeSize,
                                            MagnificationConditions conditions = magnifying()) const {
    return magnificationScales(conditions, edge, layout.tileSize, largeSize, frames, bounds, pointer);
  }

  DockEdge edge;
  BarLayout layout;
  std::vector<Rect> frames;
  Rect bounds;
};

void expectScales(const std::optional<std::vector<double>>& scales, const std::vector<double>& expected) {
  ASSERT_TRUE(scales);
  ASSERT_EQ(scales->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR((*scales)[i], expected[i], 1e-9) << "tile " << i;
}

TEST(Magnification, AmountIsCappedAtAThirdAndABit) {
  EXPECT_DOUBLE_EQ(magnificationAmount(48, 96), 0.35);
  EXPECT_NEAR(magnificationAmount(48, 56), 1.0 / 6, 1e-12);
  EXPECT_DOUBLE_EQ(magnificationAmount(48, 48), 0);
  EXPECT_DOUBLE_EQ(magnificationAmount(48, 40), 0);  // a large size below the tile size
}

TEST(Magnification, SizesAlongABottomBarUnderThePointer) {
  const FiveTileBar bar(DockEdge::bottom);
  // Over the first tile's centre: 1.35 there, falling off over 2.5 tile sizes (120 points).
  const double w1 = 1 - 56.0 / 120;
  const double w2 = 1 - 112.0 / 120;
  expectScales(bar.scales({36, 30}, 96), {1.35, 1 + 0.35 * w1 * w1, 1 + 0.35 * w2 * w2, 1, 1});
  // Half-way between two tiles both grow alike; the bar's height plays no part.
  const double half = 1 - 28.0 / 120;
  const double far = 1 - 84.0 / 120;
  expectScales(bar.scales({120, 2}, 96), {1 + 0.35 * far * far, 1 + 0.35 * half * half,
                                          1 + 0.35 * half * half, 1 + 0.35 * far * far, 1});
  // Exactly 2.5 tile sizes from the pointer a tile stays at 1.
  const auto atRange = bar.scales({36 + 120, 30}, 96);
  ASSERT_TRUE(atRange);
  EXPECT_DOUBLE_EQ(atRange->front(), 1);
  EXPECT_GT((*atRange)[1], 1);
}

TEST(Magnification, SideBarsMagnifyAlongY) {
  const FiveTileBar bar(DockEdge::left);
  // Tiles of a side bar run from the top: the first tile's centre is at y = 260.
  const double w1 = 1 - 56.0 / 120;
  const double w2 = 1 - 112.0 / 120;
  expectScales(bar.scales({30, 260}, 96), {1.35, 1 + 0.35 * w1 * w1, 1 + 0.35 * w2 * w2, 1, 1});
}

TEST(Magnification, APointerOutsideTheBarReturnsEveryTileToOne) {
  const FiveTileBar bar(DockEdge::bottom);
  expectScales(bar.scales({36, 72}, 96), {1, 1, 1, 1, 1});  // the bar's top edge is outside
  expectScales(bar.scales({-1, 30}, 96), {1, 1, 1, 1, 1});
  // A large size below the tile size leaves every tile at 1, pointer or not.
  expectScales(bar.scales({36, 30}, 40), {1, 1, 1, 1, 1});
}

TEST(Magnification, NothingChangesWhileMagnificationIsOffArtworkIsShownAPinIsDraggedOrMotionIsReduced) {
  const FiveTileBar bar(DockEdge::bottom);
  MagnificationConditions off = magnifying();
  off.magnificationEnabled = false;
  MagnificationConditions artwork = magnifying();
  artwork.nativeArtworkApplied = true;
  MagnificationConditions pinDrag = magnifying();
  pinDrag.pinDragActive = true;
  MagnificationConditions reduced = magnifying();
  reduced.reduceMotion = true;
  for (const auto& conditions : {off, artwork, pinDrag, reduced}) {
    EXPECT_FALSE(bar.scales({36, 30}, 96, conditions));
    // Not even a pointer that left the bar resets the scales.
    EXPECT_FALSE(bar.scales({36, 300}, 96, conditions));
  }
}

TEST(Magnification, HoverGrowthOfATile) {
  struct Case {
    bool hovered, magnification;
    double iconSize, largeSize, expected;
  };
  const Case cases[] = {
      {true, true, 48, 96, 55},  {true, true, 48, 50, 50}, {true, false, 48, 96, 48},
      {false, true, 48, 96, 48}, {true, true, 48, 40, 40},  // never past the large size
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(hoverIconSize(c.hovered, c.magnification, c.iconSize, c.largeSize), c.expected)
        << c.hovered << c.magnification << " " << c.largeSize;
  }
}

}  // namespace
}  // namespace velmora
