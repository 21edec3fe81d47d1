/*
 * Sets up a transparent floating window that stays up while other applications are active, and
 * ends its keyboard mode on a mouse press or when it stops being key. Both ways switch the mode
 * off and let the focused view drop its focus; the explicit exit also empties the first responder
 * before giving up key status.
 */
#include "ui/DockPanel.h"

namespace velmora {

DockPanel::DockPanel(kit::Application& application)
    : kit::Panel(application, Rect(), kit::WindowStyle::nonactivatingPanel, kit::BackingStoreType::buffered,
                 false) {
  setOpaque(false);
  setBackgroundColor(graphics::Color::clear());
  setHasShadow(true);
  setHidesOnDeactivate(false);
  setReleasedWhenClosed(false);
  setLevel(kit::WindowLevel::floating);
  setCollectionBehavior(
      kit::WindowCollectionBehavior::canJoinAllSpaces | kit::WindowCollectionBehavior::stationary |
      kit::WindowCollectionBehavior::ignoresCycle | kit::WindowCollectionBehavior::fullScreenAuxiliary);
  setAnimationBehavior(kit::WindowAnimationBehavior::none);
  setAcceptsMouseMovedEvents(true);
  setAccessibilityLabel("Velmora");
}

DockKeyboardFocusHolder* DockPanel::focusHolder() const {
  return dynamic_cast<DockKeyboardFocusHolder*>(firstResponder());
}

void DockPanel::resignKeyWindow() {
  keyboardNavigationEnabled_ = false;
  if (auto* holder = focusHolder()) holder->clearKeyboardFocus();
  kit::Panel::resignKeyWindow();
}

void DockPanel::sendEvent(const kit::Event& event) {
  switch (event.type()) {
    case kit::EventType::leftMouseDown:
    case kit::EventType::rightMouseDown:
    case kit::EventType::otherMouseDown:
      // Keyboard mode ends before the press is delivered, so the clicked view handles it with the
      // flag already off.
      exitKeyboardNavigation();
      break;
    default:
      break;
  }
  // The press still reaches the view under the pointer.
  kit::Panel::sendEvent(event);
}

void DockPanel::exitKeyboardNavigation() {
  keyboardNavigationEnabled_ = false;
  if (auto* holder = focusHolder()) {
    holder->clearKeyboardFocus();
    // Emptied before resignKeyWindow below, whose own holder lookup then finds nothing left to
    // clear.
    makeFirstResponder(nullptr);
  }
  if (isKeyWindow()) resignKeyWindow();
}

}  // namespace velmora
