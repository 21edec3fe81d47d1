#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"

// Where everything of a bar goes: the tiles, separator handles and spacer gaps along the bar, the
// bar's own size, whether it needs a scroll view on its display, and the panel's frame there. Bar
// coordinates have the origin at the bar's lower left, y up; frames on a display are global screen
// points (origin at the lower left of the primary display).
namespace velmora {

// A bottom bar runs horizontally; a side bar is vertical, its items running from top to bottom.
bool isBottomBar(DockEdge edge);

// Separators and spacers take a 14-point slot and no tile.
bool entryHasTile(DockEntryKind kind);

struct BarTileSlot {
  std::size_t entryIndex = 0;  // into the laid-out entries
  std::string id;              // the entry's id, the key of the bar's own tile frames
  Rect frame;                  // square, tileSize + 8 on each side

  friend bool operator==(const BarTileSlot&, const BarTileSlot&) = default;
};

struct BarHandleSlot {
  std::size_t entryIndex = 0;
  std::string id;  // the separator's entry id
  Rect frame;      // 14 points along the bar, tileSize + 8 across it

  friend bool operator==(const BarHandleSlot&, const BarHandleSlot&) = default;
};

// The bar's own layout: what it looks like when it draws itself.
struct BarLayout {
  double tileSize = 0;
  Size size;                           // the bar's own size, to return to when native artwork is reverted
  std::vector<BarTileSlot> tiles;      // bar order; separators and spacers have none
  std::vector<BarHandleSlot> handles;  // one per separator, bar order; spacers have none
};

// Lays out `entries` along a bar on `edge` that may take `availableLength` points along its edge:
// the tile size is fitted to that length (DockLayout::fittedTileSize), a cursor starts 8 points in,
// a separator takes a 14-point handle, a spacer a 14-point gap, a tile tileSize + 8 points.
BarLayout layoutBar(const std::vector<DockEntry>& entries, DockEdge edge, double iconSize,
                    double availableLength);

// The corner radius of a bar that draws its own plate.
double barOwnCornerRadius(double tileSize);

// The length along its edge that a surface gives its bar: the display's width less 32 on a bottom
// bar, its visible height less 32 otherwise.
double availableBarLength(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame);

// The one placement of a surface's panel on its display: DockLayout::barFrame, and for every edge
// but the bottom the y clamped into the visible frame, 4 points off its bottom and (winning when the
// bar is too tall) 4 points off its top. Everything that positions a surface's panel uses this, so a
// relayout after construction cannot put a side bar under the menu bar.
Rect surfacePanelFrame(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame, Size panelSize);

// The scroll view that holds a bar too long for its display.
struct BarScrollView {
  Rect frame;  // in the panel: (0, 0, L, bar height) or (0, 0, bar width, L)
  // The clip view's first origin: the top of a side bar, the left end of a bottom bar.
  Point initialScrollOrigin;
  bool horizontalScroller = false;  // the only scroller: horizontal on a bottom bar, vertical otherwise
  double cornerRadius = 14;

  friend bool operator==(const BarScrollView&, const BarScrollView&) = default;
};

struct SurfacePlacement {
  std::optional<BarScrollView> scrollView;  // absent: the bar itself is the panel's content
  Rect panelFrame;
};

// Where a newly built surface puts its bar of `barSize`: in a scroll view when `availableLength` is
// less than the bar's length along its edge, and the panel at surfacePanelFrame for the resulting size.
SurfacePlacement placeSurface(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame, Size barSize,
                              double availableLength);

// What stops while a pin drag is in progress, a button is down or the caller forbids relayout.
// The bar keeps its tiles and size (only a picture that fits the same layout may change); keyboard
// navigation holds it too.
bool barHoldsStill(bool allowRelayout, bool mouseButtonDown, bool pinDragActive, bool barIsFirstResponder);
// The surface re-places its panel after an artwork result only when nothing holds it.
bool surfaceMayMovePanel(bool allowRelayout, bool mouseButtonDown, bool pinDragActive);

}  // namespace velmora
