#include "sim/Compositor.h"

#include <string>

#include "base/LocalFile.h"
#include "kit/Canvas.h"
#include "sim/SimulatedMac.h"

namespace velmora::sim {

namespace {

const kit::Color kDesktop = kit::Color::sRGB(0.23, 0.36, 0.55);
const kit::Color kForeignWindow = kit::Color::calibratedWhite(0.75);
const kit::Color kDockPlate = kit::Color::calibratedWhite(0.85, 0.6);
constexpr double kDockPlateRadius = 16;

bool isDockWindow(const SimWindow& window) {
  return window.ownerName == "Dock" && window.name == "Dock" && window.layer == 20;
}

}  // namespace

std::optional<kit::Image> renderDisplay(SimulatedMac& mac, std::size_t displayIndex) {
  const auto displays = mac.screens().displays();
  if (displayIndex >= displays.size()) return std::nullopt;
  const SimDisplay& display = displays[displayIndex];
  auto canvas = kit::Canvas::create(display.frame.size, display.scale);
  if (!canvas) return std::nullopt;
  canvas->fill(Rect(Point(), display.frame.size), kDesktop);
  // Global bottom-left points to the display's own.
  canvas->translate(-display.frame.origin.x, -display.frame.origin.y);

  SimWindowServer& server = mac.windowServer();
  auto stack = server.windowsOnDisplay(displayIndex);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (auto own = server.ownWindow(*it)) {
      auto content = server.windowContent(*it);
      if (content && !content->isEmpty()) {
        canvas->drawImage(*content, own->description.frame, std::nullopt,
                          kit::CompositingOperation::sourceOver, own->description.alpha);
      }
    } else if (auto foreign = server.foreignWindow(*it)) {
      if (foreign->desktopElement) continue;  // the background stands for the desktop
      const Rect frame = mac.screens().bottomLeftFromTopLeft(foreign->bounds);
      if (isDockWindow(*foreign)) {
        canvas->fill(kit::Path::roundedRect(frame, kDockPlateRadius, kDockPlateRadius), kDockPlate);
      } else {
        canvas->fill(frame, kForeignWindow.withAlphaComponent(foreign->alpha.value_or(1)));
      }
    }
  }
  return canvas->makeImage();
}

std::optional<std::string> renderAllDisplays(SimulatedMac& mac, const std::filesystem::path& folder) {
  const std::size_t count = mac.screens().displays().size();
  std::optional<std::string> problem;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string name = "display-" + std::to_string(index + 1) + ".png";
    auto image = renderDisplay(mac, index);
    auto png = image ? image->encodePNG() : std::nullopt;
    std::optional<std::string> failure =
        png ? writeLocalFileOrReason(folder / name, *png) : "the picture could not be made";
    if (failure && !problem) problem = name + ": " + *failure;
  }
  return problem;
}

}  // namespace velmora::sim
