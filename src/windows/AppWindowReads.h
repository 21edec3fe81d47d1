#pragma once

// The three Accessibility reads of window-position memory: an application's restorable windows
// with their titles, documents and frames within a time budget, whether one window is a standard
// window that may be moved and resized, and one window's frame. They only read; they run on the
// memory's own queue.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "platform/Accessibility.h"
#include "platform/Dispatch.h"
#include "windows/AppWindowRecords.h"
#include "windows/WindowAccessibility.h"

namespace velmora {

// One window of a running application (AppWindowMemory::LiveWindow).
struct LiveAppWindow {
  platform::AXElement element;
  PlacementWindowIdentity identity;
  Rect frame;
};

class AppWindowReads {
 public:
  // The messaging timeout of the application and of each of its windows, the budget of one
  // application's list, and the most windows an application may have to be read at all.
  static constexpr double kMessagingTimeout = 0.06;
  static constexpr double kBudget = 0.35;
  static constexpr std::size_t kMaximumWindows = 32;

  AppWindowReads(platform::Accessibility& accessibility, platform::Dispatch& dispatch)
      : access_(accessibility), accessibility_(accessibility), dispatch_(dispatch) {}

  // The restorable windows in the application's window order; none when the list cannot be read
  // completely (an error, more than kMaximumWindows windows, the budget spent).
  std::optional<std::vector<LiveAppWindow>> liveWindows(int32_t pid);
  // A standard window, neither minimized nor full screen, not declared fixed in size, with a
  // settable position and size.
  bool isRestorableWindow(const platform::AXElement& window);
  // "AXPosition" and "AXSize" as a usable rectangle.
  std::optional<Rect> readWindowFrame(const platform::AXElement& window);

  // A window's document as an identity: the absolute string of the standardized file URL, for a
  // file URL of at most kMaximumDocumentLength characters; none otherwise.
  static std::optional<std::string> identityDocument(const std::string& text);

 private:
  WindowAccessibility access_;
  platform::Accessibility& accessibility_;
  platform::Dispatch& dispatch_;
};

}  // namespace velmora
