#pragma once

// The presence tick's part in window spacing and full-screen detection: what a visible bar reserves
// on its display, and whether a full-screen window covers a bar's display. Pure rules; rectangles in
// AppKit global coordinates (y up) unless said otherwise.

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"
#include "windows/WindowSpaceGeometry.h"

namespace velmora {

// The strip a visible bar reserves: for the left and right edges the display cut back 4 points beyond the
// panel's inner edge; for the bottom the display above the visible plate `plate`,
// whose top is put on a whole top-left-origin point, with the plate as the footprint (no strip
// without a plate). In top-left-origin points.
std::optional<ReservedStrip> reservedStrip(const std::string& displayID, DockEdge edge,
                                           const Rect& screenFrame, const Rect& panelFrame,
                                           const std::optional<Rect>& plate, double firstScreenMaxY);

// Whether some full-screen frame (top-left-origin) covers more than 90 % of the display `screenFrame`.
bool fullScreenCovers(const Rect& screenFrame, const std::vector<Rect>& fullScreenFrames,
                      double firstScreenMaxY);

}  // namespace velmora
