/*
 * Lays out a stack's panel from an item count, a style, an anchor and an area. stackArea picks the
 * screen and gives the area that layoutStack then keeps the panel within. layoutStack settles the
 * style first, because the metrics, the column count and the item positions depend on it, then the
 * size, the inner frames and last the position. Item frames are in the scrolled document's
 * coordinates, while panelFrame shares those of the anchor and the area.
 */
#include "ui/StackLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr StackStyleMetrics kFan{380, 10, 52, 40, StackImagePosition::left, StackTitleAlignment::left, false};
constexpr StackStyleMetrics kGrid{560, 2000, 94, 54, StackImagePosition::above, StackTitleAlignment::centred,
                                  true};
constexpr StackStyleMetrics kList{340, 2000, 32, 24, StackImagePosition::left, StackTitleAlignment::left,
                                  true};

// Room taken around the scrolled items: the title row above, the bottom button below.
constexpr double kChromeHeight = 92;
constexpr double kMinimumHeight = 140;
constexpr double kGridCellWidth = 100;
// Narrower than its cell, which leaves a gap of 4 between neighbouring columns.
constexpr double kGridButtonWidth = 96;
constexpr double kFanIndent = 0.55;

// The preferred spot, 8 points off the anchor on the side away from the edge. It may stick out of
// the area until layoutStack clamps it.
Point placement(DockEdge edge, const Rect& anchor, double width, double height) {
  if (edge == DockEdge::left) return {anchor.maxX() + 8, anchor.midY() - height / 2};
  if (edge == DockEdge::right) return {anchor.minX() - width - 8, anchor.midY() - height / 2};
  return {anchor.midX() - width / 2, anchor.maxY() + 8};
}

}  // namespace

const StackStyleMetrics& stackStyleMetrics(DockStackStyle style) {
  switch (style) {
    case DockStackStyle::fan:
      return kFan;
    case DockStackStyle::list:
      return kList;
    default:
      return kGrid;
  }
}

DockStackStyle resolvedStackStyle(DockStackStyle style, std::size_t itemCount, DockEdge edge) {
  if (style != DockStackStyle::automatic) return style;
  return itemCount <= 8 && edge == DockEdge::bottom ? DockStackStyle::fan : DockStackStyle::grid;
}

Rect stackArea(const Rect& anchor, std::span<const StackScreen> screens,
               std::optional<std::size_t> mainScreen) {
  Point centre{anchor.midX(), anchor.midY()};
  const StackScreen* chosen = nullptr;
  for (const StackScreen& screen : screens) {
    // This tests the full frame, not visibleFrame, so an anchor in a strip outside the visible
    // part still finds its screen.
    if (screen.frame.contains(centre)) {
      chosen = &screen;
      break;
    }
  }
  if (!chosen && mainScreen && *mainScreen < screens.size()) chosen = &screens[*mainScreen];
  if (!chosen && !screens.empty()) chosen = &screens.front();
  if (!chosen) return Rect(0, 0, 1024, 768);
  const Rect& visible = chosen->visibleFrame;
  return Rect(visible.minX() + 12, visible.minY() + 12, visible.width() - 24, visible.height() - 24);
}

StackLayout layoutStack(std::size_t itemCount, DockStackStyle style, DockEdge edge, const Rect& anchor,
                        const Rect& area) {
  StackLayout layout;
  layout.style = resolvedStackStyle(style, itemCount, edge);
  const StackStyleMetrics& metrics = stackStyleMetrics(layout.style);
  const double w = std::min(metrics.panelWidth, area.width());
  layout.width = w;
  // A width of 560 gives floor(5.36) = 5 columns. The minimum of 1 keeps the divisions by columns
  // below from dividing by zero in a narrow area.
  layout.columns = std::max(1, static_cast<int>(std::floor((w - 24) / kGridCellWidth)));
  layout.shownCount = std::min(itemCount, metrics.maxShown);
  std::size_t rows = layout.shownCount;
  if (layout.style == DockStackStyle::grid) {
    auto columns = static_cast<std::size_t>(layout.columns);
    // Rounds up so that a part-filled row counts: 12 items in 5 columns need 3 rows.
    rows = layout.shownCount / columns + (layout.shownCount % columns ? 1 : 0);
  }
  const double contentHeight = static_cast<double>(rows) * metrics.rowHeight;
  // The area's height is applied last, so it wins over the minimum height when the two conflict.
  const double h = std::min(std::max(contentHeight + kChromeHeight, kMinimumHeight), area.height());
  layout.height = h;

  layout.titleFrame = Rect(16, h - 36, w - 60, 22);
  layout.closeFrame = Rect(w - 36, h - 34, 24, 24);
  layout.scrollFrame = Rect(12, 46, w - 24, h - 90);
  layout.bottomButtonFrame = Rect(16, 10, w - 32, 28);
  // At least as tall as the scroll frame, so that a few items, placed downwards from the
  // document's top, start at the top of the view.
  layout.documentHeight = std::max(layout.scrollFrame.height(), contentHeight);
  layout.bottomButtonTitle = layout.shownCount >= itemCount
                                 ? std::string("Open in Finder")
                                 : "Show all " + std::to_string(itemCount) + " items in Finder";

  const double documentWidth = w - 24;
  const double d = layout.documentHeight;
  layout.itemFrames.reserve(layout.shownCount);
  for (std::size_t i = 0; i < layout.shownCount; ++i) {
    double row = static_cast<double>(i);
    double x = 0;
    double width = documentWidth;
    if (layout.style == DockStackStyle::grid) {
      auto columns = static_cast<std::size_t>(layout.columns);
      row = static_cast<double>(i / columns);
      x = static_cast<double>(i % columns) * kGridCellWidth;
      width = kGridButtonWidth;
    } else if (layout.style == DockStackStyle::fan) {
      // The indent grows with the square of the row: 0, 0.55, 2.2 and so on. The width shrinks by
      // the same amount, which keeps the right edges aligned.
      x = kFanIndent * row * row;
      width = documentWidth - x;
    }
    // Row 0 is at the top because y grows upwards. With a document height of 300 and rows of 50,
    // it starts at 250 and is 48 high, leaving 2 points between rows.
    layout.itemFrames.push_back(Rect(x, d - (row + 1) * metrics.rowHeight, width, metrics.rowHeight - 2));
  }

  Point origin = placement(edge, anchor, w, h);
  // As w and h were capped to the area, both limits can hold at once. In an area from 12 to 1012,
  // a panel 380 wide centred on 100 would start at -90 and is moved to 12.
  origin.x = std::min(std::max(origin.x, area.minX()), area.maxX() - w);
  origin.y = std::min(std::max(origin.y, area.minY()), area.maxY() - h);
  layout.panelFrame = Rect(origin.x, origin.y, w, h);
  return layout;
}

}  // namespace velmora
