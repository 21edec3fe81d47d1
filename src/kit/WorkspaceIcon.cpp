#include "kit/WorkspaceIcon.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Canvas.h"

namespace velmora::kit {

namespace {

struct KeptIcon {
  std::vector<std::uint8_t> png;
  graphics::Image image;
};

using IconKey = std::pair<std::string, int>;  // the path, and the pixels on a side (0: as decoded)

// The kept icons are swept of those no view holds once they are this many more than after the last
// sweep: the cost stays linear in the icons asked for, and what is kept follows what is shown.
constexpr std::size_t kSweepHeadroom = 64;

graphics::Image scaledDown(const graphics::Image& image, int pixels) {
  if (pixels <= 0 || (image.pixelsWide() <= pixels && image.pixelsHigh() <= pixels)) return image;
  const double factor = static_cast<double>(pixels) / std::max(image.pixelsWide(), image.pixelsHigh());
  const Size size{std::ceil(image.pixelsWide() * factor), std::ceil(image.pixelsHigh() * factor)};
  auto canvas = graphics::Canvas::create(size);
  if (!canvas) return image;
  canvas->drawImage(image, Rect(Point{0, 0}, size), std::nullopt, graphics::CompositingOperation::copy, 1,
                    graphics::ImageInterpolation::medium);
  return canvas->makeImage();
}

}  // namespace

graphics::Image workspaceIcon(platform::Workspace& workspace, std::string_view path,
                              std::optional<double> largestPoints) {
  static std::mutex mutex;
  static std::map<IconKey, KeptIcon> kept;
  static std::size_t sweepAt = kSweepHeadroom;

  auto png = workspace.iconForFile(path);
  if (!png) return graphics::Image();
  const int pixels = largestPoints ? static_cast<int>(std::ceil(*largestPoints * kMaximumBackingScale)) : 0;
  IconKey key{std::string(path), std::max(pixels, 0)};
  {
    std::lock_guard lock(mutex);
    if (auto known = kept.find(key); known != kept.end() && known->second.png == *png)
      return known->second.image;
  }
  auto decoded = graphics::Image::decodePNG(*png);
  if (!decoded) return graphics::Image();
  graphics::Image image = scaledDown(*decoded, key.second);
  std::lock_guard lock(mutex);
  if (kept.size() >= sweepAt) {
    std::erase_if(kept, [](const auto& entry) { return !entry.second.image.isShared(); });
    sweepAt = kept.size() + kSweepHeadroom;
  }
  kept.insert_or_assign(std::move(key), KeptIcon{std::move(*png), image});
  return image;
}

}  // namespace velmora::kit
