/*
 * Checks how a window frame is fitted around space reserved by bars, using plain rectangles and no
 * window system. A table runs adjustedFrame over single windows, each with its strips and a
 * dragging flag, and compares the optional result, where an empty one means the window stays as it
 * is. Separate tests cover the choice between two displays and the two equality helpers. Edges are
 * computed as origin plus size, with y growing downwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "windows/WindowSpaceGeometry.h"

namespace velmora {
namespace {

using WindowSpaceGeometry::adjustedFrame;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The second of two displays side by side, with a menu bar of 30 and a bottom bar reserving up to 1600.
ReservedStrip wideStrip(std::optional<Rect> footprint = std::nullopt) {
  // The safe frame spans y 30 to 1600. Without a footprint the strip applies across the full width
  // of the display; with one, only windows that overlap the footprint horizontally are adjusted.
  return {"wide", Rect(3008, 0, 3008, 1692), Rect(3008, 30, 3008, 1570), footprint};
}
// Usable x runs from 92 to 1440. A still window at 0 to 1000 has its near edge moved to 92 while
// its far edge stays, so its width becomes 908.
ReservedStrip leftBar() {
  return {"left", Rect(0, 0, 1440, 900), Rect(92, 30, 1348, 870), std::nullopt};
}
// Usable x ends at 1348. A window from 440 to 1440 keeps its origin and is cut to a width of 908.
ReservedStrip rightBar() {
  return {"right", Rect(0, 0, 1440, 900), Rect(0, 30, 1348, 870), std::nullopt};
}
// Spans x 3800 to 5200. A 434 wide window at 3366 ends exactly at 3800 and only touches it, while
// one at 3367 overlaps by a point and is cut to 1600 - 1000 = 600 high.
const Rect kFootprint(3800, 1600, 1400, 88);

struct Case {
  std::string name;
  Rect window;
  std::vector<ReservedStrip> strips;
  // True selects sliding over shrinking: a 692 high window goes up to 1600 - 692 = 908 with its
  // size kept. Only one taller than the 1570 available loses height.
  bool moving;
  // Empty when no change is wanted, which includes invalid input and windows with less than half
  // of their area on the display.
  std::optional<Rect> expected;
};

TEST(WindowSpaceGeometry, AdjustedFrames) {
  const std::vector<Case> cases = {
      {"no strips", Rect(3100, 100, 2600, 1592), {}, false, std::nullopt},
      {"only invalid strips",
       Rect(3100, 100, 2600, 1592),
       {{"bad", Rect(3008, 0, 0, 1692), Rect(3008, 30, 3008, 1570), std::nullopt},
        {"nan", Rect(3008, 0, 3008, 1692), Rect(kNaN, 30, 3008, 1570), std::nullopt}},
       false,
       std::nullopt},
      {"NaN window", Rect(kNaN, 100, 2600, 1592), {wideStrip()}, false, std::nullopt},
      {"zero-width window", Rect(3100, 100, 0, 1592), {wideStrip()}, false, std::nullopt},
      {"one strip: the bottom pulled in",
       Rect(3100, 100, 2600, 1592),
       {wideStrip()},
       false,
       Rect(3100, 100, 2600, 1500)},
      {"already clear", Rect(3200, 100, 1200, 900), {wideStrip()}, false, std::nullopt},
      {"on the neighbouring display", Rect(0, 30, 3008, 1662), {wideStrip()}, false, std::nullopt},
      {"less than half on the display", Rect(2500, 100, 700, 1592), {wideStrip()}, false, std::nullopt},
      {"clamped to half a point", Rect(3100, 1599.5, 1000, 1), {wideStrip()}, false, std::nullopt},
      {"display at negative coordinates",
       Rect(-1900, -140, 1800, 1040),
       {{"upper", Rect(-1920, -180, 1920, 1080), Rect(-1920, -150, 1920, 958), std::nullopt}},
       false,
       Rect(-1900, -140, 1800, 948)},
      {"left bar: the near edge moves in",
       Rect(0, 100, 1000, 700),
       {leftBar()},
       false,
       Rect(92, 100, 908, 700)},
      {"right bar: the far edge comes in",
       Rect(440, 100, 1000, 700),
       {rightBar()},
       false,
       Rect(440, 100, 908, 700)},
      {"left of the footprint", Rect(3365, 1000, 434, 692), {wideStrip(kFootprint)}, false, std::nullopt},
      {"touching the footprint's start",
       Rect(3366, 1000, 434, 692),
       {wideStrip(kFootprint)},
       false,
       std::nullopt},
      {"over the footprint's start",
       Rect(3367, 1000, 434, 692),
       {wideStrip(kFootprint)},
       false,
       Rect(3367, 1000, 434, 600)},
      {"over the footprint's end",
       Rect(5199, 1000, 434, 692),
       {wideStrip(kFootprint)},
       false,
       Rect(5199, 1000, 434, 600)},
      {"touching the footprint's end",
       Rect(5200, 1000, 434, 692),
       {wideStrip(kFootprint)},
       false,
       std::nullopt},
      {"right of the footprint", Rect(5201, 1000, 434, 692), {wideStrip(kFootprint)}, false, std::nullopt},
      {"dragged onto the bar stops on it",
       Rect(3900, 1000, 434, 692),
       {wideStrip(kFootprint)},
       true,
       Rect(3900, 908, 434, 692)},
      {"beside a narrow footprint",
       Rect(3900, 1000, 434, 692),
       {wideStrip(Rect(4400, 1600, 700, 88))},
       false,
       std::nullopt},
      {"inside the band", Rect(4000, 1620, 300, 50), {wideStrip(kFootprint)}, false, std::nullopt},
      {"dragged inside the band",
       Rect(4000, 1620, 300, 50),
       {wideStrip(kFootprint)},
       true,
       Rect(4000, 1550, 300, 50)},
      {"dragged but taller than the bounds: it shrinks",
       Rect(3900, 20, 434, 1650),
       {wideStrip(kFootprint)},
       true,
       Rect(3900, 30, 434, 1570)},
      {"mostly on the display and clear of the strip",
       Rect(3000, 100, 400, 900),
       {wideStrip()},
       false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = adjustedFrame(c.window, c.strips, c.moving);
    // Must be an ASSERT: it leaves the test on a mismatch, so both optionals are known to hold a
    // value when they are dereferenced below.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (result) {
      EXPECT_EQ(*result, *c.expected);
    }
  }
}

TEST(WindowSpaceGeometry, TheDisplayHoldingTheLargerPartGovernsAndTheFirstStripWinsATie) {
  // Two 1000-wide displays, each with a bar reserving a different bottom strip.
  const ReservedStrip a{"a", Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 700), std::nullopt};
  const ReservedStrip b{"b", Rect(1000, 0, 1000, 800), Rect(1000, 0, 1000, 600), std::nullopt};
  // 600 points of the width lie on a and 400 on b, so a's bottom of 700 applies: 700 - 100 = 600.
  EXPECT_EQ(adjustedFrame(Rect(400, 100, 1000, 700), {a, b}, false), Rect(400, 100, 1000, 600));
  // Now 700 points lie on b, whose bottom of 600 leaves a height of 500.
  EXPECT_EQ(adjustedFrame(Rect(700, 100, 1000, 700), {a, b}, false), Rect(700, 100, 1000, 500));
  // An even split, 500 points on each, so the order of the list decides; swapping the strips
  // changes the height from 600 to 500.
  EXPECT_EQ(adjustedFrame(Rect(500, 100, 1000, 700), {a, b}, false), Rect(500, 100, 1000, 600));
  EXPECT_EQ(adjustedFrame(Rect(500, 100, 1000, 700), {b, a}, false), Rect(500, 100, 1000, 500));
}

TEST(WindowSpaceGeometry, NearlyEqualAndStripEquality) {
  // The tolerance is half a point for each component, inclusive; 0.51 in a single one is enough to
  // fail.
  EXPECT_TRUE(WindowSpaceGeometry::nearlyEqualRects(Rect(0, 0, 10, 10), Rect(0.5, -0.5, 10.5, 9.5)));
  EXPECT_FALSE(WindowSpaceGeometry::nearlyEqualRects(Rect(0, 0, 10, 10), Rect(0.51, 0, 10, 10)));
  // NaN compares unequal even to itself, so a frame with an unreadable coordinate never counts as
  // unchanged.
  EXPECT_FALSE(WindowSpaceGeometry::nearlyEqualRects(Rect(kNaN, 0, 10, 10), Rect(kNaN, 0, 10, 10)));

  EXPECT_TRUE(stripsEqual({wideStrip(kFootprint), leftBar()}, {wideStrip(kFootprint), leftBar()}));
  // Order is part of equality, because the first strip wins a tie in adjustedFrame.
  EXPECT_FALSE(stripsEqual({wideStrip(kFootprint), leftBar()}, {leftBar(), wideStrip(kFootprint)}));
  EXPECT_FALSE(stripsEqual({wideStrip(kFootprint)}, {wideStrip()}));
  EXPECT_FALSE(stripsEqual({wideStrip(kFootprint)}, {wideStrip(Rect(3800, 1601, 1400, 88))}));
  EXPECT_FALSE(stripsEqual({wideStrip()}, {}));
}

}  // namespace
}  // namespace velmora
