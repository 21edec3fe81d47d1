/*
 * Checks how dragging the separator changes the Dock size, how that size is announced and stepped,
 * and where the separator line is drawn.
 */
#include <gtest/gtest.h>

#include "ui/ResizeDrag.h"

namespace velmora {
namespace {

// A bottom bar follows y, with up as larger, and a side bar follows x, with the sign turned round
// for the right edge. Results stay within 16 to 128: 48 + 200 stops at 128, and 48 - 100 at 16.
TEST(ResizeDrag, DraggingAwayFromTheEdgeEnlargesOnEveryEdge) {
  struct Case {
    const char* what;
    Point to;  // from (500, 300)
    bool horizontal, onRightBar;
    double expected;
  };
  const Case cases[] = {
      {"bottom bar, up 30", {500, 330}, true, false, 78},
      {"bottom bar, up 200", {500, 500}, true, false, 128},
      {"bottom bar, down 100", {500, 200}, true, false, 16},
      {"bottom bar, sideways only", {900, 300}, true, false, 48},
      {"right bar, 20 to the left", {480, 300}, false, true, 68},
      {"left bar, 20 to the right", {520, 300}, false, false, 68},
      {"left bar, 20 to the left", {480, 300}, false, false, 28},
      {"side bar, vertical movement only", {500, 380}, false, true, 48},
      {"no movement", {500, 300}, false, false, 48},
      {"fractions stay", {500, 330.6}, true, false, 78.6},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(resizeDragSize(48, {500, 300}, c.to, c.horizontal, c.onRightBar), c.expected, 1e-9) << c.what;
  }
}

TEST(ResizeDrag, TooltipAndSliderValueTruncate) {
  EXPECT_EQ(resizeTooltip(78.6), "Dock size: 78");
  EXPECT_EQ(resizeAccessibilityValue(78.6), 78);
  EXPECT_EQ(resizeTooltip(128), "Dock size: 128");
}

// Steps are 4 points and stop at the limits: 126 + 4 gives 128, 18 - 4 gives 16.
TEST(ResizeDrag, AccessibilityStepsFromTheBuiltSize) {
  EXPECT_DOUBLE_EQ(resizeIncrementSize(126), 128);
  EXPECT_DOUBLE_EQ(resizeIncrementSize(48), 52);
  EXPECT_DOUBLE_EQ(resizeDecrementSize(18), 16);
  EXPECT_DOUBLE_EQ(resizeDecrementSize(48), 44);
}

TEST(ResizeDrag, SeparatorLine) {
  // A bottom bar's handle: 14 wide, 56 high.
  EXPECT_EQ(separatorLineRect(Rect(0, 0, 14, 56), true), Rect(7, 8, 1, 40));
  // A side bar swaps the axes: 8 points off both ends leave 56 - 16 = 40, at half of 14.
  EXPECT_EQ(separatorLineRect(Rect(0, 0, 56, 14), false), Rect(8, 7, 40, 1));
}

}  // namespace
}  // namespace velmora
