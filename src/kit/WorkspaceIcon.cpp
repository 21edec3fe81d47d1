#include "kit/WorkspaceIcon.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::kit {

namespace {

struct DecodedIcon {
  std::vector<std::uint8_t> png;
  Image image;
};

// A bar shows a few dozen icons; past this many paths the memory starts over.
constexpr std::size_t kMaximumKeptIcons = 256;

}  // namespace

Image workspaceIcon(platform::Workspace& workspace, std::string_view path) {
  static std::mutex mutex;
  static std::map<std::string, DecodedIcon, std::less<>> kept;

  auto png = workspace.iconForFile(path);
  if (!png) return Image();
  {
    std::lock_guard lock(mutex);
    if (auto known = kept.find(path); known != kept.end() && known->second.png == *png)
      return known->second.image;
  }
  auto image = Image::decodePNG(*png);
  if (!image) return Image();
  std::lock_guard lock(mutex);
  if (kept.size() >= kMaximumKeptIcons) kept.clear();
  kept.insert_or_assign(std::string(path), DecodedIcon{std::move(*png), *image});
  return *image;
}

}  // namespace velmora::kit
