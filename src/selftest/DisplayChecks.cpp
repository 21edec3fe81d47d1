/*
 * Checks the display geometry of DockLayout on three fixed screens, in coordinates with y growing
 * up. It covers which display the native Dock occupies, which displays get a bar, where the bar
 * lies, when the pointer counts as being at an edge, and how far tiles shrink. Negative origins
 * and a stale work-area inset are there to expose code that assumes the primary display.
 */
#include <optional>
#include <string>
#include <vector>

#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"
#include "ui/DockLayout.h"

namespace velmora::selftest {
namespace {

using Strings = std::vector<std::string>;
using Rects = std::vector<Rect>;

// A laptop with one display to its left that reaches below it and one on top of it.
const DisplayChoice kPrimary{"primary", "Built-in", Rect(0, 0, 1440, 900), true};
// Spans x -1920 to 0 and y -180 to 900, so it shares the primary's left edge and its top.
const DisplayChoice kLeft{"left", "External left", Rect(-1920, -180, 1920, 1080), false};
const DisplayChoice kAbove{"above", "External above", Rect(0, 900, 1200, 1920), false};

// Where Apple's Dock is, told by the Dock's windows first; the primary display still carries the
// 45-point work-area inset of a Dock that has left it.
std::optional<std::size_t> dockDisplay(const Rects& dockWindows, const Rects& dockPlates, bool autoHide) {
  // The order fixes the indices the checks expect: 0 primary, 1 left, 2 above. `visible` must list
  // the displays in the same order.
  const Rects screens{kPrimary.frame, kLeft.frame, kAbove.frame};
  const Rects visible{Rect(0, 45, 1440, 810), kLeft.frame, kAbove.frame};
  return DockLayout::nativeDockDisplayIndex(screens, visible, dockWindows, dockPlates, DockEdge::bottom,
                                            autoHide);
}

// Touching edges count as inside.
bool within(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

}  // namespace

void runDisplayChecks(SelfTestReport& report) {
  // A 600 x 70 plate centred on the left display's bottom edge.
  const Rect dockPlate(-1260, -180, 600, 70);
  report.checkSucceeds("native Dock moving away overrides stale primary inset",
                       [&] { return dockDisplay({kLeft.frame}, {}, false) == 1; });
  report.checkSucceeds("native Dock returning to primary yields only there",
                       [&] { return dockDisplay({kPrimary.frame}, {}, false) == 0; });
  report.checkSucceeds("Dock moving to vertically arranged display",
                       [&] { return dockDisplay({kAbove.frame}, {}, false) == 2; });
  // The plate spans x -1260 to -660, inside the left display, so index 1 must win over the
  // primary's inset.
  report.checkSucceeds("visible Dock plate overrides stale work area",
                       [&] { return dockDisplay({}, {dockPlate}, false) == 1; });
  report.checkSucceeds("work-area fallback when Dock bounds unavailable",
                       [&] { return dockDisplay({}, {}, false) == 0; });
  // `!` tests that there is no index at all; index 0 would still be a value and fail the check.
  report.checkSucceeds("hidden Dock does not reserve a display from its inset",
                       [&] { return !dockDisplay({}, {}, true); });

  const std::vector<DisplayChoice> displays{kPrimary, kLeft, kAbove};
  report.checkSucceeds("automatic targets cover all displays when Apple Dock migrates", [&] {
    return displayIDs(DockLayout::targetDisplays(displays, "auto")) == Strings{"primary", "left", "above"};
  });
  report.checkSucceeds("explicit display choice matches only that display", [&] {
    return displayIDs(DockLayout::targetDisplays(displays, "left")) == Strings{"left"};
  });
  // An unknown choice gives an empty list, with no fallback to the primary display.
  report.checkSucceeds("disconnected chosen display does not move onto the main display",
                       [&] { return DockLayout::targetDisplays(displays, "missing").empty(); });
  report.checkSucceeds("single-screen automatic mode stays out of the way",
                       [&] { return DockLayout::targetDisplays({kPrimary}, "auto").empty(); });

  report.checkSucceeds("bottom bar centers on a display with negative coordinates", [&] {
    // Centred: -1920 + (1920 - 1000) / 2 = -1460. The bar's bottom lies 4 points above the
    // display's, at -180 + 4 = -176.
    const Rect bar = DockLayout::barFrame(DockEdge::bottom, kLeft.frame, Size{1000, 90});
    return bar.minX() == -1460 && bar.minY() == -176;
  });
  for (const DockEdge edge : {DockEdge::left, DockEdge::right}) {
    report.checkSucceeds(
        std::string(dockEdgeName(edge)) + " bar remains within a negative-coordinate display", [&] {
          return within(DockLayout::barFrame(edge, kLeft.frame, Size{90, 700}), kLeft.frame);
        });
  }
  report.checkSucceeds("edge detection uses the external display origin", [&] {
    // One point above the display's bottom edge at -180, though well below the primary's at 0.
    return DockLayout::isPointerAtEdge(DockEdge::bottom, Point{-1000, -179}, kLeft.frame);
  });
  report.checkSucceeds("pointer on a different display does not reveal this Dock", [&] {
    // One point above the primary's bottom edge, but to the right of the left display, which ends
    // at x 0.
    return !DockLayout::isPointerAtEdge(DockEdge::bottom, Point{10, 1}, kLeft.frame);
  });

  // Any size below the preferred one at which 24 tiles with their gaps, two separators and the bar's
  // ends fit.
  report.checkSucceeds("crowded bar shrinks to fit a portrait display", [&] {
    // The 26 items include the 2 separators, leaving 24 tiles. At the preferred 64 they would need
    // 72 * 24 + 28 + 16 = 1772 points; to fit in 1000 the size can be at most about 31.8.
    const double size = DockLayout::fittedTileSize(26, 2, 64, 1000);
    return size < 64 && (size + 8) * 24 + 28 + 16 <= 1000;
  });
  // By the same sum, 9 tiles of 48 and one separator need 56 * 9 + 14 + 16 = 534 of 1600 points,
  // so nothing has to shrink, and the size must not grow to fill the room either.
  report.checkSucceeds("roomy display preserves the actual Dock icon size",
                       [&] { return DockLayout::fittedTileSize(10, 1, 48, 1600) == 48; });
}

}  // namespace velmora::selftest
