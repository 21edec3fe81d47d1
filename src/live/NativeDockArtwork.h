#pragma once

// One capture of Apple's Dock as it draws itself, the geometry of its items, and how a bar finds
// its entries in it: the whole bar at once, strictly, or one tile's picture cut out alone.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Url.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockWindow.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"
#include "platform/Files.h"
#include "platform/ScreenCapture.h"

namespace velmora {

// One item of the Dock as captured. Equal when the URLs, subroles and frames are (frames exactly).
struct NativeDockArtworkItem {
  std::optional<Url> url;
  // Its AXSubrole; empty when it has none or it is not a string.
  std::string subrole;
  // As Accessibility reports it: global points, origin at the top left of the primary display.
  Rect frame;

  friend bool operator==(const NativeDockArtworkItem&, const NativeDockArtworkItem&) = default;
};

// Where one tile lies in the artwork's image: whole pixels with the origin at the image's top-left,
// and the tile's size in points.
struct NativeTileCut {
  Rect pixelRect;
  Size size;

  friend bool operator==(const NativeTileCut&, const NativeTileCut&) = default;
};

// The picture of one tile: its pixels (premultiplied RGBA, rows from the top) and its size in points.
struct NativeTileImage {
  platform::CapturedImage pixels;
  Size size;
};

// How two URLs compare: by this key (urlComparisonKey, perhaps remembered between calls).
using ArtworkUrlKey = std::function<std::string(const Url&)>;

struct NativeDockArtwork {
  // The Dock's foreground lifted off its plate or, under Reduce Transparency, the plain screenshot
  // over black. Its pixel size is the capture rectangle's size at the display's scale.
  std::shared_ptr<const platform::CapturedImage> image;
  // The capture rectangle, in the same top-left-origin global points as the item frames.
  Rect sourceFrame;
  // In the order of the Dock's item list.
  std::vector<NativeDockArtworkItem> items;
  // The Dock orientation the request was made for.
  DockEdge orientation = DockEdge::bottom;
  std::int32_t dockPID = 0;
  // The Dock's plate inside the image in points, origin at the capture's bottom-left corner; absent
  // when the image is the plain screenshot that carries the plate itself.
  std::optional<Rect> plateFrame;

  // Equal when they hold the same image (the reader hands an unchanged capture's image out again) with
  // the same geometry.
  friend bool operator==(const NativeDockArtwork&, const NativeDockArtwork&) = default;

  // Each entry's tile rectangle in points relative to sourceFrame (origin at its bottom-left, the
  // bar's own coordinates once it has the capture's size). Separators and spacers get none. Nothing
  // unless every other entry finds exactly one item not taken by an earlier entry. File URLs compare
  // by their canonical paths, other URLs by their absolute strings.
  std::optional<std::map<std::string, Rect>> matchArtworkTiles(
      const std::vector<DockEntry>& entries, const std::vector<NativeDockWindow>& nativeWindows,
      const std::vector<NativeDockItem>& nativeItems, platform::Files& files) const;
  std::optional<std::map<std::string, Rect>> matchArtworkTiles(
      const std::vector<DockEntry>& entries, const std::vector<NativeDockWindow>& nativeWindows,
      const std::vector<NativeDockItem>& nativeItems, const ArtworkUrlKey& urlKey) const;

  // Where the Dock's own picture of one entry's tile lies, when exactly one item matches it alone.
  std::optional<NativeTileCut> nativeTileCut(const DockEntry& entry,
                                             const std::vector<NativeDockWindow>& nativeWindows,
                                             const std::vector<NativeDockItem>& nativeItems,
                                             const ArtworkUrlKey& urlKey) const;
  // That picture, cut out.
  std::optional<NativeTileImage> nativeTileImage(const DockEntry& entry,
                                                 const std::vector<NativeDockWindow>& nativeWindows,
                                                 const std::vector<NativeDockItem>& nativeItems,
                                                 platform::Files& files) const;
};

}  // namespace velmora
