#pragma once

// NSScreen and the display calls of Core Graphics, as the program uses them: the screens in system
// order, each display's UUID by its screen number, and the notification that the screens changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace velmora::platform {

// One NSScreen, read at the moment of the call. Frames are in global screen coordinates: points,
// origin at the lower-left corner of the first screen (the one with the menu bar), y growing up.
struct Screen {
  Rect frame;
  // The frame without the menu bar and the Dock.
  Rect visibleFrame;
  std::string localizedName;
  // deviceDescription["NSScreenNumber"], the display's CGDirectDisplayID; nullopt when the
  // description holds no number.
  std::optional<std::uint32_t> screenNumber;
  double backingScaleFactor = 1;

  friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
 public:
  using ObserverToken = std::uint64_t;

  virtual ~Screens() = default;

  // NSScreen.screens: every connected screen in system order; the first one carries the menu bar.
  virtual std::vector<Screen> screens() = 0;

  // CFUUIDCreateString of CGDisplayCreateUUIDFromDisplayID: the display's UUID in its textual form
  // ("37D8832A-2D66-02CA-B9F7-8F30A301B230"), or nullopt when the display has none.
  virtual std::optional<std::string> displayUUIDString(std::uint32_t displayID) = 0;

  // NSApplicationDidChangeScreenParametersNotification: `block` runs on the main thread after screens
  // were added, removed, moved or resized. Observing ends with removeObserver.
  virtual ObserverToken addScreenParametersObserver(std::function<void()> block) = 0;
  virtual void removeObserver(ObserverToken token) = 0;
};

}  // namespace velmora::platform
