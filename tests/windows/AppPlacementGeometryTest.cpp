/*
 * Feeds fixed rectangles, display lists and window identities into the placement functions and
 * compares the results with values worked out by hand. One test covers where a remembered frame
 * lands on the displays present now, one which live window belongs to which remembered one, and
 * one the tolerance, display choice and size checks underneath. The inputs are plain values and
 * the shared constants never change, so the tests need no desktop and may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "windows/AppPlacementGeometry.h"

namespace velmora {
namespace {

using namespace AppPlacementGeometry;

const PlacementDisplay kPrimary{"primary", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 795)};
// Adjoins the primary at x = 1440 and starts above it at y = -100, so negative coordinates get
// exercised too.
const PlacementDisplay kExternal{"external", Rect(1440, -100, 1920, 1080), Rect(1440, -75, 1920, 1055)};
const Rect kExternalUsable(1440, -75, 1920, 1055);

// The display id and saved usable area are fixed, so a case varies the current displays or the
// saved frame. Without a document, a window can be matched by its title.
RememberedAppWindow remembered(Rect frame, std::string title = "One",
                               std::optional<std::string> document = {}) {
  return RememberedAppWindow{std::move(title), std::move(document), "external", frame, kExternalUsable};
}

TEST(AppPlacementGeometry, RestoredFramesFollowTheSavedDisplay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RememberedAppWindow one = remembered(Rect(1632, 136, 800, 600));
  struct Case {
    const char* what;
    RememberedAppWindow saved;
    std::vector<PlacementDisplay> displays;
    // Empty when the saved window must not be placed at all.
    std::optional<Rect> expected;
  };
  // Position is kept as a share of the free room, usable size minus window size. The saved window
  // sits 192 into a room of 1920 - 800 = 1120, and 211 into 1055 - 600 = 455. On the smaller
  // display the rooms are 480 and 95, giving offsets of 82 and 44, hence (1522, -31). A window
  // capped to the usable size has no room left and lands on its origin.
  const std::vector<Case> cases = {
      {"same display, same usable area", one, {kPrimary, kExternal}, Rect(1632, 136, 800, 600)},
      {"display gone", one, {kPrimary}, std::nullopt},
      {"display moved and smaller: relative place kept",
       one,
       {kPrimary, {"external", Rect(1440, -100, 1280, 720), Rect(1440, -75, 1280, 695)}},
       Rect(1522, -31, 800, 600)},
      {"moved and rotated",
       one,
       {{"external", Rect(-1080, 0, 1080, 1920), Rect(-1080, 25, 1080, 1895)}},
       Rect(-1080 + std::round(280 * 192.0 / 1120), 25 + std::round(1295 * 211.0 / 455), 800, 600)},
      {"lower resolution caps the size",
       one,
       {{"external", Rect(0, 0, 640, 480), Rect(0, 25, 640, 405)}},
       Rect(0, 25, 640, 405)},
      {"wider than its usable area: at the left edge",
       remembered(Rect(1500, 0, 2000, 600)),
       {kExternal},
       Rect(1440, 0, 1920, 600)},
      {"left of its usable area: flush left",
       remembered(Rect(1000, -75, 800, 600)),
       {kExternal},
       Rect(1440, -75, 800, 600)},
      {"beyond the right edge: flush right",
       remembered(Rect(3000, -75, 800, 600)),
       {kExternal},
       Rect(2560, -75, 800, 600)},
      {"corrupt width", remembered(Rect(0, 0, -1, 500)), {kExternal}, std::nullopt},
      {"width of 1", remembered(Rect(1632, 136, 1, 600)), {kExternal}, std::nullopt},
      {"NaN in the frame", remembered(Rect(nan, 136, 800, 600)), {kExternal}, std::nullopt},
      {"usable frame off the display",
       one,
       {{"external", Rect(1440, -100, 1920, 1080), Rect(0, 2000, 400, 400)}},
       std::nullopt},
      {"only the first display with the id counts",
       one,
       {{"external", Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)}, kExternal},
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restoredFrame(c.saved, c.displays), c.expected) << c.what;
  }
  // Halves are rounded away from zero: 0.5 of a 1-point room on each side.
  const RememberedAppWindow centred{"", std::nullopt, "d", Rect(1, 1, 10, 10), Rect(0, 0, 12, 12)};
  EXPECT_EQ(restoredFrame(centred, {{"d", Rect(0, 0, 11, 11), Rect(0, 0, 11, 11)}}), Rect(1, 1, 10, 10));
  // The final coordinate is rounded, not the offset: -12 + 0.5 = -11.5 becomes -12, while rounding
  // the offset first would give -11.
  EXPECT_EQ(restoredFrame(centred, {{"d", Rect(-12, -12, 11, 11), Rect(-12, -12, 11, 11)}}),
            Rect(-12, -12, 10, 10));
}

TEST(AppPlacementGeometry, WindowsMatchByUniqueDocumentOrTitleOnly) {
  // All four share one frame, so a match can come from title or document alone.
  const RememberedAppWindow one = remembered(Rect(1632, 136, 800, 600), "One");
  const RememberedAppWindow two = remembered(Rect(1632, 136, 800, 600), "Two");
  const RememberedAppWindow first = remembered(Rect(1632, 136, 800, 600), "One", "file:///tmp/first.txt");
  const RememberedAppWindow second = remembered(Rect(1632, 136, 800, 600), "One", "file:///tmp/second.txt");
  using Map = std::map<std::size_t, std::size_t>;
  struct Case {
    const char* what;
    std::vector<PlacementWindowIdentity> live;
    std::vector<RememberedAppWindow> saved;
    // Maps an index in live to an index in saved; windows without a certain partner are absent.
    Map expected;
  };
  const std::vector<Case> cases = {
      {"reordered unique titles", {{"Two", {}}, {"One", {}}}, {one, two}, {{0, 1}, {1, 0}}},
      {"one and one pair whatever the title", {{"New document", {}}}, {one}, {{0, 0}}},
      {"two and two, all titles different", {{"A", {}}, {"B", {}}}, {one, two}, {}},
      {"same title twice live", {{"One", {}}, {"One", {}}}, {one, one}, {}},
      {"same title twice live, once remembered",
       {{"One", {}}, {"One", {}}, {"Two", {}}},
       {one, two},
       {{2, 1}}},
      {"documents decide across the order",
       {{"One", "file:///tmp/second.txt"}, {"One", "file:///tmp/first.txt"}},
       {first, second},
       {{0, 1}, {1, 0}}},
      {"a document never matches by title",
       {{"One", "file:///tmp/x.txt"}, {"Two", {}}},
       {one, two},
       {{1, 1}}},
      {"an untitled window among several", {{"", {}}}, {one, two}, {}},
      {"a title remembered twice is ambiguous",
       {{"One", "file:///tmp/first.txt"}, {"Two", {}}},
       {first, remembered(Rect(0, 0, 10, 10), "Two"), remembered(Rect(0, 0, 10, 10), "Two")},
       {{0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(matchWindows(c.live, c.saved), c.expected) << c.what;
}

TEST(AppPlacementGeometry, FramesMatchWithinTwoPointsAndDisplaysByTheLargerHalf) {
  // Origin and size each differ by exactly 2, so the limit is inclusive.
  EXPECT_TRUE(framesMatch(Rect(0, 0, 100, 100), Rect(2, -2, 102, 98)));
  EXPECT_FALSE(framesMatch(Rect(0, 0, 100, 100), Rect(2.01, 0, 100, 100)));
  // Comparisons with NaN are false, so a check that merely rejects differences above 2 would
  // accept this frame.
  EXPECT_FALSE(framesMatch(Rect(0, 0, 100, 100), Rect(std::nan(""), 0, 100, 100)));

  // The second display has an empty usable area, yet can still be chosen: its full frame is what
  // counts.
  const std::vector<PlacementDisplay> displays = {kPrimary, {"right", Rect(1440, 0, 1440, 900), Rect()}};
  const auto savedOn = [&](Rect frame) -> std::optional<std::string> {
    const auto display = savingDisplay(frame, displays);
    return display ? std::optional(display->id) : std::nullopt;
  };
  EXPECT_EQ(savedOn(Rect(1340, 100, 200, 100)), "primary");  // 50 % on each
  EXPECT_EQ(savedOn(Rect(1339, 100, 200, 100)), "primary");
  // 99 of the 200 points lie on the primary and 101 on the right; at an even split the first
  // listed wins.
  EXPECT_EQ(savedOn(Rect(1341, 100, 200, 100)), "right");
  // Only 50 of the 100 points of height are on screen, so each display holds 5,000 of 20,000
  // square points, short of the half that one display must hold alone.
  EXPECT_EQ(savedOn(Rect(1340, 850, 200, 100)), std::nullopt);  // a quarter on each
  EXPECT_EQ(savingDisplay(Rect(0, 0, 10, 10), {}), std::nullopt);

  // Both sides must be greater than 1; a width of exactly 1 fails whatever the height.
  EXPECT_TRUE(isUsableRect(Rect(0, 0, 1.5, 2)));
  EXPECT_FALSE(isUsableRect(Rect(0, 0, 1, 300)));
  EXPECT_FALSE(isUsableRect(Rect::null()));
}

}  // namespace
}  // namespace velmora
