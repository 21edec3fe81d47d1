#include <optional>
#include <string>
#include <vector>

#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"
#include "ui/DockLayout.h"

namespace velmora::VelmoraTests {
namespace {

using Strings = std::vector<std::string>;
using Rects = std::vector<Rect>;

// A laptop with one display to its left that reaches below it and one on top of it.
const DisplayChoice kPrimary{"primary", "Built-in", Rect(0, 0, 1440, 900), true};
const DisplayChoice kLeft{"left", "External left", Rect(-1920, -180, 1920, 1080), false};
const DisplayChoice kAbove{"above", "External above", Rect(0, 900, 1200, 1920), false};

// Where Apple's Dock is, told by the Dock's windows first; the primary display still carries the
// 45-point work-area inset of a Dock that has left it.
std::optional<std::size_t> dockDisplay(const Rects& dockWindows, const Rects& dockPlates, bool autoHide) {
  const Rects screens{kPrimary.frame, kLeft.frame, kAbove.frame};
  const Rects visible{Rect(0, 45, 1440, 810), kLeft.frame, kAbove.frame};
  return DockLayout::nativeDockDisplayIndex(screens, visible, dockWindows, dockPlates, DockEdge::bottom,
                                            autoHide);
}

bool within(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

}  // namespace

void runDisplayChecks(SelfTestReport& report) {
  // A 600 x 70 plate centred on the left display's bottom edge.
  const Rect dockPlate(-1260, -180, 600, 70);
  report.check("native Dock moving away overrides stale primary inset",
               dockDisplay({kLeft.frame}, {}, false) == 1);
  report.check("native Dock returning to primary yields only there",
               dockDisplay({kPrimary.frame}, {}, false) == 0);
  report.check("Dock moving to vertically arranged display", dockDisplay({kAbove.frame}, {}, false) == 2);
  report.check("visible Dock plate overrides stale work area", dockDisplay({}, {dockPlate}, false) == 1);
  report.check("work-area fallback when Dock bounds unavailable", dockDisplay({}, {}, false) == 0);
  report.check("hidden Dock does not reserve a display from its inset", !dockDisplay({}, {}, true));

  const std::vector<DisplayChoice> displays{kPrimary, kLeft, kAbove};
  report.check(
      "automatic targets cover all displays when Apple Dock migrates",
      displayIDs(DockLayout::targetDisplays(displays, "auto")) == Strings{"primary", "left", "above"});
  report.check("explicit display choice matches only that display",
               displayIDs(DockLayout::targetDisplays(displays, "left")) == Strings{"left"});
  report.check("disconnected chosen display does not move onto the main display",
               DockLayout::targetDisplays(displays, "missing").empty());
  report.check("single-screen automatic mode stays out of the way",
               DockLayout::targetDisplays({kPrimary}, "auto").empty());

  const Rect bottomBar = DockLayout::barFrame(DockEdge::bottom, kLeft.frame, Size{1000, 90});
  report.check("bottom bar centers on a display with negative coordinates",
               bottomBar.minX() == -1460 && bottomBar.minY() == -176);
  for (const DockEdge edge : {DockEdge::left, DockEdge::right}) {
    report.check(std::string(dockEdgeName(edge)) + " bar remains within a negative-coordinate display",
                 within(DockLayout::barFrame(edge, kLeft.frame, Size{90, 700}), kLeft.frame));
  }
  report.check("edge detection uses the external display origin",
               DockLayout::isPointerAtEdge(DockEdge::bottom, Point{-1000, -179}, kLeft.frame));
  report.check("pointer on a different display does not reveal this Dock",
               !DockLayout::isPointerAtEdge(DockEdge::bottom, Point{10, 1}, kLeft.frame));

  const double crowded = DockLayout::fittedTileSize(26, 2, 64, 1000);
  report.check("crowded bar shrinks to fit a portrait display",
               crowded < 64 && (crowded + 8) * 24 + 28 + 16 <= 1000);
  report.check("roomy display preserves the actual Dock icon size",
               DockLayout::fittedTileSize(10, 1, 48, 1600) == 48);
}

}  // namespace velmora::VelmoraTests
