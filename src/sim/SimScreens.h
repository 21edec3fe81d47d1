#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Dispatch.h"
#include "platform/Screens.h"
#include "sim/Scene.h"

namespace velmora::sim {

// One connected display of the simulated Mac: a scene's display with the NSScreenNumber of its device
// description (nullopt: the description holds none).
struct SimDisplay : SceneDisplay {
  std::optional<std::uint32_t> screenNumber;
};

// The displays of the simulated Mac: NSScreen.screens in system order, display UUIDs by screen number,
// and hot-plugging. Every change of the list tells the screen-parameter observers on the main queue.
// Thread-safe.
class SimScreens final : public platform::Screens {
 public:
  SimScreens(platform::Dispatch& dispatch, std::vector<SimDisplay> displays);

  // The scene's displays in order, numbered 1, 2, 3, ...
  static std::vector<SimDisplay> displaysOfScene(const std::vector<SceneDisplay>& displays);

  std::vector<platform::Screen> screens() override;
  std::optional<std::string> displayUUIDString(std::uint32_t displayID) override;
  ObserverToken addScreenParametersObserver(std::function<void()> block) override;
  void removeObserver(ObserverToken token) override;

  // Replaces the connected displays (plugged in, unplugged, moved, rotated, resized).
  void setDisplays(std::vector<SimDisplay> displays);
  std::vector<SimDisplay> displays() const;
  // The first display's frame (the origin of both coordinate systems); zero without displays.
  Rect primaryFrame() const;

  // Global points with the origin at the top-left of the first display (Core Graphics and
  // Accessibility), from NSScreen coordinates and back.
  Rect topLeftFromBottomLeft(const Rect& rect) const;
  Rect bottomLeftFromTopLeft(const Rect& rect) const;

 private:
  // Shared with notifications still queued, which find it gone once the screens are.
  struct Observers {
    std::mutex mutex;
    std::map<ObserverToken, std::shared_ptr<std::function<void()>>> blocks;
    ObserverToken nextToken = 1;
  };

  platform::Dispatch& dispatch_;
  mutable std::mutex mutex_;
  std::vector<SimDisplay> displays_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace velmora::sim
