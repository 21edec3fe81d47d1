#pragma once

#include <string_view>

#include "kit/Image.h"
#include "platform/Workspace.h"

namespace velmora::kit {

// NSWorkspace.icon(forFile:) as an image: the workspace hands icons over as PNG data, since the ports
// sit below the toolkit. An empty image when the workspace has none or the data does not decode.
// Decoded images are kept by path for as long as the workspace hands over the same data, because
// every rebuild of the bars asks again for each tile's icon.
Image workspaceIcon(platform::Workspace& workspace, std::string_view path);

}  // namespace velmora::kit
