/*
 * Computes tile scales from the pointer's distance along the bar. magnificationScales picks the
 * axis and the shared amount once, then magnifiedScale shapes the falloff for each tile;
 * hoverIconSize works separately from the scales.
 */
#include "ui/Magnification.h"

#include <algorithm>
#include <cmath>

#include "ui/BarLayout.h"

namespace velmora {

double magnificationAmount(double tileSize, double largeSize) {
  // Tiles of 50 with a large size of 60 give 0.2; a large size of 100 gives 1, cut to 0.35.
  const double extra = largeSize / tileSize - 1;
  return extra < 0 ? 0 : std::min(extra, 0.35);
}

double magnifiedScale(double amount, double tileCentre, double pointer, bool pointerInsideBar,
                      double tileSize) {
  const double w = 1 - std::abs(pointer - tileCentre) / (2.5 * tileSize);
  // The w >= 0 test matters because squaring a negative w would make distant tiles grow again.
  // With tiles of 50 the reach is 125: a pointer 50 away gives w = 0.6, so an amount of 0.35
  // yields 1.126.
  const double weight = pointerInsideBar && w >= 0 ? w : 0;
  return 1 + amount * weight * weight;
}

std::optional<std::vector<double>> magnificationScales(const MagnificationConditions& conditions,
                                                       DockEdge edge, double tileSize, double largeSize,
                                                       std::span<const Rect> tileFrames,
                                                       const Rect& barBounds, Point pointer) {
  if (!conditions.allowsMagnification()) return std::nullopt;
  const bool horizontal = isBottomBar(edge);
  const bool inside = barBounds.contains(pointer);
  const double amount = magnificationAmount(tileSize, largeSize);
  const double along = horizontal ? pointer.x : pointer.y;
  std::vector<double> scales;
  scales.reserve(tileFrames.size());
  for (const Rect& frame : tileFrames) {
    const double centre = horizontal ? frame.midX() : frame.midY();
    scales.push_back(magnifiedScale(amount, centre, along, inside, tileSize));
  }
  return scales;
}

double hoverIconSize(bool hovered, bool magnification, double iconSize, double largeSize) {
  return hovered && magnification ? std::min(largeSize, iconSize + 7) : iconSize;
}

}  // namespace velmora
