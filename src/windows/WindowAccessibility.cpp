/*
 * Reads, tests and writes other applications' windows through the Accessibility port, holding no
 * state but the reference to it. A caller gets an application element first, takes its windows or
 * its focused window from that, and then passes a window to the frame and test methods. The
 * timeout is put on elements as they are handed out, so later calls on them need not set it.
 * writeFrame relies on readFrame both before and after writing, and does not itself test whether
 * the window is adjustable.
 */
#include "windows/WindowAccessibility.h"

#include <cmath>

#include "live/NativeReaderSupport.h"

namespace velmora {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
namespace ax = platform::ax;

bool WindowAccessibility::isAccessibilityTrusted() {
  return accessibility_.isProcessTrusted();
}

AXElement WindowAccessibility::applicationElement(int32_t processIdentifier, double timeout) {
  AXElement application = accessibility_.createApplication(processIdentifier);
  accessibility_.setMessagingTimeout(application, timeout);
  return application;
}

// An application with no windows gives an empty list, which differs from the none of a failed
// read.
std::optional<std::vector<AXElement>> WindowAccessibility::windows(const AXElement& application,
                                                                   double timeout) {
  auto answer = accessibility_.copyAttributeValue(application, ax::kWindows);
  if (!answer.succeeded()) return std::nullopt;
  const std::vector<AXElement>* list = answer.value.elements();
  if (!list) return std::nullopt;
  for (const AXElement& window : *list) accessibility_.setMessagingTimeout(window, timeout);
  return *list;
}

std::optional<AXElement> WindowAccessibility::focusedWindow(const AXElement& application, double timeout) {
  auto answer = accessibility_.copyAttributeValue(application, ax::kFocusedWindow);
  if (!answer.succeeded()) return std::nullopt;
  const AXElement* window = answer.value.element();
  // A successful answer may still carry a null element, which is treated as no focused window.
  if (!window || window->isNull()) return std::nullopt;
  accessibility_.setMessagingTimeout(*window, timeout);
  return *window;
}

// A failed read and a value that is not a boolean both give false, so a window that does not
// report being minimized or full screen passes those tests in isAdjustableWindow.
bool WindowAccessibility::boolAttribute(const AXElement& element, std::string_view attribute) {
  auto answer = accessibility_.copyAttributeValue(element, attribute);
  return answer.succeeded() && answer.value.boolean().value_or(false);
}

std::optional<Size> WindowAccessibility::sizeAttribute(const AXElement& element, std::string_view attribute) {
  auto answer = accessibility_.copyAttributeValue(element, attribute);
  if (!answer.succeeded()) return std::nullopt;
  return answer.value.size();
}

std::optional<Rect> WindowAccessibility::readFrame(const AXElement& element) {
  auto position = accessibility_.copyAttributeValue(element, ax::kPosition);
  // An unsuitable position ends the read before the size is requested, saving a call to the other
  // application.
  if (!position.succeeded() || !position.value.isStructValue()) return std::nullopt;
  const auto size = sizeAttribute(element, ax::kSize);
  if (!size) return std::nullopt;
  const auto origin = position.value.point();
  if (!origin) return std::nullopt;
  const Rect frame(*origin, *size);
  // Finiteness is tested separately because an infinite width would pass the comparison with zero.
  // A zero width or height is refused too.
  if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
      !std::isfinite(frame.size.height) || !(frame.size.width > 0) || !(frame.size.height > 0))
    return std::nullopt;
  return frame;
}

std::optional<Rect> WindowAccessibility::writeFrame(const AXElement& element, const Rect& target) {
  // Both values are wrapped first; in this port wrapping cannot fail.
  const AXValue size(target.size);
  const AXValue position(target.origin);
  const auto current = readFrame(element);
  if (!current) return std::nullopt;
  // The comparison is exact. Going from (0, 25) at 800 by 600 to (100, 25) at the same size sends
  // just the position, and a window already in place receives no write.
  if (current->size.width != target.size.width || current->size.height != target.size.height) {
    // A refused size ends the attempt before the position is touched, so the window is not moved.
    if (accessibility_.setAttributeValue(element, ax::kSize, size) != AXError::success) return std::nullopt;
  }
  if (current->origin.x != target.origin.x || current->origin.y != target.origin.y) {
    // A refused move still leaves the window with its new size: what it took is read back below.
    accessibility_.setAttributeValue(element, ax::kPosition, position);
  }
  return readFrame(element);
}

bool WindowAccessibility::stringAttributeEquals(const AXElement& element, std::string_view attribute,
                                                std::string_view expected) {
  return stringAttributeIsOneOf(element, attribute, {expected}, accessibility_);
}

// A query that fails counts as not settable.
bool WindowAccessibility::isSettable(const AXElement& element, std::string_view attribute) {
  auto answer = accessibility_.isAttributeSettable(element, attribute);
  return answer.succeeded() && answer.value;
}

bool WindowAccessibility::isAdjustableWindow(const AXElement& element) {
  // Each test asks the other application, so the first one that fails spares the rest.
  if (!stringAttributeEquals(element, ax::kRole, ax::kWindowRole)) return false;
  if (!stringAttributeEquals(element, ax::kSubrole, ax::kStandardWindowSubrole)) return false;
  if (boolAttribute(element, ax::kMinimized)) return false;
  if (boolAttribute(element, ax::kFullScreen)) return false;
  // Only a window that says it cannot be resized is refused; one that does not say passes.
  auto resizable = accessibility_.copyAttributeValue(element, ax::kResizable);
  if (resizable.succeeded()) {
    // A value that does not read as a boolean is treated like a missing one and does not refuse
    // the window.
    if (auto number = resizable.value.boolean(); number && !*number) return false;
  }
  return isSettable(element, ax::kPosition) && isSettable(element, ax::kSize);
}

}  // namespace velmora
