#pragma once

// Where a drag along a bar would land among the Dock's pins, computed from the bar's own tile frames
// and entries, so that what the user sees is exactly what is sent: the section, the pin to insert
// before and the insertion line.

#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "model/DockPinSection.h"

namespace velmora {

struct PinDropTarget {
  std::optional<std::string> draggedID;      // the dragged tile's entry id; none from outside the bars
  std::optional<Url> url;                    // the dragged item
  std::optional<std::string> destinationID;  // the pin to insert before; none = end of the section
  DockPinSection section = DockPinSection::apps;
  Rect line;  // the insertion line, in the bar's coordinates

  friend bool operator==(const PinDropTarget&, const PinDropTarget&) = default;
};

// One tile of the bar as the rule sees it.
struct PinDropTile {
  const DockEntry* entry = nullptr;
  Rect frame;  // in the bar's coordinates
};

// The bar under the drag.
struct PinDropBar {
  const std::vector<DockEntry>& entries;  // the bar's items in order
  std::vector<PinDropTile> tiles;         // in bar order
  bool horizontal = true;                 // a bottom bar; the sides measure from the top
  Size bounds;
  double tileSize = 0;
  bool hasPinAction = false;
};

// What the drag carries.
struct PinDrag {
  // The entry of the tile view (of any bar) the drag started on; null for drags from elsewhere.
  const DockEntry* sourceEntry = nullptr;
  std::optional<std::string> pinString;  // the pasteboard's string of the pin type
  std::vector<Url> fileURLs;             // the pasteboard's file URLs
  std::optional<std::string> urlString;  // the pasteboard's string of the URL type
  Point point;                           // the pointer, in the bar's coordinates
};

// Nothing when the drag has no place among the pins here: no pin action, an entry that is no
// movable pin, a pin string of another tile, no item, the pointer inside a tile that takes the drop
// itself, or an item of the other side of the divider.
std::optional<PinDropTarget> pinDropTarget(const PinDropBar& bar, const PinDrag& drag);

// Whether a drag from outside the bars would be placed as a pin: exactly one file URL, an
// application.
bool isPinDragOfFiles(const std::vector<Url>& fileURLs);

}  // namespace velmora
