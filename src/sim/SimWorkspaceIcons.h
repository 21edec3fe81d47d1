#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graphics/Image.h"
#include "sim/DiskRoot.h"

namespace velmora::sim {

// NSWorkspace.icon(forFile:) on the simulated Mac, which ships no icon images: an app bundle shows the
// generated icon of the identifier and name in its Info.plist, anything else that of its file name.
// 256 pixels on a side.
graphics::Image workspaceIconForFile(const DiskRoot& root, std::string_view path);

// What that icon is drawn from: the bundle's own image, or else the generated icon of `identifier`
// and `name`, whose pixels depend on those two alone (so the workspace can keep them).
struct WorkspaceIconSource {
  std::optional<graphics::Image> own;
  std::string identifier;
  std::string name;
};
WorkspaceIconSource workspaceIconSource(const DiskRoot& root, std::string_view path);

// The generated icon's side in pixels.
inline constexpr int kWorkspaceIconPixels = 256;

}  // namespace velmora::sim
