#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"

// How big tiles grow under the pointer: the scale of every tile of a magnifying bar, and the hover
// growth a tile draws by itself.
namespace velmora {

// What can stop magnification. While any of these holds, tiles keep whatever scale they have.
struct MagnificationConditions {
  bool magnificationEnabled = false;  // the Dock magnifies
  bool nativeArtworkApplied = false;  // the tiles lie over the Dock's own drawing
  bool pinDragActive = false;
  bool reduceMotion = false;

  bool allowsMagnification() const {
    return magnificationEnabled && !nativeArtworkApplied && !pinDragActive && !reduceMotion;
  }
};

// The largest extra scale: largeSize / tileSize - 1, at most 0.35; 0 when largeSize is the smaller.
double magnificationAmount(double tileSize, double largeSize);

// One tile's scale: 1 + amount x w^2, with w = 1 - |pointer - centre| / (2.5 x tileSize) along the
// bar while the pointer is inside the bar and w is not negative, else 0.
double magnifiedScale(double amount, double tileCentre, double pointer, bool pointerInsideBar,
                      double tileSize);

// The scale of every tile, in the order of `tileFrames` (the tiles' frames in the bar), for the
// pointer in bar coordinates. Nothing when the conditions stop magnification: the view then changes
// no tile.
std::optional<std::vector<double>> magnificationScales(const MagnificationConditions& conditions,
                                                       DockEdge edge, double tileSize, double largeSize,
                                                       std::span<const Rect> tileFrames,
                                                       const Rect& barBounds, Point pointer);

// The size a tile draws its icon at: grown by at most 7 points (never past largeSize) while hovered
// on a magnifying bar, else iconSize.
double hoverIconSize(bool hovered, bool magnification, double iconSize, double largeSize);

}  // namespace velmora
