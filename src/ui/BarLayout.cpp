/*
 * Computes the geometry of a bar and of the panel that holds it, without touching a view.
 * layoutBar gives the bar's full size and the rectangles inside it; placeSurface takes such a size
 * and the available length, adds a scroll view if the bar is too long, and positions the panel.
 * Two predicates at the end tell when the bar or its panel must stay put.
 */
#include "ui/BarLayout.h"

#include <algorithm>

#include "ui/DockLayout.h"

namespace velmora {

namespace {

constexpr double kInset = 8;        // before the first item and after the last
constexpr double kSlot = 14;        // a separator's handle or a spacer's gap
constexpr double kTilePadding = 8;  // added to tileSize for a tile's square
constexpr double kThicknessPadding = 24;

}  // namespace

bool isBottomBar(DockEdge edge) {
  return edge == DockEdge::bottom;
}

bool entryHasTile(DockEntryKind kind) {
  return kind != DockEntryKind::separator && kind != DockEntryKind::spacer;
}

BarLayout layoutBar(const std::vector<DockEntry>& entries, DockEdge edge, double iconSize,
                    double availableLength) {
  const auto slots = std::count_if(entries.begin(), entries.end(),
                                   [](const DockEntry& entry) { return !entryHasTile(entry.kind); });
  const auto tileCount = static_cast<std::ptrdiff_t>(entries.size()) - slots;
  const bool horizontal = isBottomBar(edge);

  BarLayout layout;
  // The first count covers all entries, slots included. If the fitted size is 48 for four tiles
  // and a separator, a tile's side is 56, the length 16 + 14 + 4 * 56 = 254 and the thickness 72.
  layout.tileSize = DockLayout::fittedTileSize(static_cast<int>(entries.size()), static_cast<int>(slots),
                                               iconSize, availableLength);
  const double t = layout.tileSize;
  const double side = t + kTilePadding;
  const double length =
      2 * kInset + kSlot * static_cast<double>(slots) + side * static_cast<double>(tileCount);
  const double thickness = t + kThicknessPadding;
  layout.size = horizontal ? Size{length, thickness} : Size{thickness, length};

  // Side bars start at the top, so their y counts down from the long side.
  double cursor = kInset;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DockEntry& entry = entries[i];
    switch (entry.kind) {
      case DockEntryKind::separator:
        // The index refers to `entries`; positions in `handles` and `tiles` differ from it, and a
        // spacer appears in neither.
        layout.handles.push_back(
            {i, entry.id,
             horizontal ? Rect(cursor, 4, kSlot, side) : Rect(4, length - cursor - kSlot, side, kSlot)});
        cursor += kSlot;
        break;
      case DockEntryKind::spacer:
        cursor += kSlot;
        break;
      default:
        // In a side bar 254 long with sides of 56, the first tile has y = 254 - 8 - 56 = 190. The
        // thickness exceeds the side by 16: a bottom bar leaves 4 below and 12 above, a side bar 8
        // on both sides.
        layout.tiles.push_back(
            {i, entry.id,
             horizontal ? Rect(cursor, 4, side, side) : Rect(8, length - cursor - side, side, side)});
        cursor += side;
        break;
    }
  }
  return layout;
}

double barOwnCornerRadius(double tileSize) {
  // The cap takes over from a tile size of 36, where (36 + 24) / 3 = 20; a size of 30 gives 18.
  return std::min((tileSize + kThicknessPadding) / 3, 20.0);
}

double availableBarLength(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame) {
  return isBottomBar(edge) ? screenFrame.width() - 32 : visibleFrame.height() - 32;
}

Rect surfacePanelFrame(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame, Size panelSize) {
  Rect frame = DockLayout::barFrame(edge, screenFrame, panelSize);
  // The upper bound is applied last, so a panel too tall for the visible frame keeps its top 4
  // below the frame's top and overflows at the bottom.
  if (!isBottomBar(edge)) {
    // The menu bar and a bottom Dock take part of a side bar's display.
    frame.origin.y = std::min(std::max(frame.origin.y, visibleFrame.minY() + 4),
                              visibleFrame.maxY() - panelSize.height - 4);
  }
  return frame;
}

SurfacePlacement placeSurface(DockEdge edge, const Rect& screenFrame, const Rect& visibleFrame, Size barSize,
                              double availableLength) {
  const bool horizontal = isBottomBar(edge);
  const double barLength = horizontal ? barSize.width : barSize.height;
  SurfacePlacement placement;
  Size panelSize = barSize;
  // A bar exactly as long as the space gets no scroll view.
  if (availableLength < barLength) {
    BarScrollView scroll;
    scroll.horizontalScroller = horizontal;
    if (horizontal) {
      scroll.frame = Rect(0, 0, availableLength, barSize.height);
    } else {
      scroll.frame = Rect(0, 0, barSize.width, availableLength);
      // The first entry is at the top, where y is largest. A bar 900 long in a space of 700 starts
      // scrolled to y = 200, which shows its top 700.
      scroll.initialScrollOrigin = Point{0, barSize.height - availableLength};
    }
    // The panel is positioned by the size of the visible part, not by the whole bar.
    panelSize = scroll.frame.size;
    placement.scrollView = scroll;
  }
  placement.panelFrame = surfacePanelFrame(edge, screenFrame, visibleFrame, panelSize);
  return placement;
}

bool barHoldsStill(bool allowRelayout, bool mouseButtonDown, bool pinDragActive, bool barIsFirstResponder) {
  return !allowRelayout || mouseButtonDown || pinDragActive || barIsFirstResponder;
}

// Unlike barHoldsStill, this ignores keyboard focus: the panel may move while the bar is first
// responder, though the bar itself holds still.
bool surfaceMayMovePanel(bool allowRelayout, bool mouseButtonDown, bool pinDragActive) {
  return allowRelayout && !mouseButtonDown && !pinDragActive;
}

}  // namespace velmora
