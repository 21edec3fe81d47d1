/*
 * Sorts window descriptions into two lists of Dock frames, one by identity and one by size. The
 * tests are independent, so a window can land in both lists or in neither.
 */
#include "app/DockPresenceScan.h"

#include <algorithm>

namespace velmora {

namespace {

bool ownedByDock(const platform::WindowInfo& window) {
  return window.ownerName && *window.ownerName == "Dock";
}

bool notTransparent(const platform::WindowInfo& window) {
  return !window.alpha || *window.alpha > 0;
}

Rect bottomLeftFrame(const Rect& bounds, double firstScreenMaxY) {
  // The lower edge, maxY while y runs down, becomes the new minimum y: with firstScreenMaxY 900,
  // bounds at y 820 and 80 high give y 0.
  return Rect(bounds.minX(), firstScreenMaxY - bounds.maxY(), bounds.width(), bounds.height());
}

}  // namespace

bool isDockWindow(const platform::WindowInfo& window) {
  return ownedByDock(window) && (!window.name || *window.name == "Dock") && notTransparent(window) &&
         window.layer == 20 && window.bounds;
}

bool isDockSizedWindow(const platform::WindowInfo& window) {
  if (!ownedByDock(window) || !notTransparent(window) || !window.bounds) return false;
  const double shorter = std::min(window.bounds->width(), window.bounds->height());
  const double longer = std::max(window.bounds->width(), window.bounds->height());
  // Comparing sorted sides treats plates on any screen edge alike: 80 by 1000 passes either way
  // round, while 1440 by 900 fails on its shorter side.
  return shorter > 20 && shorter < 240 && longer > 180;
}

DockWindowFrames collectDockWindowFrames(const std::vector<platform::WindowInfo>& windows,
                                         double firstScreenMaxY) {
  DockWindowFrames frames;
  for (const auto& window : windows) {
    if (isDockWindow(window)) frames.dockWindows.push_back(bottomLeftFrame(*window.bounds, firstScreenMaxY));
    if (isDockSizedWindow(window))
      frames.dockSizedWindows.push_back(bottomLeftFrame(*window.bounds, firstScreenMaxY));
  }
  return frames;
}

}  // namespace velmora
