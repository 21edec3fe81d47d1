#pragma once

// The decisions of window-position memory, as pure functions of values: whether a rectangle can be
// used at all, where a remembered window goes on today's displays, which live window is which
// remembered one, when two frames count as the same, and which display a window is remembered on.
// Top-left-origin global points throughout.

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "windows/AppWindowRecords.h"

namespace velmora {

namespace AppPlacementGeometry {

// Finite, and more than 1 point wide and high.
bool isUsableRect(const Rect& rect);
// The frame for `saved` on the display it was saved on, at the same place relative to that
// display's usable area and no larger than it; none when that display is gone or the geometry is
// unusable.
std::optional<Rect> restoredFrame(const RememberedAppWindow& saved,
                                  const std::vector<PlacementDisplay>& displays);
// Live-window index to saved-window index: one live and one saved window always pair; otherwise a
// window pairs only by a unique document, or by a unique title when it has no document.
std::map<std::size_t, std::size_t> matchWindows(const std::vector<PlacementWindowIdentity>& live,
                                                const std::vector<RememberedAppWindow>& saved);

}  // namespace AppPlacementGeometry

// Each of min x, min y, width and height within 2 points; false with a NaN anywhere.
bool framesMatch(const Rect& a, const Rect& b);
// The display that holds the larger part of `frame` (the earliest of equals), when that is at least
// half of the window; none otherwise.
std::optional<PlacementDisplay> savingDisplay(const Rect& frame,
                                              const std::vector<PlacementDisplay>& displays);

}  // namespace velmora
