/*
 * Decides which displays get a bar, which one shows Apple's Dock, and the size and place of a bar,
 * from plain values with no state kept between calls. Tile fitting comes before framing, since
 * barFrame needs the finished panel size. In the edge switches the bottom case breaks out to the
 * return after the switch, so every path returns a value. Coordinates have y pointing up, so minY
 * is a screen's lower edge.
 */
#include "ui/DockLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velmora::DockLayout {

namespace {

// Position and size must each differ by less than 2 points, which absorbs rounding but not a real
// offset.
bool framesMatch(const Rect& window, const Rect& screen) {
  return std::abs(window.minX() - screen.minX()) < 2 && std::abs(window.minY() - screen.minY()) < 2 &&
         std::abs(window.width() - screen.width()) < 2 && std::abs(window.height() - screen.height()) < 2;
}

// The plate's outer side must lie within 16 points of the screen's edge. Its midpoint along that
// edge must fall strictly inside the screen, which tells apart displays whose edges line up.
bool plateSitsOn(const Rect& plate, const Rect& screen, DockEdge edge) {
  switch (edge) {
    case DockEdge::left:
      return std::abs(plate.minX() - screen.minX()) < 16 && screen.minY() < plate.midY() &&
             plate.midY() < screen.maxY();
    case DockEdge::right:
      return std::abs(plate.maxX() - screen.maxX()) < 16 && screen.minY() < plate.midY() &&
             plate.midY() < screen.maxY();
    case DockEdge::bottom:
      break;
  }
  return std::abs(plate.minY() - screen.minY()) < 16 && screen.minX() < plate.midX() &&
         plate.midX() < screen.maxX();
}

double insetOnDockSide(const Rect& visible, const Rect& screen, DockEdge edge) {
  switch (edge) {
    case DockEdge::left:
      return visible.minX() - screen.minX();
    case DockEdge::right:
      return screen.maxX() - visible.maxX();
    case DockEdge::bottom:
      break;
  }
  return visible.minY() - screen.minY();
}

}  // namespace

std::string displayIdentifier(std::optional<uint32_t> screenNumber, const std::string& localizedName,
                              const DisplayUUIDLookup& uuidForDisplay) {
  // Calling an empty std::function throws, so a missing lookup falls back to the name, as a
  // missing number does.
  if (screenNumber && uuidForDisplay) {
    if (auto uuid = uuidForDisplay(*screenNumber)) return *uuid;
  }
  return localizedName;
}

std::vector<DisplayChoice> targetDisplays(const std::vector<DisplayChoice>& choices,
                                          std::string_view selection) {
  // With one display the automatic choice leaves it to Apple's Dock.
  if (selection == "auto") return choices.size() >= 2 ? choices : std::vector<DisplayChoice>{};
  std::vector<DisplayChoice> chosen;
  std::copy_if(choices.begin(), choices.end(), std::back_inserter(chosen),
               [&](const DisplayChoice& choice) { return choice.id == selection; });
  return chosen;
}

std::optional<std::size_t> nativeDockDisplayIndex(const std::vector<Rect>& screenFrames,
                                                  const std::vector<Rect>& visibleFrames,
                                                  const std::vector<Rect>& dockWindowFrames,
                                                  const std::vector<Rect>& dockPlateFrames, DockEdge edge,
                                                  bool autoHide) {
  // Where the Dock's windows are wins over a work area the system may not have updated yet.
  for (const Rect& window : dockWindowFrames) {
    // Windows form the outer loop, so the first window that matches a screen decides, even if a
    // later window matches an earlier screen.
    for (std::size_t i = 0; i < screenFrames.size(); ++i) {
      if (framesMatch(window, screenFrames[i])) return i;
    }
  }
  for (const Rect& plate : dockPlateFrames) {
    for (std::size_t i = 0; i < screenFrames.size(); ++i) {
      if (plateSitsOn(plate, screenFrames[i], edge)) return i;
    }
  }
  // An auto-hiding Dock reserves no space, so the work area says nothing about it.
  if (autoHide) return std::nullopt;
  // Stopping at the shorter list keeps both indexes in range when the two differ in length.
  const std::size_t count = std::min(screenFrames.size(), visibleFrames.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Insets of 24 points or less don't count as a Dock.
    if (insetOnDockSide(visibleFrames[i], screenFrames[i], edge) > 24) return i;
  }
  return std::nullopt;
}

double fittedTileSize(int entryCount, int separatorCount, double preferredSize, double availableLength) {
  const int tiles = entryCount - separatorCount;
  const double divisor = tiles >= 1 ? tiles : 1;
  // Ends take 24 points, each separator 14 and each tile 8 beyond its size. With 12 entries, 2 of
  // them separators, and 600 points: (600 - 24 - 28) / 10 - 8 = 46.8. The divisor is at least 1,
  // so a bar of separators alone doesn't divide by zero.
  const double raw = (availableLength - 24 - 14.0 * separatorCount) / divisor - 8;
  // The floor is applied last, so 12 wins over a smaller preferred size, and a crowded bar can
  // then exceed the available length.
  return std::max(std::min(raw, preferredSize), 12.0);
}

Rect barFrame(DockEdge edge, const Rect& screenFrame, Size panelSize) {
  const double w = panelSize.width;
  const double h = panelSize.height;
  switch (edge) {
    case DockEdge::left:
      return Rect(screenFrame.minX() + 4, screenFrame.midY() - h / 2, w, h);
    case DockEdge::right:
      return Rect(screenFrame.maxX() - w - 4, screenFrame.midY() - h / 2, w, h);
    case DockEdge::bottom:
      break;
  }
  // A 600-point-wide panel on a 1440-point-wide screen at the origin starts at x = 720 - 300 =
  // 420, y = 4.
  return Rect(screenFrame.midX() - w / 2, screenFrame.minY() + 4, w, h);
}

bool isPointerAtEdge(DockEdge edge, Point pointer, const Rect& screenFrame) {
  // A pointer on a neighbouring display must not reveal this display's bar.
  if (!screenFrame.insetBy(-1, -1).contains(pointer)) return false;
  switch (edge) {
    case DockEdge::left:
      return pointer.x <= screenFrame.minX() + 5;
    case DockEdge::right:
      return pointer.x >= screenFrame.maxX() - 5;
    case DockEdge::bottom:
      break;
  }
  return pointer.y <= screenFrame.minY() + 5;
}

}  // namespace velmora::DockLayout
