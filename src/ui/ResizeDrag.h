#pragma once

#include <string>

#include "base/Geometry.h"

// Dragging a separator's handle to change the Dock's icon size, and the handle's slider steps.
namespace velmora {

// Icon sizes the handle reports stay within these.
inline constexpr double kMinimumHandleSize = 16;
inline constexpr double kMaximumHandleSize = 128;

// The size chosen by a drag from `start` to `current` (global screen points): on a bottom bar
// (`horizontal`) upwards enlarges, on a side bar away from the edge does (leftwards on a right bar,
// `onRightBar`). Clamped to 16...128.
double resizeDragSize(double initialSize, Point start, Point current, bool horizontal, bool onRightBar);

// The tooltip during a drag: "Dock size: " and the size truncated to a whole number.
std::string resizeTooltip(double size);
// The slider's value: the size truncated to a whole number.
int resizeAccessibilityValue(double size);

// The accessibility increment and decrement, 4 points from the size the bar was built with.
double resizeIncrementSize(double initialSize);
double resizeDecrementSize(double initialSize);

// The separator line in the handle's bounds: vertical and 8 points short of each end on a bottom
// bar, horizontal on a side bar.
Rect separatorLineRect(const Rect& bounds, bool horizontal);

}  // namespace velmora
