/*
 * Works out what a tile says and where it draws, as plain functions of the values passed in, with
 * no state kept between calls. The tile's running and frontmost flags come from bundle
 * identifiers, and the texts, rectangles and launch animation follow from such flags and the
 * tile's bounds.
 */
#include "ui/TilePresentation.h"

namespace velmora {

bool entryIsRunning(const DockEntry& entry, const std::set<std::string>& runningBundleIDs) {
  return entry.bundleID && runningBundleIDs.contains(*entry.bundleID);
}

bool entryIsFrontmost(const DockEntry& entry, const std::optional<std::string>& frontmostBundleID) {
  // Both identifiers must be present, so an entry without one is not frontmost when no app is.
  return entry.bundleID && frontmostBundleID && *entry.bundleID == *frontmostBundleID;
}

std::string tileHelpText(DockEntryKind kind, bool running) {
  if (kind == DockEntryKind::window) return "Minimized window. Click to restore this window.";
  if (running) return "Running. Click to switch. Right-click for options.";
  return "Click to open. Right-click for options.";
}

std::optional<std::string> tileInitialAccessibilityValue(bool running) {
  if (running) return "Running";
  return std::nullopt;
}

// For a running tile titled "A" with the badge "3", the tooltip is "A — 3", the value "Running.
// Badge: 3" and the announcement "A, 3". With no badge the value goes back to the initial one.
TileBadgeTexts tileBadgeTexts(const std::string& title, bool indicatorRunning, const DockBadgeValue& badge) {
  const std::string prefix = indicatorRunning ? "Running. " : "";
  switch (badge.kind()) {
    case DockBadgeValue::Kind::none:
      return {title, tileInitialAccessibilityValue(indicatorRunning), std::nullopt};
    case DockBadgeValue::Kind::unavailable:
      return {title + " — live badge unavailable", prefix + "Live badge unavailable", std::nullopt};
    case DockBadgeValue::Kind::text:
      break;
  }
  return {title + " — " + badge.string(), prefix + "Badge: " + badge.string(), title + ", " + badge.string()};
}

Rect tileIconRect(const Rect& bounds, double iconSize, double drawnSize) {
  // The centre stays at iconSize / 2 + 7 above the lower edge. In a tile 64 wide with icon size
  // 48, a drawn size of 48 gives the origin (8, 7) and 64 gives (0, -1), both centred at (32, 31).
  return Rect((bounds.width() - drawnSize) / 2, (iconSize - drawnSize) / 2 + 7, drawnSize, drawnSize);
}

double tileIconOpacity(bool pressed) {
  return pressed ? 0.65 : 1;
}

std::optional<TileHighlight> tileHighlight(const Rect& bounds, bool hovered, bool pressed) {
  if (!hovered && !pressed) return std::nullopt;
  // A press takes the stronger alpha whether or not the pointer also hovers.
  return TileHighlight{bounds.insetBy(1, 2), 10, pressed ? 0.18 : 0.08};
}

bool tileDrawsFocusRing(bool keyboardFocused, bool panelInKeyboardMode, bool panelIsKey) {
  return keyboardFocused && panelInKeyboardMode && panelIsKey;
}

Rect tileFocusRingRect(const Rect& bounds) {
  return bounds.insetBy(1, 1);
}

std::optional<Rect> tileIndicatorRect(const Rect& bounds, bool running) {
  if (!running) return std::nullopt;
  // Spans 3 to 7 points above the lower edge, so it ends just where an icon at normal size begins.
  return Rect(bounds.midX() - 2, 3, 4, 4);
}

std::optional<LaunchBounce> launchBounce(bool reduceMotion, std::optional<DockEdge> barEdge) {
  if (reduceMotion) return std::nullopt;
  // Away from the edge: up from a bottom bar, right from a left bar, left from a right bar.
  const bool vertical = barEdge == DockEdge::bottom;
  // Only the right edge flips the sign, giving 0, -14, 0, -7, 0. With the edge absent the tile
  // moves sideways to the right, as on a left bar.
  const double d = barEdge == DockEdge::right ? -1 : 1;
  return LaunchBounce{
      vertical ? "transform.translation.y" : "transform.translation.x", {0, 14 * d, 0, 7 * d, 0}, 0.7};
}

}  // namespace velmora
