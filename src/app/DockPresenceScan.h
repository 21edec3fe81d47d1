#pragma once

// Where Apple's Dock is shown, from the system's on-screen window list: which windows are the Dock's
// own window and which are Dock-plate-sized windows of the Dock process. Pure rules over the window
// descriptions.

#include <vector>

#include "base/Geometry.h"
#include "platform/WindowList.h"

namespace velmora {

// The Dock's window: owned by "Dock", named "Dock" or unnamed, on layer 20, not fully transparent
// (an absent alpha passes).
bool isDockWindow(const platform::WindowInfo& window);

// A window of the Dock process shaped like its plate: the shorter side strictly between 20 and 240
// points and the longer side above 180, with the same alpha rule; name and layer are not looked at.
bool isDockSizedWindow(const platform::WindowInfo& window);

struct DockWindowFrames {
  std::vector<Rect> dockWindows;       // global screen coordinates (y up)
  std::vector<Rect> dockSizedWindows;  // the same
};

// Both kinds in the list's order (front to back), converted from the list's top-left-origin bounds
// with y = `firstScreenMaxY` - maxY.
DockWindowFrames collectDockWindowFrames(const std::vector<platform::WindowInfo>& windows,
                                         double firstScreenMaxY);

}  // namespace velmora
