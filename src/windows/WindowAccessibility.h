#pragma once

// Other applications' windows through Accessibility: the trust test, an application's window list
// with the messaging timeout given to every element, and reading, testing and writing a window's
// frame. Frames are top-left-origin global points ("AXPosition" is the window's top-left corner).
// Nothing is reported: a failed read gives false or none, a refused write none.

#include <optional>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "platform/Accessibility.h"

namespace velmora {

class WindowAccessibility {
 public:
  explicit WindowAccessibility(platform::Accessibility& accessibility) : accessibility_(accessibility) {}

  // Whether this process is trusted, never prompting.
  bool isAccessibilityTrusted();

  // The application element of `processIdentifier` with `timeout` set on it.
  platform::AXElement applicationElement(int32_t processIdentifier, double timeout);
  // The application's "AXWindows", each element given `timeout` before anyone asks it anything, so
  // that a hung application costs each call its own timeout rather than the system default. None when
  // the read fails or is not a list of elements.
  std::optional<std::vector<platform::AXElement>> windows(const platform::AXElement& application,
                                                          double timeout);
  // The application's "AXFocusedWindow" with `timeout` set on it; none when it does not read.
  std::optional<platform::AXElement> focusedWindow(const platform::AXElement& application, double timeout);

  // True only for a number whose value is true.
  bool boolAttribute(const platform::AXElement& element, std::string_view attribute);
  std::optional<Size> sizeAttribute(const platform::AXElement& element, std::string_view attribute);
  // "AXPosition" and "AXSize" as one frame with finite values and a positive size.
  std::optional<Rect> readFrame(const platform::AXElement& element);
  // Writes what differs of `target`, the size before the position, and answers the frame read back
  // (which may differ from `target`), or none when nothing could be written or read.
  std::optional<Rect> writeFrame(const platform::AXElement& element, const Rect& target);
  // A standard window, neither minimized nor full screen, not declared fixed in size, with a settable
  // position and size.
  bool isAdjustableWindow(const platform::AXElement& element);

 private:
  // Whether the attribute reads as the string `expected`.
  bool stringAttributeEquals(const platform::AXElement& element, std::string_view attribute,
                             std::string_view expected);
  bool isSettable(const platform::AXElement& element, std::string_view attribute);

  platform::Accessibility& accessibility_;
};

}  // namespace velmora
