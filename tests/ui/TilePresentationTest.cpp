/*
 * Checks the functions that turn a tile's state into texts, rectangles, opacities and the launch
 * animation. They are called with plain values, without a surface, a window or a simulated Mac,
 * and their results are compared exactly. An empty optional stands for nothing to show, whether
 * that is a text, a highlight, an indicator or a bounce.
 */
#include <gtest/gtest.h>

#include "ui/TilePresentation.h"

namespace velmora {
namespace {

// Tiles are 8 points larger than their icons: 48 + 8 = 56.
const Rect kTile(0, 0, 56, 56);  // icon size 48

// Just the bundle ID varies, as running and frontmost are decided by comparing it.
DockEntry app(std::optional<std::string> bundleID) {
  return DockEntry{"app-1", "Mail", std::nullopt, std::move(bundleID), DockEntryKind::app};
}

// An entry without a bundle ID counts as neither running nor frontmost.
TEST(TilePresentation, RunningAndFrontmost) {
  const std::set<std::string> running{"com.example.mail", "com.example.notes"};
  EXPECT_TRUE(entryIsRunning(app("com.example.mail"), running));
  EXPECT_FALSE(entryIsRunning(app("com.example.maps"), running));
  EXPECT_FALSE(entryIsRunning(app(std::nullopt), running));
  EXPECT_TRUE(entryIsFrontmost(app("com.example.mail"), std::string("com.example.mail")));
  EXPECT_FALSE(entryIsFrontmost(app("com.example.mail"), std::nullopt));
  EXPECT_FALSE(entryIsFrontmost(app(std::nullopt), std::string("")));
}

TEST(TilePresentation, HelpTextFollowsTheKindAndTheRunningApp) {
  EXPECT_EQ(tileHelpText(DockEntryKind::window, true), "Minimized window. Click to restore this window.");
  // For a minimized window the running flag makes no difference to the text.
  EXPECT_EQ(tileHelpText(DockEntryKind::window, false), "Minimized window. Click to restore this window.");
  EXPECT_EQ(tileHelpText(DockEntryKind::app, true), "Running. Click to switch. Right-click for options.");
  EXPECT_EQ(tileHelpText(DockEntryKind::folder, false), "Click to open. Right-click for options.");
  EXPECT_EQ(tileInitialAccessibilityValue(true), "Running");
  EXPECT_EQ(tileInitialAccessibilityValue(false), std::nullopt);
}

// Running and the badge share the second text, joined by a full stop and a space. The third is
// filled in only when the badge has a text of its own.
TEST(TilePresentation, BadgeTexts) {
  struct Case {
    bool running;
    DockBadgeValue badge;
    TileBadgeTexts expected;
  };
  const Case cases[] = {
      {false, DockBadgeValue::none(), {"Mail", std::nullopt, std::nullopt}},
      {true, DockBadgeValue::none(), {"Mail", "Running", std::nullopt}},
      {false,
       DockBadgeValue::unavailable(),
       {"Mail — live badge unavailable", "Live badge unavailable", std::nullopt}},
      {true,
       DockBadgeValue::unavailable(),
       {"Mail — live badge unavailable", "Running. Live badge unavailable", std::nullopt}},
      {false, DockBadgeValue::text("3"), {"Mail — 3", "Badge: 3", "Mail, 3"}},
      {true, DockBadgeValue::text("12"), {"Mail — 12", "Running. Badge: 12", "Mail, 12"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tileBadgeTexts("Mail", c.running, c.badge), c.expected) << c.running << " " << c.badge.string();
  }
}

TEST(TilePresentation, IconHighlightFocusRingAndIndicatorGeometry) {
  // At normal size the icon sits 7 points up; hover growth keeps its centre.
  EXPECT_EQ(tileIconRect(kTile, 48, 48), Rect(4, 7, 48, 48));
  // Both icons are centred on (28, 31): 28 − 55 / 2 = 0.5 and 31 − 55 / 2 = 3.5.
  EXPECT_EQ(tileIconRect(kTile, 48, 55), Rect(0.5, 3.5, 55, 55));
  EXPECT_DOUBLE_EQ(tileIconOpacity(true), 0.65);
  EXPECT_DOUBLE_EQ(tileIconOpacity(false), 1);

  EXPECT_FALSE(tileHighlight(kTile, false, false));
  EXPECT_EQ(tileHighlight(kTile, true, false), (TileHighlight{Rect(1, 2, 54, 52), 10, 0.08}));
  // With both flags set the stronger 0.18 wins; the two are not added up. The rectangle is the
  // tile inset by 1 and 2 points: 56 − 2 = 54 and 56 − 4 = 52.
  EXPECT_EQ(tileHighlight(kTile, true, true), (TileHighlight{Rect(1, 2, 54, 52), 10, 0.18}));
  EXPECT_EQ(tileHighlight(kTile, false, true)->labelAlpha, 0.18);

  EXPECT_TRUE(tileDrawsFocusRing(true, true, true));
  EXPECT_FALSE(tileDrawsFocusRing(true, true, false));
  EXPECT_FALSE(tileDrawsFocusRing(true, false, true));
  EXPECT_EQ(tileFocusRingRect(kTile), Rect(1, 1, 54, 54));

  // A 4-point dot centred across the tile: (56 − 4) / 2 = 26.
  EXPECT_EQ(tileIndicatorRect(kTile, true), Rect(26, 3, 4, 4));
  EXPECT_FALSE(tileIndicatorRect(kTile, false));
}

TEST(TilePresentation, LaunchBounceAwayFromEachEdge) {
  struct Case {
    std::optional<DockEdge> edge;
    std::string_view keyPath;
    double direction;
  };
  const Case cases[] = {
      {DockEdge::bottom, "transform.translation.y", 1},
      {DockEdge::left, "transform.translation.x", 1},
      {DockEdge::right, "transform.translation.x", -1},
      {std::nullopt, "transform.translation.x", 1},  // the bar is gone
  };
  for (const auto& c : cases) {
    const double d = c.direction;
    // The second bounce is half as high as the first. At the right edge d is −1, which gives 0,
    // −14, 0, −7, 0, away from that edge.
    EXPECT_EQ(launchBounce(false, c.edge), (LaunchBounce{c.keyPath, {0, 14 * d, 0, 7 * d, 0}, 0.7}))
        << (c.edge ? dockEdgeName(*c.edge) : "(none)");
  }
  // With the first argument true there is no animation at all, even at a known edge.
  EXPECT_FALSE(launchBounce(true, DockEdge::bottom));
}

}  // namespace
}  // namespace velmora
