/*
 * Runs a frame rule over fixed displays and windows and compares its answer with worked
 * coordinates. An empty answer means that the window needs no change, which leftAlone requires;
 * the other checks want a corrected frame. The rule arrives as a parameter, and the one-argument
 * overload at the end supplies the program's own. The y axis grows downward, so a bottom edge is
 * the origin's y plus the height.
 */
#include "selftest/WindowSpacingChecks.h"

#include <limits>
#include <string>

#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

namespace {

ReservedStrip strip(std::string id, Rect screenFrame, Rect safeFrame) {
  return ReservedStrip{std::move(id), screenFrame, safeFrame, std::nullopt};
}

// All four values as given: Rect's own equality would standardize them first.
bool exactly(const std::optional<Rect>& frame, const Rect& expected) {
  return frame && frame->origin.x == expected.origin.x && frame->origin.y == expected.origin.y &&
         frame->size.width == expected.size.width && frame->size.height == expected.size.height;
}

double right(const Rect& r) {
  return r.origin.x + r.size.width;
}
double bottom(const Rect& r) {
  return r.origin.y + r.size.height;
}

}  // namespace

void runWindowSpacingChecks(SelfTestReport& report, const AdjustedFrameRule& adjustedFrame) {
  // The safe bottom is 30 + 1570 = 1600, the limit that the bottom-edge checks on this display
  // work with.
  const ReservedStrip external = strip("external", Rect(3008, 0, 3008, 1692), Rect(3008, 30, 3008, 1570));
  const ReservedStrip negative =
      strip("negative", Rect(-1920, -180, 1920, 1080), Rect(-1920, -150, 1920, 958));
  const ReservedStrip primary = strip("primary", Rect(0, 0, 3008, 1692), Rect(0, 30, 3008, 1500));
  const ReservedStrip leftEdge = strip("left-edge", Rect(0, 0, 1440, 900), Rect(92, 30, 1348, 870));
  const ReservedStrip rightEdge = strip("right-edge", Rect(0, 0, 1440, 900), Rect(0, 30, 1348, 870));

  auto frameFor = [&](const Rect& window, const std::vector<ReservedStrip>& strips, bool moving = false) {
    return adjustedFrame(window, strips, moving);
  };
  auto leftAlone = [&](std::string_view sentence, const Rect& window,
                       const std::vector<ReservedStrip>& strips) {
    report.checkSucceeds(sentence, [&] { return !frameFor(window, strips); });
  };

  // The window ends at 100 + 1592 = 1692, so 92 must go: the height becomes 1600 - 100 = 1500 and
  // the other three values stay.
  report.checkSucceeds("reserved bottom space preserves a window's top edge and width", [&] {
    return exactly(frameFor(Rect(3100, 100, 2600, 1592), {external}), Rect(3100, 100, 2600, 1500));
  });
  leftAlone("windows already above the reserved strip remain untouched", Rect(3200, 100, 1200, 900),
            {external});
  leftAlone("windows on another display are never resized", Rect(0, 30, 3008, 1662), {external});
  // Only 3200 - 3008 = 192 of the window's 700 points of width lie on the external display.
  leftAlone("a window mostly on an unprotected display remains untouched", Rect(2500, 100, 700, 1592),
            {external});
  leftAlone("an empty reservation list cannot alter windows", Rect(3100, 100, 2600, 1592), {});
  // The safe bottom is -150 + 958 = 808, which gives a height of 808 - (-140) = 948.
  report.checkSucceeds("bottom reservation handles negative monitor coordinates", [&] {
    return exactly(frameFor(Rect(-1900, -140, 1800, 1040), {negative}), Rect(-1900, -140, 1800, 948));
  });
  // The window covers 208 points of the primary display and 992 of the external one, so the limit
  // is 1600 and not the primary's 1530.
  report.checkSucceeds("the display containing most of a spanning window sets its bottom boundary", [&] {
    auto frame = frameFor(Rect(2800, 100, 1200, 1592), {primary, external});
    return frame && bottom(*frame) == 1600 && frame->origin.y == 100;
  });
  // The window may be moved or narrowed: the check fixes its top and both side limits but no exact
  // width.
  report.checkSucceeds("left-edge reservation keeps the corrected window inside its safe boundary", [&] {
    auto frame = frameFor(Rect(0, 100, 1000, 700), {leftEdge});
    return frame && frame->origin.x >= 92 && right(*frame) <= 1440 && frame->origin.y == 100;
  });
  report.checkSucceeds("right-edge reservation keeps the corrected window inside its safe boundary", [&] {
    auto frame = frameFor(Rect(440, 100, 1000, 700), {rightEdge});
    return frame && frame->origin.x >= 0 && right(*frame) <= 1348 && frame->origin.y == 100;
  });
  leftAlone("invalid non-finite window geometry is ignored",
            Rect(std::numeric_limits<double>::quiet_NaN(), 100, 1000, 1592), {external});
  leftAlone("empty window geometry is ignored", Rect(3100, 100, 0, 1592), {external});
  // The window ends at 1600.5, past the limit, yet a cut at 1600 would leave a height of only 0.5,
  // so no change is expected.
  leftAlone("reservation never requests an impossible tiny resulting window", Rect(3100, 1599.5, 1000, 1),
            {external});

  // The bar's footprint along the bottom of the external display; its top edge is the safe bottom.
  ReservedStrip footprinted = external;
  footprinted.bottomFootprint = Rect(3800, 1600, 1400, 88);
  struct Position {
    int x;
    bool overlaps;
  };
  // The footprint spans x from 3800 to 5200 and the window is 434 wide. At 3366 its right edge is
  // exactly 3800, which only touches; at 3367 it overlaps by one point. On the other side 5199
  // overlaps and 5200 only touches.
  for (const auto [x, overlaps] : {Position{3365, false}, Position{3366, false}, Position{3367, true},
                                   Position{5199, true}, Position{5200, false}, Position{5201, false}}) {
    const std::string sentence =
        "bottom overlap at x=" + std::to_string(x) + " uses strict horizontal intersection";
    report.checkSucceeds(sentence, [&] {
      auto frame = frameFor(Rect(x, 1000, 434, 692), {footprinted});
      return overlaps ? frame && bottom(*frame) == 1600 : !frame;
    });
  }
  // While moving, the window is shifted up instead of cut: 1600 - 692 = 908 becomes its top.
  report.checkSucceeds("moving across the Dock preserves size while stopping at its top", [&] {
    return exactly(frameFor(Rect(3900, 1000, 434, 692), {footprinted}, true), Rect(3900, 908, 434, 692));
  });
  // The footprint now starts at 4400, beyond the window's right edge of 4334. Changing the shared
  // strip cannot affect the earlier checks, which have already run.
  footprinted.bottomFootprint = Rect(4400, 1600, 700, 88);
  leftAlone("a narrower Dock releases the former overlap immediately", Rect(3900, 1000, 434, 692),
            {footprinted});
}

void runWindowSpacingChecks(SelfTestReport& report) {
  runWindowSpacingChecks(report, WindowSpaceGeometry::adjustedFrame);
}

}  // namespace velmora::selftest
