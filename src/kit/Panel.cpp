/*
 * Passes its arguments to Window, then turns on hidesOnDeactivate once the base is built.
 */
#include "kit/Panel.h"

namespace velmora::kit {

Panel::Panel(Application& application, Rect contentRect, StyleMask styleMask, BackingStoreType backing,
             bool defer)
    : Window(application, contentRect, styleMask, backing, defer) {
  setHidesOnDeactivate(true);
}

}  // namespace velmora::kit
