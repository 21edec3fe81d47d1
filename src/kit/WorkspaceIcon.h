#pragma once

#include <optional>
#include <string_view>

#include "graphics/Image.h"
#include "platform/Workspace.h"

namespace velmora::kit {

// NSWorkspace.icon(forFile:) as an image: the workspace hands icons over as PNG data, since the ports
// sit below the toolkit. An empty image when the workspace has none or the data does not decode.
//
// With `largestPoints`, the largest size in points it is drawn at, the bitmap is scaled down to the
// pixels that size takes on the sharpest display (kMaximumBackingScale pixels a point), since a bar
// draws small icons by the hundred. Every rebuild of the bars asks again for each tile's icon, so one
// bitmap per path and pixel size is kept for as long as the workspace hands over the same data; those
// that nothing else holds any more are let go as the kept ones grow.
graphics::Image workspaceIcon(platform::Workspace& workspace, std::string_view path,
                              std::optional<double> largestPoints = std::nullopt);

inline constexpr double kMaximumBackingScale = 2;

}  // namespace velmora::kit
