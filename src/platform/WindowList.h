#pragma once

// CGWindowListCopyWindowInfo: the window server's list of windows of every process; and the
// combined-session event source's counters and button state, which tell whether the user is dragging.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/WindowServer.h"

namespace velmora::platform {

// One entry of the list, with the keys the program reads (kCGWindowNumber, kCGWindowOwnerPID,
// kCGWindowOwnerName, kCGWindowName, kCGWindowLayer, kCGWindowAlpha, kCGWindowBounds,
// kCGWindowIsOnscreen). Keys the window server may leave out are optional: an entry without a layer
// is not at layer 0, one without bounds has no place.
struct WindowInfo {
  std::uint32_t windowNumber = 0;
  std::optional<int> ownerPID;
  std::optional<std::string> ownerName;
  std::optional<std::string> name;
  // The window level.
  std::optional<int> layer;
  std::optional<double> alpha;
  // Global points with the origin at the top-left corner of the first screen, y growing down.
  std::optional<Rect> bounds;
  bool isOnscreen = false;

  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// CGWindowListOption bits.
using WindowListOptions = std::uint32_t;
struct WindowListOption {
  static constexpr WindowListOptions all = 0;
  static constexpr WindowListOptions onScreenOnly = 1 << 0;
  static constexpr WindowListOptions excludeDesktopElements = 1 << 4;
};

class WindowList {
 public:
  virtual ~WindowList() = default;

  // The windows front to back; nullopt when the window server gives no list. Callable from any thread.
  virtual std::optional<std::vector<WindowInfo>> copyWindowInfo(WindowListOptions options) = 0;

  // CGEventSourceCounterForEventType(kCGEventSourceStateCombinedSessionState, type): how many events
  // of that type the session has seen; it only grows. Callable from any thread.
  virtual std::uint32_t eventSourceCounterForEventType(EventType type) = 0;
  // CGEventSourceButtonState(kCGEventSourceStateCombinedSessionState, button): whether the button
  // (0 left, 1 right, 2 and up the others) is down now. Callable from any thread.
  virtual bool eventSourceButtonState(int button) = 0;
};

}  // namespace velmora::platform
