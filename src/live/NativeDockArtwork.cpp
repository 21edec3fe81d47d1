/*
 * Matches the bar's entries to the items of a captured Dock and cuts tile pictures out of its
 * image. An entry is first turned into a Candidate, the conditions an item must meet;
 * matchArtworkTiles tests the items against it and gives rectangles in points from the bottom
 * left. nativeTileCut runs the same matching for one entry and converts its rectangle to image
 * pixels from the top left, and nativeTileImage copies those pixels.
 */
#include "live/NativeDockArtwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/CanonicalPath.h"
#include "platform/Accessibility.h"

namespace velmora {

namespace ax = platform::ax;

namespace {

// What an item must be to stand for an entry; the entry's URL key is worked out once.
struct Candidate {
  // A reference, so a Candidate must not outlive the entry it was made from.
  const DockEntry& entry;
  std::optional<std::string> urlKey;
  std::optional<Rect> frame;  // of the native window or live item the entry stands for
  bool possible = true;

  Candidate(const DockEntry& e, const std::vector<NativeDockWindow>& windows,
            const std::vector<NativeDockItem>& items, const ArtworkUrlKey& urlKeyOf)
      : entry(e) {
    // Windows and handoff items are looked up by the entry's id and later recognized by frame,
    // while apps, folders, files and links are recognized by URL key. An entry whose counterpart
    // is gone, or that has no URL, can match nothing.
    switch (entry.kind) {
      case DockEntryKind::window: {
        auto window =
            std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.id == entry.id; });
        if (window == windows.end() || !window->frame)
          possible = false;
        else
          frame = window->frame;
        break;
      }
      case DockEntryKind::handoff: {
        auto item =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.token == entry.id; });
        if (item == items.end())
          possible = false;
        else
          frame = item->frame;
        break;
      }
      case DockEntryKind::app:
      case DockEntryKind::folder:
      case DockEntryKind::file:
      case DockEntryKind::url:
        if (entry.url)
          urlKey = urlKeyOf(*entry.url);
        else
          possible = false;
        break;
      default:
        break;
    }
  }

  bool accepts(const NativeDockArtworkItem& item, const std::optional<std::string>& itemKey) const {
    // Has to come first: a window without a frame or an entry without a URL leaves empty the
    // optional that is dereferenced below.
    if (!possible) return false;
    switch (entry.kind) {
      case DockEntryKind::trash:
        return item.subrole == ax::kTrashDockItem;
      case DockEntryKind::window:
        return item.frame == *frame && item.subrole == ax::kMinimizedWindowDockItem;
      case DockEntryKind::handoff:
        return item.frame == *frame;
      default:
        return itemKey && *itemKey == *urlKey;
    }
  }
};

bool hasTile(DockEntryKind kind) {
  return kind != DockEntryKind::separator && kind != DockEntryKind::spacer;
}

}  // namespace

std::optional<std::map<std::string, Rect>> NativeDockArtwork::matchArtworkTiles(
    const std::vector<DockEntry>& entries, const std::vector<NativeDockWindow>& nativeWindows,
    const std::vector<NativeDockItem>& nativeItems, platform::Files& files) const {
  return matchArtworkTiles(entries, nativeWindows, nativeItems,
                           [&files](const Url& url) { return urlComparisonKey(url, files); });
}

