#include "windows/WindowSpaceGeometry.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The rectangle's four values as given, without standardizing.
bool sameValues(const Rect& a, const Rect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

double left(const Rect& r) {
  return r.origin.x;
}
double right(const Rect& r) {
  return r.origin.x + r.size.width;
}
double top(const Rect& r) {
  return r.origin.y;
}
double bottom(const Rect& r) {
  return r.origin.y + r.size.height;
}

// The overlap of two valid rectangles, none when they do not overlap with an area.
std::optional<Rect> overlap(const Rect& a, const Rect& b) {
  const double x0 = std::max(left(a), left(b));
  const double x1 = std::min(right(a), right(b));
  const double y0 = std::max(top(a), top(b));
  const double y1 = std::min(bottom(a), bottom(b));
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

double area(const Rect& r) {
  return r.size.width * r.size.height;
}

}  // namespace

bool operator==(const ReservedStrip& a, const ReservedStrip& b) {
  if (a.id != b.id || !sameValues(a.screenFrame, b.screenFrame) || !sameValues(a.safeFrame, b.safeFrame))
    return false;
  if (a.bottomFootprint.has_value() != b.bottomFootprint.has_value()) return false;
  return !a.bottomFootprint || sameValues(*a.bottomFootprint, *b.bottomFootprint);
}

Rect flippedRect(const Rect& rect, double firstScreenMaxY) {
  return Rect(rect.origin.x, firstScreenMaxY - rect.maxY(), rect.size.width, rect.size.height);
}

bool stripsEqual(const std::vector<ReservedStrip>& a, const std::vector<ReservedStrip>& b) {
  return a == b;
}

namespace WindowSpaceGeometry {

bool isValidWindowRect(const Rect& rect) {
  return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
         std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0;
}

bool nearlyEqualRects(const Rect& a, const Rect& b) {
  // Written so that a NaN fails every comparison.
  return std::abs(a.origin.x - b.origin.x) <= 0.5 && std::abs(a.origin.y - b.origin.y) <= 0.5 &&
         std::abs(a.size.width - b.size.width) <= 0.5 && std::abs(a.size.height - b.size.height) <= 0.5;
}

std::optional<Rect> adjustedFrame(const Rect& window, const std::vector<ReservedStrip>& strips, bool moving) {
  if (!isValidWindowRect(window)) return std::nullopt;

  // The governing strip: the valid one whose display holds the largest part of the window, the
  // earliest among equals.
  const ReservedStrip* governing = nullptr;
  double governingOverlap = 0;
  for (const ReservedStrip& strip : strips) {
    if (!isValidWindowRect(strip.screenFrame) || !isValidWindowRect(strip.safeFrame)) continue;
    const auto part = overlap(window, strip.screenFrame);
    const double covered = part ? area(*part) : 0;
    if (!governing || covered > governingOverlap) {
      governing = &strip;
      governingOverlap = covered;
    }
  }
  if (!governing) return std::nullopt;
  // A window that lies mostly on a display without a visible bar is left alone.
  if (governingOverlap < 0.5 * area(window)) return std::nullopt;

  const Rect& screen = governing->screenFrame;
  const auto clipped = overlap(governing->safeFrame, screen);
  if (!clipped || !isValidWindowRect(*clipped)) return std::nullopt;
  const Rect& bounds = *clipped;

  if (const auto& footprint = governing->bottomFootprint) {
    // A window beside the bar, or one only touching its end, is left alone.
    if (!(right(window) > left(*footprint) && right(*footprint) > left(window))) return std::nullopt;
    // A dragged window stops on the bar's top edge with its size kept.
    if (moving && bottom(window) > bottom(bounds) && bottom(screen) > top(window) &&
        bounds.size.height >= window.size.height) {
      return Rect(window.origin.x, window.origin.y - (bottom(window) - bottom(bounds)), window.size.width,
                  window.size.height);
    }
  }

  // Edge clamps: every condition looks at the input window's edges; they resize, never shift.
  Rect r = window;
  if (left(bounds) > left(screen) && left(bounds) > left(window) && right(window) > left(screen)) {
    r.origin.x = left(bounds);
    r.size.width = right(window) - left(bounds);
  }
  if (right(screen) > right(bounds) && right(window) > right(bounds) && right(screen) > left(window)) {
    r.size.width = right(bounds) - r.origin.x;
  }
  if (top(bounds) > top(screen) && top(bounds) > top(window) && bottom(window) > top(screen)) {
    r.origin.y = top(bounds);
    r.size.height = bottom(window) - top(bounds);
  }
  if (bottom(screen) > bottom(bounds) && bottom(window) > bottom(bounds) && bottom(screen) > top(window)) {
    r.size.height = bottom(bounds) - r.origin.y;
  }

  // A window lying entirely inside the reserved band, or one that already fits, stays.
  if (!isValidWindowRect(r) || r.size.width <= 1 || r.size.height <= 1 || sameValues(r, window))
    return std::nullopt;
  return r;
}

}  // namespace WindowSpaceGeometry

}  // namespace velmora
