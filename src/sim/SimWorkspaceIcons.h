#pragma once

#include <string_view>

#include "kit/Image.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// NSWorkspace.icon(forFile:) on the simulated Mac, which ships no icon images: an app bundle shows the
// generated icon of the identifier and name in its Info.plist, anything else that of its file name.
// 256 pixels on a side.
kit::Image workspaceIconForFile(const DiskRoot& root, std::string_view path);

}  // namespace velmora::sim
