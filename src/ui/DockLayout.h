#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"

namespace velmora {

// One display that can carry a bar. Frames are in global screen points (origin at the lower left of
// the primary display, y up).
struct DisplayChoice {
  std::string id;    // the display identifier
  std::string name;  // the localized name, as the status menu shows it
  Rect frame;
  bool isPrimary = false;  // the first display of the system's list

  friend bool operator==(const DisplayChoice&, const DisplayChoice&) = default;
};

// CGDisplayCreateUUIDFromDisplayID followed by CFUUIDCreateString: the display's UUID text, or
// nullopt when the display has none.
using DisplayUUIDLookup = std::function<std::optional<std::string>(uint32_t displayID)>;

// Where bars go and how big they are. Pure rules over plain values.
namespace DockLayout {

// The display identifier of a screen: the UUID text of the display with the screen's number (its
// "NSScreenNumber"), or the screen's localized name when it has no number or that display no UUID.
std::string displayIdentifier(std::optional<uint32_t> screenNumber, const std::string& localizedName,
                              const DisplayUUIDLookup& uuidForDisplay);

// The displays that get a bar, in the order given: for "auto" all of them when there are two or more
// and none for a single display; otherwise those whose id is exactly the selection.
std::vector<DisplayChoice> targetDisplays(const std::vector<DisplayChoice>& choices,
                                          std::string_view selection);

// The index of the screen that shows Apple's Dock: a Dock window covering a whole screen, else a
// Dock-plate-shaped window at a screen's edge, else (only when the Dock does not auto-hide) a screen
// whose work area is inset on the Dock's side. `visibleFrames` runs parallel to `screenFrames`.
std::optional<std::size_t> nativeDockDisplayIndex(const std::vector<Rect>& screenFrames,
                                                  const std::vector<Rect>& visibleFrames,
                                                  const std::vector<Rect>& dockWindowFrames,
                                                  const std::vector<Rect>& dockPlateFrames,
                                                  DockEdge orientation, bool autoHide);

// The tile size that fits `entryCount` entries, `separatorCount` of them separators or spacers, into
// `availableLength`; never above `preferredSize` nor below 12 points.
double fittedTileSize(int entryCount, int separatorCount, double preferredSize, double availableLength);

// The bar panel's frame: centred along the edge, 4 points off it.
Rect barFrame(DockEdge edge, const Rect& screenFrame, Size panelSize);

// Whether the pointer is on this display (its frame grown by 1 point) within 5 points of the edge.
bool isPointerAtEdge(DockEdge edge, Point pointer, const Rect& screenFrame);

}  // namespace DockLayout
}  // namespace velmora
