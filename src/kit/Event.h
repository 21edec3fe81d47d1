#pragma once

#include <cstdint>
#include <string>

#include "base/Geometry.h"
#include "platform/WindowServer.h"

namespace velmora::kit {

class TrackingArea;
class Window;

using EventType = platform::EventType;
using ModifierFlags = platform::ModifierFlags;
using ModifierFlag = platform::ModifierFlag;

// NSEvent.EventTypeMask: one bit per event type, for event monitors.
using EventMask = std::uint64_t;
constexpr EventMask eventMask(EventType type) {
  return EventMask{1} << static_cast<int>(type);
}
inline constexpr EventMask kAnyEventMask = ~EventMask{0};

// NSEvent: one input event as a responder receives it. An event refers to its window without
// owning it; it is valid while it is being handled.
class Event {
 public:
  // The constructors of the platform's event class. `location` is in the window's base coordinates,
  // or in screen coordinates when there is no window.
  static Event mouseEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                          Window* window, int clickCount = 1, int buttonNumber = 0);
  static Event keyEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                        Window* window, std::string characters, std::string charactersIgnoringModifiers,
                        bool isARepeat, std::uint16_t keyCode);
  static Event enterExitEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                              Window* window, TrackingArea* trackingArea);
  static Event scrollWheelEvent(Point location, ModifierFlags modifierFlags, double timestamp, Window* window,
                                double scrollingDeltaX, double scrollingDeltaY);

  EventType type() const { return type_; }
  Point locationInWindow() const { return location_; }
  ModifierFlags modifierFlags() const { return modifierFlags_; }
  double timestamp() const { return timestamp_; }
  Window* window() const { return window_; }
  // The window's number, 0 for an event without a window.
  int windowNumber() const;
  int clickCount() const { return clickCount_; }
  // 0 left, 1 right, 2 and up the other buttons.
  int buttonNumber() const { return buttonNumber_; }
  std::uint16_t keyCode() const { return keyCode_; }
  const std::string& characters() const { return characters_; }
  const std::string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
  bool isARepeat() const { return isARepeat_; }
  // For mouse-entered and mouse-exited events: the tracking area that produced them.
  TrackingArea* trackingArea() const { return trackingArea_; }
  // For scroll-wheel events, in points: positive y moves the content down (towards the document's
  // top), positive x moves it right (towards its left end).
  double scrollingDeltaX() const { return scrollingDeltaX_; }
  double scrollingDeltaY() const { return scrollingDeltaY_; }

 private:
  Event() = default;

  EventType type_ = EventType::mouseMoved;
  Point location_;
  ModifierFlags modifierFlags_ = 0;
  double timestamp_ = 0;
  Window* window_ = nullptr;
  int clickCount_ = 0;
  int buttonNumber_ = 0;
  std::uint16_t keyCode_ = 0;
  std::string characters_;
  std::string charactersIgnoringModifiers_;
  bool isARepeat_ = false;
  TrackingArea* trackingArea_ = nullptr;
  double scrollingDeltaX_ = 0;
  double scrollingDeltaY_ = 0;
};

}  // namespace velmora::kit
