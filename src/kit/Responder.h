#pragma once

#include "kit/Event.h"

namespace velmora::kit {

// NSResponder: something that handles events. Every handler that a subclass does not override passes
// the event on to the next responder (a view's superview, then its window), where it ends unhandled.
class Responder {
 public:
  virtual ~Responder() = default;

  virtual Responder* nextResponder() const { return nullptr; }

  virtual bool acceptsFirstResponder() { return false; }
  // Asked when the window makes this the first responder; false refuses.
  virtual bool becomeFirstResponder() { return true; }
  // Asked when the window takes first-responder status away; false refuses.
  virtual bool resignFirstResponder() { return true; }

  virtual void mouseDown(const Event& event);
  virtual void mouseUp(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseMoved(const Event& event);
  virtual void mouseEntered(const Event& event);
  virtual void mouseExited(const Event& event);
  virtual void rightMouseDown(const Event& event);
  virtual void rightMouseUp(const Event& event);
  virtual void rightMouseDragged(const Event& event);
  virtual void otherMouseDown(const Event& event);
  virtual void otherMouseUp(const Event& event);
  virtual void otherMouseDragged(const Event& event);
  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);
  virtual void scrollWheel(const Event& event);
  // The Escape key (or Command-period) reaching the responder chain unhandled.
  virtual void cancelOperation();
};

}  // namespace velmora::kit
