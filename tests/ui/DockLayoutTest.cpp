#include <gtest/gtest.h>

#include <map>

#include "ui/DockLayout.h"

namespace velmora {
namespace {

using DockLayout::barFrame;
using DockLayout::fittedTileSize;
using DockLayout::isPointerAtEdge;
using DockLayout::nativeDockDisplayIndex;
using DockLayout::targetDisplays;

// Three displays: the primary with the menu bar, one to its left reaching below it, one above it.
const Rect kPrimary(0, 0, 1440, 900);
const Rect kLeft(-1920, -180, 1920, 1080);
const Rect kAbove(0, 900, 1200, 1920);
// The primary's work area still shows a 45-point inset at the bottom (a Dock that has moved away).
const Rect kPrimaryVisible(0, 45, 1440, 810);

const std::vector<Rect> kScreens{kPrimary, kLeft, kAbove};
const std::vector<Rect> kVisible{kPrimaryVisible, kLeft, kAbove};

const DisplayChoice kPrimaryChoice{"primary", "Built-in", kPrimary, true};
const DisplayChoice kLeftChoice{"left", "Left", kLeft, false};
const DisplayChoice kAboveChoice{"above", "Above", kAbove, false};

TEST(DockLayout, DisplayIdentifierIsTheUuidOfTheScreenNumberElseTheName) {
  const std::map<uint32_t, std::string> uuids{{69733378, "37D8832A-2D66-02CA-B9F7-8F30A301B230"}};
  auto lookup = [&](uint32_t id) -> std::optional<std::string> {
    auto found = uuids.find(id);
    return found == uuids.end() ? std::nullopt : std::optional(found->second);
  };
  EXPECT_EQ(DockLayout::displayIdentifier(69733378, "Studio", lookup),
            "37D8832A-2D66-02CA-B9F7-8F30A301B230");
  EXPECT_EQ(DockLayout::displayIdentifier(5, "Studio", lookup), "Studio");
  EXPECT_EQ(DockLayout::displayIdentifier(std::nullopt, "Studio", lookup), "Studio");
  EXPECT_EQ(DockLayout::displayIdentifier(69733378, "Studio", nullptr), "Studio");
}

TEST(DockLayout, TargetDisplays) {
  const std::vector<DisplayChoice> all{kPrimaryChoice, kLeftChoice, kAboveChoice};
  struct Case {
    std::vector<DisplayChoice> choices;
    std::string selection;
    std::vector<DisplayChoice> expected;
  };
  const Case cases[] = {
      {all, "auto", all},
      {{kPrimaryChoice, kLeftChoice}, "auto", {kPrimaryChoice, kLeftChoice}},
      // A single display is left to Apple's Dock.
      {{kPrimaryChoice}, "auto", {}},
      {all, "left", {kLeftChoice}},
      {{kPrimaryChoice}, "primary", {kPrimaryChoice}},
      // A display that is not connected gives no bar anywhere, not one on the primary.
      {all, "missing", {}},
      {all, "Auto", {}},
      {all, "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(targetDisplays(c.choices, c.selection), c.expected) << "selection " << c.selection;
  }
  // Two displays with one name: the identifier picks every one of them, in order.
  const DisplayChoice twin{"left", "Twin", kAbove, false};
  EXPECT_EQ(targetDisplays({kLeftChoice, kPrimaryChoice, twin}, "left"), (std::vector{kLeftChoice, twin}));
}

TEST(DockLayout, NativeDockDisplayIndex) {
  // A plate 600 x 70 centred on the "left" display's bottom edge.
  const Rect leftPlate(kLeft.midX() - 300, kLeft.minY(), 600, 70);
  struct Case {
    const char* what;
    std::vector<Rect> windows;
    std::vector<Rect> plates;
    std::string orientation;
    bool autoHide;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"a whole-display window beats the stale inset", {kLeft}, {}, "bottom", false, 1},
      {"window on the primary", {kPrimary}, {}, "bottom", false, 0},
      {"window on the display above", {kAbove}, {}, "bottom", false, 2},
      {"the first window that matches wins", {Rect(5, 5, 10, 10), kAbove, kLeft}, {}, "bottom", false, 2},
      {"within 2 points in every dimension", {Rect(-1918.5, -178.5, 1918.5, 1081.9)}, {}, "bottom", true, 1},
      {"exactly 2 points off in x", {Rect(-1918, -180, 1920, 1080)}, {}, "bottom", true, std::nullopt},
      {"exactly 2 points off in height", {Rect(-1920, -180, 1920, 1082)}, {}, "bottom", true, std::nullopt},
      {"a plate on the left display", {}, {leftPlate}, "bottom", false, 1},
      {"windows come before plates", {kAbove}, {leftPlate}, "bottom", false, 2},
      {"plate 15.9 points up", {}, {leftPlate.offsetBy(0, 15.9)}, "bottom", true, 1},
      {"plate exactly 16 points up", {}, {leftPlate.offsetBy(0, 16)}, "bottom", true, std::nullopt},
      {"plate centred on a display's corner", {}, {Rect(-300, 0, 600, 70)}, "bottom", true, std::nullopt},
      {"a left plate", {}, {Rect(-1915, 100, 70, 600)}, "left", true, 1},
      {"a right plate", {}, {Rect(1380, 200, 70, 500)}, "right", true, 0},
      {"a left plate asked as bottom", {}, {Rect(-1915, 100, 70, 600)}, "bottom", true, std::nullopt},
      {"an unknown orientation reads as bottom", {}, {leftPlate}, "top", true, 1},
      {"no windows: the primary's 45-point inset", {}, {}, "bottom", false, 0},
      {"an auto-hiding Dock reserves no space", {}, {}, "bottom", true, std::nullopt},
      {"no inset on the left side", {}, {}, "left", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nativeDockDisplayIndex(kScreens, kVisible, c.windows, c.plates, parseDockEdge(c.orientation),
                                     c.autoHide),
              c.expected)
        << c.what;
  }
}

TEST(DockLayout, NativeDockDisplayIndexFromTheWorkAreaInsetOnEachSide) {
  const Rect screen(0, 0, 1000, 800);
  struct Case {
    Rect visible;
    std::string orientation;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {Rect(0, 24, 1000, 776), "bottom", std::nullopt},  // exactly 24 does not count
      {Rect(0, 24.5, 1000, 775.5), "bottom", 1},
      {Rect(0, 60, 1000, 740), "right", std::nullopt},
      {Rect(25, 0, 975, 800), "left", 1},
      {Rect(0, 0, 975, 800), "right", 1},
      {Rect(0, 0, 976, 800), "right", std::nullopt},
      {Rect(0, 30, 1000, 770), "sideways", 1},
  };
  for (const auto& c : cases) {
    // The first screen has no inset at all; only the second can answer.
    EXPECT_EQ(nativeDockDisplayIndex({kPrimary, screen}, {kPrimary, c.visible}, {}, {},
                                     parseDockEdge(c.orientation), false),
              c.expected)
        << c.orientation << " " << c.visible.minX() << "," << c.visible.minY();
  }
  // A visible-frame list shorter than the screen list is read as far as it goes.
  EXPECT_EQ(nativeDockDisplayIndex({kPrimary, screen}, {kPrimary}, {}, {}, DockEdge::bottom, false),
            std::nullopt);
}

TEST(DockLayout, FittedTileSize) {
  struct Case {
    int entries;
    int separators;
    double preferred;
    double length;
    double expected;
  };
  const Case cases[] = {
      {26, 2, 64, 1000, 31.5}, {10, 1, 48, 1600, 48},  // room enough: the preferred size
      {3, 3, 200, 200, 126},                           // only separators: (200 - 24 - 42) / 1 - 8
      {2, 5, 250, 300, 198},  // more separators than entries: (300 - 24 - 70) / 1 - 8
      {0, 0, 64, 50, 18},     // no entries: (50 - 24) / 1 - 8
      {20, 0, 64, 100, 12},   // the floor
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(fittedTileSize(c.entries, c.separators, c.preferred, c.length), c.expected)
        << c.entries << " entries, " << c.separators << " separators, length " << c.length;
  }
  // A fitted bar (long side 16 + 14 S + (tile + 8) n) is 8 points shorter than the length.
  const double tile = fittedTileSize(26, 2, 64, 1000);
  EXPECT_DOUBLE_EQ(16 + 14 * 2 + (tile + 8) * 24, 1000 - 8);
}

TEST(DockLayout, BarFrame) {
  struct Case {
    std::string edge;
    Rect screen;
    Size size;
    Point expected;
  };
  const Case cases[] = {
      {"bottom", kLeft, {1000, 90}, {-1460, -176}}, {"left", kLeft, {90, 700}, {-1916, 10}},
      {"right", kLeft, {90, 700}, {-94, 10}},       {"bottom", kPrimary, {600, 80}, {420, 4}},
      {"Left", kPrimary, {600, 80}, {420, 4}},  // not an edge name: bottom
      {"", kAbove, {100, 60}, {550, 904}},
  };
  for (const auto& c : cases) {
    Rect frame = barFrame(parseDockEdge(c.edge), c.screen, c.size);
    EXPECT_EQ(frame, Rect(c.expected, c.size)) << c.edge;
  }
  // Side bars lie entirely on their display.
  for (DockEdge edge : {DockEdge::left, DockEdge::right}) {
    EXPECT_TRUE(kLeft.contains(barFrame(edge, kLeft, {90, 700}))) << dockEdgeName(edge);
  }
}

TEST(DockLayout, PointerAtEdge) {
  struct Case {
    std::string edge;
    Point pointer;
    bool expected;
  };
  // All on the "left" display: x from -1920 to 0, y from -180 to 900.
  const Case cases[] = {
      {"bottom", {-1000, -179}, true},    {"bottom", {-1000, -175}, true}, {"bottom", {-1000, -174.5}, false},
      {"bottom", {-1000, -181}, true},     // in the 1-point margin below the display
      {"bottom", {-1000, -181.5}, false},  // beyond it
      {"bottom", {10, 1}, false},          // on the primary display
      {"bottom", {0.5, -178}, true},       // the grown frame reaches 1 point into the neighbour
      {"bottom", {1, -178}, false},        // maximum edges are outside
      {"left", {-1915, 400}, true},       {"left", {-1914, 400}, false},   {"left", {-1921, 400}, true},
      {"left", {-1921.5, 400}, false},    {"right", {-5, 400}, true},      {"right", {-5.5, 400}, false},
      {"right", {0.9, 400}, true},        {"right", {-3, 901}, false},  // above the grown frame
      {"top", {-1000, -176}, true},                                     // unknown edges behave as bottom
      {"top", {-1000, 899}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPointerAtEdge(parseDockEdge(c.edge), c.pointer, kLeft), c.expected)
        << c.edge << " at (" << c.pointer.x << ", " << c.pointer.y << ")";
  }
}

}  // namespace
}  // namespace velmora
