/*
 * Builds input events of the different kinds and reports the number of the window they belong to.
 * mouseEvent() fills in the fields that the kinds share; the other factories start from its result
 * and add their own, so a new shared field needs setting only there.
 */
#include "kit/Event.h"

#include "kit/Window.h"

namespace velmora::kit {

Event Event::mouseEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                        Window* window, int clickCount, int buttonNumber) {
  Event event;
  event.type_ = type;
  event.location_ = location;
  event.modifierFlags_ = modifierFlags;
  event.timestamp_ = timestamp;
  event.window_ = window;
  event.clickCount_ = clickCount;
  event.buttonNumber_ = buttonNumber;
  return event;
}

Event Event::keyEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                      Window* window, std::string characters, std::string charactersIgnoringModifiers,
                      bool isARepeat, std::uint16_t keyCode) {
  // Zero is the click count, since a key press has none; the button number is left to its default
  // argument.
  Event event = mouseEvent(type, location, modifierFlags, timestamp, window, 0);
  // The strings arrive by value, so moving them avoids a second copy.
  event.characters_ = std::move(characters);
  event.charactersIgnoringModifiers_ = std::move(charactersIgnoringModifiers);
  event.isARepeat_ = isARepeat;
  event.keyCode_ = keyCode;
  return event;
}

Event Event::enterExitEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
                            Window* window, TrackingArea* trackingArea) {
  Event event = mouseEvent(type, location, modifierFlags, timestamp, window, 0);
  event.trackingArea_ = trackingArea;
  return event;
}

Event Event::scrollWheelEvent(Point location, ModifierFlags modifierFlags, double timestamp, Window* window,
                              double scrollingDeltaX, double scrollingDeltaY) {
  // The type is fixed here, so callers pass only the deltas.
  Event event = mouseEvent(EventType::scrollWheel, location, modifierFlags, timestamp, window, 0);
  event.scrollingDeltaX_ = scrollingDeltaX;
  event.scrollingDeltaY_ = scrollingDeltaY;
  return event;
}

int Event::windowNumber() const {
  // Asks the window at the time of the call; an event without a window reports 0.
  return window_ ? window_->windowNumber() : 0;
}

}  // namespace velmora::kit
