#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "model/DockEntry.h"
#include "model/DockPinSection.h"
#include "platform/DragOperation.h"

namespace velmora {

namespace kit {
class Event;
class View;
}  // namespace kit

// Everything a bar hands up to the shell. The shell gives one value when it makes a surface; the bar
// keeps it, and its tiles and resize handles reach it through their bar. An absent action makes its
// input do nothing: an accessibility action then reports failure, a drop is refused.
struct BarActions {
  using OpenAction = std::function<void(const DockEntry&)>;
  // The event is absent for keyboard and accessibility requests; the view (the tile) anchors the menu.
  using MenuAction = std::function<void(const DockEntry&, const kit::Event*, kit::View&)>;
  // Answers whether the drop was taken.
  using DropAction = std::function<bool(const DockEntry&, const std::vector<Url>&)>;
  // Dragged entry id, dragged item's URL, id of the pin to insert before (absent: end of the section).
  using PinAction =
      std::function<void(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                         const std::optional<std::string>& destinationID, DockPinSection)>;
  // Answers whether the transfer started.
  using FileManagementAction =
      std::function<bool(const DockEntry&, const std::vector<Url>&, platform::DragOperation)>;
  using SpringAction = std::function<void(const DockEntry&, kit::View&)>;
  using ResizeAction = std::function<void(double iconSize)>;

  // A click, Return or Space in keyboard mode, or the accessibility press on a tile.
  OpenAction openAction;
  // A right-click, a Control-click, Control- or Option-Return or Space, or the accessibility
  // show-menu action on a tile.
  MenuAction menuAction;
  // Files dropped on an app tile.
  DropAction dropAction;
  // A pin drag dropped on the bar.
  PinAction pinAction;
  // Files dropped on a folder or Trash tile, with the operation the drop decided.
  FileManagementAction fileManagementAction;
  // A file drag held over a folder or app tile; the view is the tile.
  SpringAction springAction;
  // A new icon size chosen with a resize handle, in points.
  ResizeAction resizeAction;
};

}  // namespace velmora
