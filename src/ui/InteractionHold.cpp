#include "ui/InteractionHold.h"

#include <algorithm>

namespace velmora {

void InteractionHold::menuWillOpen(kit::Menu& /*menu*/) {
  hold();
}

void InteractionHold::menuDidClose(kit::Menu& /*menu*/) {
  release();
}

void InteractionHold::hold() {
  ++held_;
}

// More releases than holds (a menu closed that opened before this was its delegate) count as none.
void InteractionHold::release() {
  held_ = std::max(0, held_ - 1);
}

int InteractionHold::depth() const {
  return held_ + (stackOpen_ && stackOpen_() ? 1 : 0);
}

}  // namespace velmora
