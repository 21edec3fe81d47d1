#pragma once

#include "kit/Application.h"
#include "kit/Panel.h"

namespace velmora {

// Whatever first responder of the bar panel holds a keyboard focus (the bar view): the panel drops
// that focus when keyboard mode ends.
class DockKeyboardFocusHolder {
 public:
  virtual ~DockKeyboardFocusHolder() = default;
  virtual void clearKeyboardFocus() = 0;
};

// The window of one bar: borderless, non-activating and floating, on every Space and beside
// full-screen windows. It never becomes key from a mere click; only keyboard navigation lets it, and
// any mouse press or loss of key status ends that again. Made with std::make_shared.
class DockPanel : public kit::Panel {
 public:
  explicit DockPanel(kit::Application& application);

  bool keyboardNavigationEnabled() const { return keyboardNavigationEnabled_; }
  void setKeyboardNavigationEnabled(bool enabled) { keyboardNavigationEnabled_ = enabled; }

  bool canBecomeKeyWindow() const override { return keyboardNavigationEnabled_; }
  bool canBecomeMainWindow() const override { return false; }
  void resignKeyWindow() override;
  void sendEvent(const kit::Event& event) override;

  // Leaves keyboard mode: no focused tile, no first responder, no key status.
  void exitKeyboardNavigation();

 private:
  DockKeyboardFocusHolder* focusHolder() const;

  bool keyboardNavigationEnabled_ = false;
};

}  // namespace velmora
