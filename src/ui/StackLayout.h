#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"
#include "model/DockStackOptions.h"

namespace velmora {

// Where an item button puts its image and how it aligns its title (the toolkit's own values).
enum class StackImagePosition { left = 2, above = 5 };
enum class StackTitleAlignment { left = 0, centred = 2 };

// The fixed numbers of one resolved stack style.
struct StackStyleMetrics {
  double panelWidth;
  std::size_t maxShown;
  double rowHeight;
  double iconSize;
  StackImagePosition imagePosition;
  StackTitleAlignment titleAlignment;
  bool verticalScroller;
};

// For fan, grid and list; automatic is resolved first.
const StackStyleMetrics& stackStyleMetrics(DockStackStyle style);

// Automatic becomes a fan for at most 8 items on a bottom bar and a grid otherwise.
DockStackStyle resolvedStackStyle(DockStackStyle style, std::size_t itemCount, DockEdge edge);

// One screen as the stack's placement sees it.
struct StackScreen {
  Rect frame;
  Rect visibleFrame;
};

// The room a stack may use: the visible frame, inset by 12 points, of the first screen whose frame
// holds the anchor's centre, else of the main screen; (0, 0, 1024, 768) with no screens at all.
Rect stackArea(const Rect& anchor, std::span<const StackScreen> screens,
               std::optional<std::size_t> mainScreen);

// Everything of a stack panel's content that is a matter of numbers. Frames of the title, close button,
// scroll view and bottom button are in the panel's content view; item frames are in the document view.
struct StackLayout {
  DockStackStyle style = DockStackStyle::grid;
  double width = 0;
  double height = 0;
  int columns = 1;
  std::size_t shownCount = 0;
  double documentHeight = 0;
  Rect titleFrame;
  Rect closeFrame;
  Rect scrollFrame;
  Rect bottomButtonFrame;
  std::string bottomButtonTitle;
  std::vector<Rect> itemFrames;
  // The panel's frame on screen, kept inside the area.
  Rect panelFrame;
};

// Lays out `itemCount` items in `style` for a tile at `anchor` on the bar's `edge` within `area`.
StackLayout layoutStack(std::size_t itemCount, DockStackStyle style, DockEdge edge, const Rect& anchor,
                        const Rect& area);

}  // namespace velmora
