#pragma once

// A picture of the menu the simulated window server tracks: its top level and each open submenu
// beside the item it opened from, drawn the way a light menu looks (titles, check and mixed marks,
// key equivalents, submenu arrows, separators, greyed items). For looking at a run, not pixel-exact.

#include <optional>

#include "graphics/Image.h"
#include "sim/SimMenus.h"

namespace velmora::sim {

// Nothing when no menu is being tracked.
std::optional<graphics::Image> renderTrackedMenu(const SimMenus& menus);

}  // namespace velmora::sim
