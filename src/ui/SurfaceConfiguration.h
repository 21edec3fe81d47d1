#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/DockEdge.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "ui/BarActions.h"
#include "ui/InteractionHold.h"

namespace velmora {

// What one refresh gives every bar it builds: one value for all target displays, each surface adding
// its own screen. The bar view takes everything here but `autoHide`, which is the surface's.
struct SurfaceConfiguration {
  std::vector<DockEntry> entries;  // the displayed entries, in bar order
  DockPreferences preferences;     // read: iconSize, largeSize, magnification, showIndicators
  DockEdge edge = DockEdge::bottom;
  bool autoHide = false;  // the bar's own auto-hide setting
  std::set<std::string> runningBundleIDs;
  std::optional<std::string> frontmostBundleID;
  BarActions actions;
  // Shared by every bar, which report their pin drags to it; a bar given none makes its own.
  std::shared_ptr<InteractionHold> hold;
};

}  // namespace velmora
