/*
 * Turns handle drags and slider steps into icon sizes, each calculated from the initial size
 * passed in, so successive drag positions do not add up.
 */
#include "ui/ResizeDrag.h"

#include <algorithm>
#include <cmath>

namespace velmora {

double resizeDragSize(double initialSize, Point start, Point current, bool horizontal, bool onRightBar) {
  double delta = horizontal ? current.y - start.y : current.x - start.x;
  // Moving left lowers x, so the sign flips on a right bar: from x 1000 to 980, size 48 becomes
  // 68.
  if (!horizontal && onRightBar) delta = -delta;
  return std::min(std::max(initialSize + delta, kMinimumHandleSize), kMaximumHandleSize);
}

std::string resizeTooltip(double size) {
  return "Dock size: " + std::to_string(resizeAccessibilityValue(size));
}

int resizeAccessibilityValue(double size) {
  return static_cast<int>(std::trunc(size));
}

double resizeIncrementSize(double initialSize) {
  return std::min(initialSize + 4, kMaximumHandleSize);
}

double resizeDecrementSize(double initialSize) {
  return std::max(initialSize - 4, kMinimumHandleSize);
}

Rect separatorLineRect(const Rect& bounds, bool horizontal) {
  if (horizontal) return Rect(bounds.midX(), 8, 1, bounds.height() - 16);
  return Rect(8, bounds.midY(), bounds.width() - 16, 1);
}

}  // namespace velmora
