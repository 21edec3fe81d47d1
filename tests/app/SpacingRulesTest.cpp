#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/SpacingRules.h"

namespace velmora {
namespace {

TEST(SpacingRules, TheStripOfEachEdge) {
  const Rect screen(0, 0, 1440, 900);
  struct Case {
    DockEdge edge;
    Rect panel;
    std::optional<Rect> plate;
    std::optional<ReservedStrip> expected;
  };
  const std::vector<Case> cases = {
      {DockEdge::left, Rect(4, 300, 72, 300), Rect(4, 300, 72, 300),
       ReservedStrip{"d", screen, Rect(80, 0, 1360, 900), std::nullopt}},
      {DockEdge::right, Rect(1364, 300, 72, 300), std::nullopt,
       ReservedStrip{"d", screen, Rect(0, 0, 1360, 900), std::nullopt}},
      // The plate's top at 75.5 puts the safe frame's bottom on 824, a whole point away from the bar.
      {DockEdge::bottom, Rect(300, 0, 840, 90), Rect(300, 4, 840, 71.5),
       ReservedStrip{"d", screen, Rect(0, 0, 1440, 824), Rect(300, 824.5, 840, 71.5)}},
      {DockEdge::bottom, Rect(300, 0, 840, 90), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dockEdgeName(c.edge));
    EXPECT_EQ(reservedStrip("d", c.edge, screen, c.panel, c.plate, 900), c.expected);
  }
  // A second display above the first one: its strip in top-left-origin points lies above zero.
  const auto upper =
      reservedStrip("u", DockEdge::left, Rect(0, 900, 1440, 900), Rect(4, 1200, 72, 300), std::nullopt, 900);
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->screenFrame, Rect(0, -900, 1440, 900));
}

TEST(SpacingRules, AFullScreenWindowMustCoverMoreThanNinetyPercentOfTheDisplay) {
  const Rect second(1440, 0, 1000, 1000);  // AppKit; top-left (1440, -100) under a first display 900 tall
  EXPECT_TRUE(fullScreenCovers(second, {Rect(1440, -100, 1000, 950)}, 900));
  EXPECT_FALSE(fullScreenCovers(second, {Rect(1440, -100, 1000, 900)}, 900));
  EXPECT_FALSE(fullScreenCovers(second, {Rect(0, 0, 1440, 900)}, 900));
  EXPECT_FALSE(fullScreenCovers(second, {}, 900));
}

}  // namespace
}  // namespace velmora
