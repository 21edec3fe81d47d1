/*
 * Turns a drag over the bar into a pin insertion, or into nothing. pinDropTarget first rejects
 * drags that cannot be pins, then lets the tile under the pointer claim the drop. What remains is
 * reduced to one coordinate that grows from the left or from the top, which picks the section, and
 * the item must belong to that section. The pins of the section are then sorted along the bar to
 * find the one to insert before, and the line is drawn from the same frames.
 */
#include "ui/PinDropTarget.h"

#include <algorithm>
#include <limits>

#include "model/DockPinDragSession.h"
#include "model/DockPinPlan.h"

namespace velmora {

namespace {

// The margin of a tile that is always an insertion zone, and where the line sits.
constexpr double kCoreInset = 8;
constexpr double kSideBoundaryOffset = 7;

// The pasteboard's URL: its one file URL, else its URL-type string.
std::optional<Url> pasteboardURL(const PinDrag& drag) {
  if (drag.fileURLs.size() == 1) return drag.fileURLs.front();
  if (!drag.urlString) return std::nullopt;
  return Url::parse(*drag.urlString);
}

}  // namespace

bool isPinDragOfFiles(const std::vector<Url>& fileURLs) {
  return fileURLs.size() == 1 && DockPinPlan::isApplicationURL(fileURLs.front());
}

std::optional<PinDropTarget> pinDropTarget(const PinDropBar& bar, const PinDrag& drag) {
  if (!bar.hasPinAction) return std::nullopt;
  const bool fromBarTile = drag.sourceEntry != nullptr;
  if (fromBarTile && !DockPinDragSession::isMovablePin(*drag.sourceEntry)) return std::nullopt;
  // A pin string is accepted only together with the bar tile whose id it carries; a drag without
  // one passes.
  if (drag.pinString && (!fromBarTile || *drag.pinString != drag.sourceEntry->id)) return std::nullopt;

  std::optional<Url> url;
  if (fromBarTile) {
    url = drag.sourceEntry->url ? drag.sourceEntry->url : pasteboardURL(drag);
  } else {
    url = pasteboardURL(drag);
    // Several files make pasteboardURL fall back to the URL string, so the count has to be tested
    // here as well.
    if (!url || drag.fileURLs.size() >= 2) return std::nullopt;
  }

  const Point point = drag.point;
  for (const PinDropTile& tile : bar.tiles) {
    if (!tile.frame.contains(point)) continue;
    // For a tile spanning 100 to 148 the core is 108 to 140 on that axis; a pointer at 104 is in
    // the margin.
    const bool inCore = tile.frame.insetBy(kCoreInset, kCoreInset).contains(point);
    // A false answer leaves the drop to the tile: a file into a folder, anything onto the Trash.
    if (!DockPinDragSession::hoverInsertsPin(tile.entry->kind, inCore, fromBarTile)) return std::nullopt;
    break;
  }

  // Along the bar: x on a bottom bar, the distance from the top on the sides.
  const double height = bar.bounds.height;
  // Here y grows upwards, so on a side bar 600 high, y = 550 becomes 50 from the top. startOf and
  // middleOf convert frames in the same way and can be compared with c.
  const double c = bar.horizontal ? point.x : height - point.y;
  auto startOf = [&](const Rect& frame) {
    return bar.horizontal ? frame.minX() - kSideBoundaryOffset : height - frame.maxY() - kSideBoundaryOffset;
  };
  auto middleOf = [&](const Rect& frame) { return bar.horizontal ? frame.midX() : height - frame.midY(); };

  auto separator = std::find_if(bar.entries.begin(), bar.entries.end(),
                                [](const DockEntry& entry) { return entry.id == "section-others"; });
  // Without a separator this equals the entry count, so no tile lies beyond it and the boundary
  // falls back to the bar's length.
  const auto sectionStart = static_cast<std::size_t>(separator - bar.entries.begin());
  double boundary = std::numeric_limits<double>::infinity();
  for (const PinDropTile& tile : bar.tiles) {
    auto first = std::find_if(bar.entries.begin(), bar.entries.end(),
                              [&](const DockEntry& entry) { return entry.id == tile.entry->id; });
    if (first != bar.entries.end() && static_cast<std::size_t>(first - bar.entries.begin()) > sectionStart)
      boundary = std::min(boundary, startOf(tile.frame));
  }
  if (boundary == std::numeric_limits<double>::infinity())
    boundary = bar.horizontal ? bar.bounds.width : height;
  // If the first tile past the separator starts at 400, the boundary is 393, and a pointer at
  // exactly 393 already counts as others.
  const DockPinSection section = c >= boundary ? DockPinSection::others : DockPinSection::apps;

  // Without a url the drag must come from a bar tile, as others have returned by now, so
  // sourceEntry is not null here.
  const bool application = url ? DockPinPlan::isApplicationURL(*url)
                               : drag.sourceEntry->id.starts_with(pinIdentifierPrefix(DockPinSection::apps));
  if (application != (section == DockPinSection::apps)) return std::nullopt;

  std::vector<const PinDropTile*> candidates;
  for (const PinDropTile& tile : bar.tiles) {
    if (DockPinDragSession::pinGUID(tile.entry->id, section)) candidates.push_back(&tile);
  }
  // Both orders make middleOf ascend, since a higher midY is nearer the top. The search below
  // relies on this to find the nearest following pin.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const PinDropTile* a, const PinDropTile* b) {
    return bar.horizontal ? a->frame.midX() < b->frame.midX() : a->frame.midY() > b->frame.midY();
  });
  // With middles at 100, 160 and 220, c = 150 picks 160, while c = 160 picks 220. Past the last
  // middle there is no destination, which means the end of the section.
  auto destination = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const PinDropTile* tile) { return middleOf(tile->frame) > c; });

  const double t = bar.tileSize;
  auto lineBefore = [&](const Rect& frame) {
    return bar.horizontal ? Rect(frame.minX() - 2, 10, 2, t + 4) : Rect(10, frame.maxY() + 2, t + 4, 2);
  };
  Rect line;
  if (destination != candidates.end()) {
    line = lineBefore((*destination)->frame);
  } else if (section == DockPinSection::apps) {
    // The boundary is measured from the top on a side bar, so it is turned back into y: height 600
    // and boundary 393 give 214.
    line = bar.horizontal ? Rect(boundary - 7, 10, 2, t + 4) : Rect(10, height - boundary + 7, t + 4, 2);
  } else if (bar.tiles.empty()) {
    line = bar.horizontal ? Rect(8, 10, 2, t + 4) : Rect(10, 8, t + 4, 2);
  } else {
    // The end of the others side is just before the bar's last tile, the Trash.
    line = lineBefore(bar.tiles.back().frame);
  }

  PinDropTarget target;
  if (fromBarTile) target.draggedID = drag.sourceEntry->id;
  target.url = url;
  if (destination != candidates.end()) target.destinationID = (*destination)->entry->id;
  target.section = section;
  target.line = line;
  return target;
}

}  // namespace velmora
