#pragma once

// NSDraggingInfo: what a drag tells the view it passes over. The drag session that moves it from view
// to view belongs to the window server; a view only answers the calls of the dragging-destination
// protocol (kit/View.h) with it.

#include "base/Geometry.h"
#include "platform/DragOperation.h"
#include "platform/Pasteboard.h"

namespace velmora::kit {

class View;

struct DraggingInfo {
  // draggingSource: the view of this application that started the drag; null for a drag from another
  // application.
  View* source = nullptr;
  // draggingPasteboard.
  platform::Pasteboard& pasteboard;
  // draggingLocation: the pointer in the coordinates of the destination's window.
  Point location;
  // draggingSourceOperationMask.
  platform::DragOperation sourceOperationMask = platform::DragOperation::none;
};

}  // namespace velmora::kit
