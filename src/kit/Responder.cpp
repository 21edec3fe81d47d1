/*
 * Gives event handlers a default that walks the responder chain one step at a time until an
 * override keeps the event or the chain ends.
 */
#include "kit/Responder.h"

namespace velmora::kit {

// The call on the next responder is virtual, so its override runs if it has one. An override stops
// the event there unless it calls this base version itself.
#define VELMORA_FORWARD_EVENT(handler)                           \
  void Responder::handler(const Event& event) {                  \
    if (Responder* next = nextResponder()) next->handler(event); \
  }

VELMORA_FORWARD_EVENT(mouseDown)
VELMORA_FORWARD_EVENT(mouseUp)
VELMORA_FORWARD_EVENT(mouseDragged)
VELMORA_FORWARD_EVENT(mouseMoved)
VELMORA_FORWARD_EVENT(mouseEntered)
VELMORA_FORWARD_EVENT(mouseExited)
VELMORA_FORWARD_EVENT(rightMouseDown)
VELMORA_FORWARD_EVENT(rightMouseUp)
VELMORA_FORWARD_EVENT(rightMouseDragged)
VELMORA_FORWARD_EVENT(otherMouseDown)
VELMORA_FORWARD_EVENT(otherMouseUp)
VELMORA_FORWARD_EVENT(otherMouseDragged)
VELMORA_FORWARD_EVENT(keyDown)
VELMORA_FORWARD_EVENT(keyUp)
VELMORA_FORWARD_EVENT(scrollWheel)

#undef VELMORA_FORWARD_EVENT

void Responder::cancelOperation() {
  if (Responder* next = nextResponder()) next->cancelOperation();
}

}  // namespace velmora::kit
