#pragma once

#include "kit/Window.h"

namespace velmora::kit {

// NSPanel: an auxiliary window. It never becomes the main window unless a subclass says so, and its
// hidesOnDeactivate starts true (kept as a property: this toolkit does not hide windows when the
// application is deactivated). With the non-activating style a click in it leaves the application
// inactive, and the panel can be key while another application stays active.
class Panel : public Window {
 public:
  Panel(Application& application, Rect contentRect, StyleMask styleMask,
        BackingStoreType backing = BackingStoreType::buffered, bool defer = false);

  bool canBecomeMainWindow() const override { return false; }
};

}  // namespace velmora::kit
