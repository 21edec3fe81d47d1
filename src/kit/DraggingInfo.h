#pragma once

// NSDraggingInfo: what a drag tells the view it passes over. The drag session that moves it from view
// to view belongs to the window server; a view only answers the calls of the dragging-destination
// protocol (kit/View.h) with it.

#include <memory>
#include <vector>

#include "base/Geometry.h"
#include "graphics/Image.h"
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

// NSDraggingItem: one dragged item, its pasteboard contents and the picture the drag shows.
struct DraggingItem {
  platform::PasteboardItem item;
  // In the source view's coordinates.
  Rect draggingFrame;
  graphics::Image contents;
};

// NSDraggingSession: this process's drag, from beginDraggingSession until the source hears its end.
struct DraggingSession {
  std::weak_ptr<View> source;
  std::vector<DraggingItem> items;
  // Cancelled or refused, the pictures slide back to where the drag started.
  bool animatesToStartingPositionsOnCancelOrFail = false;
};

}  // namespace velmora::kit
