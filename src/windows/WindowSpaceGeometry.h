#pragma once

// What a visible bar reserves on its display, and the frame that keeps another app's window clear of
// it. Pure arithmetic in top-left-origin global points (the Accessibility and window-list space, y
// growing downward, so a rectangle's bottom edge is its maxY).

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace velmora {

struct ReservedStrip {
  std::string id;  // the display identifier of the bar's display
  Rect screenFrame;
  // The part of the display other windows may use while the bar shows: the display cut back at the
  // bar's inner edge.
  Rect safeFrame;
  // The bar's own area, for a bar along the bottom; absent for side bars.
  std::optional<Rect> bottomFootprint;

  // Exact comparison of all four values (Rect's own equality standardizes, which is not wanted here).
  friend bool operator==(const ReservedStrip& a, const ReservedStrip& b);
};

// A rectangle in AppKit global coordinates (y up) in top-left-origin global points, and back (the
// mapping is its own inverse): y' = `firstScreenMaxY` - maxY.
Rect flippedRect(const Rect& rect, double firstScreenMaxY);

// Same count and equal strips at each position.
bool stripsEqual(const std::vector<ReservedStrip>& a, const std::vector<ReservedStrip>& b);

namespace WindowSpaceGeometry {

// Finite values, positive width and height.
bool isValidWindowRect(const Rect& rect);
// Each of min x, min y, width and height within 0.5 point; false with a NaN anywhere.
bool nearlyEqualRects(const Rect& a, const Rect& b);
// The frame `window` should be given so that it stays out of the strip governing it, or none when it
// is to stay where it is. `moving`: the window is being dragged (its last change kept its size).
std::optional<Rect> adjustedFrame(const Rect& window, const std::vector<ReservedStrip>& strips, bool moving);

}  // namespace WindowSpaceGeometry

}  // namespace velmora
