#pragma once

#include <string_view>

#include "kit/Image.h"
#include "platform/Workspace.h"

namespace velmora::kit {

// NSWorkspace.icon(forFile:) as an image: the workspace hands icons over as PNG data, since the ports
// sit below the toolkit. An empty image when the workspace has none or the data does not decode.
inline Image workspaceIcon(platform::Workspace& workspace, std::string_view path) {
  if (auto png = workspace.iconForFile(path)) {
    if (auto image = Image::decodePNG(*png)) return *image;
  }
  return Image();
}

}  // namespace velmora::kit
