/*
 * Works out the display area left beside a bar and detects displays covered by a full-screen
 * window. Both functions take the screen frame with y up and use the first screen's top edge to
 * flip it to a top-left origin, the first as its last step and the second before comparing.
 */
#include "app/SpacingRules.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::optional<ReservedStrip> reservedStrip(const std::string& displayID, DockEdge edge,
                                           const Rect& screenFrame, const Rect& panelFrame,
                                           const std::optional<Rect>& plate, double firstScreenMaxY) {
  constexpr double kGap = 4;
  const Rect& s = screenFrame;
  Rect safe;
  std::optional<Rect> footprint;
  if (edge == DockEdge::left) {
    // A panel ending at x = 72 on a screen starting at 0 gives 76. The clamps keep the area on the
    // screen and its width from going negative.
    const double left = std::max(s.minX(), panelFrame.maxX() + kGap);
    safe = Rect(left, s.minY(), std::max(0.0, s.maxX() - left), s.height());
  } else if (edge == DockEdge::right) {
    const double right = std::min(s.maxX(), panelFrame.minX() - kGap);
    safe = Rect(s.minX(), s.minY(), std::max(0.0, right - s.minX()), s.height());
  } else {
    if (!plate) return std::nullopt;
    // The safe frame's top-left-origin bottom edge lands on a whole point, away from the bar.
    const double bottom = std::max(s.minY(), std::ceil(plate->maxY() - firstScreenMaxY) + firstScreenMaxY);
    // With a plate top of 70.3 and a first screen 1080 high, ceil(-1009.7) + 1080 puts the edge at
    // 71, which is 1009 from the top.
    safe = Rect(s.minX(), bottom, s.width(), std::max(0.0, s.maxY() - bottom));
    footprint = flippedRect(*plate, firstScreenMaxY);
  }
  return ReservedStrip{displayID, flippedRect(s, firstScreenMaxY), flippedRect(safe, firstScreenMaxY),
                       footprint};
}

bool fullScreenCovers(const Rect& screenFrame, const std::vector<Rect>& fullScreenFrames,
                      double firstScreenMaxY) {
  const Rect display = flippedRect(screenFrame, firstScreenMaxY);
  const double area = display.width() * display.height();
  return std::any_of(fullScreenFrames.begin(), fullScreenFrames.end(), [&](const Rect& frame) {
    const Rect covered = display.intersection(frame);
    // Each window is measured alone, so two halves do not add up, and exactly 90 % is not enough.
    return !covered.isNull() && covered.width() * covered.height() > 0.9 * area;
  });
}

}  // namespace velmora