std::optional<std::map<std::string, Rect>> NativeDockArtwork::matchArtworkTiles(
    const std::vector<DockEntry>& entries, const std::vector<NativeDockWindow>& nativeWindows,
    const std::vector<NativeDockItem>& nativeItems, const ArtworkUrlKey& urlKey) const {
  // The items' URL keys, each resolved once and only when an entry compares by URL.
  std::vector<std::optional<std::optional<std::string>>> itemKeys(items.size());
  // The outer optional tells whether the key has been worked out, the inner one whether the item
  // has a URL. An item without a URL is thus remembered too and not looked at again.
  const auto keyOf = [&](std::size_t position) -> const std::optional<std::string>& {
    auto& key = itemKeys[position];
    if (!key) key = items[position].url ? std::optional(urlKey(*items[position].url)) : std::nullopt;
    return *key;
  };
  static const std::optional<std::string> kNoKey;

  std::map<std::string, Rect> result;
  std::vector<bool> taken(items.size(), false);
  for (const DockEntry& entry : entries) {
    if (!hasTile(entry.kind)) continue;
    const Candidate candidate(entry, nativeWindows, nativeItems, urlKey);
    const bool byURL = candidate.urlKey.has_value();
    std::optional<std::size_t> found;
    for (std::size_t position = 0; position < items.size(); ++position) {
      if (taken[position] || !candidate.accepts(items[position], byURL ? keyOf(position) : kNoKey)) continue;
      // One ambiguous entry gives up the whole result, not just its own tile. Two free items with
      // the same URL key are enough.
      if (found) return std::nullopt;  // more than one
      found = position;
    }
    if (!found) return std::nullopt;
    taken[*found] = true;
    const Rect& f = items[*found].frame;
    // Flips the vertical axis. With a source frame from x 300 and y 900 to 1000, an item at x 340
    // and y 920 to 980 lands at x 40, and its bottom at 1000 - 980 = 20.
    result[entry.id] =
        Rect(f.minX() - sourceFrame.minX(), sourceFrame.maxY() - f.maxY(), f.width(), f.height());
  }
  return result;
}

std::optional<NativeTileCut> NativeDockArtwork::nativeTileCut(
    const DockEntry& entry, const std::vector<NativeDockWindow>& nativeWindows,
    const std::vector<NativeDockItem>& nativeItems, const ArtworkUrlKey& urlKey) const {
  // Also keeps the divisions below from dividing by zero.
  if (!image || sourceFrame.width() <= 0 || sourceFrame.height() <= 0) return std::nullopt;
  const auto match = matchArtworkTiles({entry}, nativeWindows, nativeItems, urlKey);
  if (!match) return std::nullopt;
  auto found = match->find(entry.id);
  // Separators and spacers end here: their match succeeds with an empty map.
  if (found == match->end()) return std::nullopt;
  const Rect& r = found->second;
  // Pixels per point, worked out for each axis: an image 800 pixels wide over 400 points gives 2.
  const double sx = image->width / sourceFrame.width(), sy = image->height / sourceFrame.height();
  // Image pixels with the origin at the top left, grown to whole pixels and cut to the image.
  const Rect crop =
      Rect(r.minX() * sx, (sourceFrame.height() - r.maxY()) * sy, r.width() * sx, r.height() * sy).integral();
  // Growing to whole pixels can reach past the image's edge, and the copy in nativeTileImage
  // relies on the cut lying inside it.
  const double left = std::max(0.0, crop.minX()), top = std::max(0.0, crop.minY());
  const double right = std::min(double(image->width), crop.maxX());
  const double bottom = std::min(double(image->height), crop.maxY());
  if (right <= left || bottom <= top) return std::nullopt;
  // The size in points is the tile's full one, even where the pixels were cut at the edge.
  return NativeTileCut{Rect(left, top, right - left, bottom - top), r.size};
}

std::optional<NativeTileImage> NativeDockArtwork::nativeTileImage(
    const DockEntry& entry, const std::vector<NativeDockWindow>& nativeWindows,
    const std::vector<NativeDockItem>& nativeItems, platform::Files& files) const {
  const std::optional<NativeTileCut> cut = nativeTileCut(
      entry, nativeWindows, nativeItems, [&files](const Url& url) { return urlComparisonKey(url, files); });
  if (!cut) return std::nullopt;
  const int left = int(cut->pixelRect.minX()), top = int(cut->pixelRect.minY());
  NativeTileImage tile{{int(cut->pixelRect.width()), int(cut->pixelRect.height()), {}}, cut->size};
  tile.pixels.rgba.resize(std::size_t(4) * std::size_t(tile.pixels.width) * std::size_t(tile.pixels.height));
  for (int row = 0; row < tile.pixels.height; ++row) {
    // Copies one row of four bytes per pixel; rows in the image follow each other without padding.
    // For a cut at left 10 and top 40 in an image 800 wide, row 0 starts at byte 4 * (40 * 800 +
    // 10) = 128040.
    std::memcpy(&tile.pixels.rgba[std::size_t(4) * std::size_t(row) * std::size_t(tile.pixels.width)],
                &image->rgba[std::size_t(4) *
                             (std::size_t(row + top) * std::size_t(image->width) + std::size_t(left))],
                std::size_t(4) * std::size_t(tile.pixels.width));
  }
  return tile;
}

}  // namespace velmora
