#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/Geometry.h"
#include "live/DockBadgeValue.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"

// What one tile shows: whether its app counts as running and frontmost, its texts for the pointer
// and assistive technologies, where it draws its icon, highlight, focus ring and running
// indicator, and how it bounces on launch. Rectangles are in the tile's bounds (y up).
namespace velmora {

// The entry's app is running: it has a bundle identifier among the running ones.
bool entryIsRunning(const DockEntry& entry, const std::set<std::string>& runningBundleIDs);
// The entry's app is the frontmost one.
bool entryIsFrontmost(const DockEntry& entry, const std::optional<std::string>& frontmostBundleID);

// The help text, by kind and whether the app itself runs (not whether an indicator is drawn).
std::string tileHelpText(DockEntryKind kind, bool running);
// The accessibility value before the first badge: "Running" for a running app.
std::optional<std::string> tileInitialAccessibilityValue(bool running);

// The texts that follow a badge. `indicatorRunning` is the tile's running field (the indicator is
// drawn), which gives the value its "Running. " prefix.
struct TileBadgeTexts {
  std::string tooltip;
  std::optional<std::string> accessibilityValue;
  // Spoken when VoiceOver runs; only for a text badge.
  std::optional<std::string> announcement;

  friend bool operator==(const TileBadgeTexts&, const TileBadgeTexts&) = default;
};
TileBadgeTexts tileBadgeTexts(const std::string& title, bool indicatorRunning, const DockBadgeValue& badge);

// The icon's square for the drawn size: centred across, 7 points above the lower edge at normal
// size, growing about the same centre.
Rect tileIconRect(const Rect& bounds, double iconSize, double drawnSize);
double tileIconOpacity(bool pressed);

struct TileHighlight {
  Rect rect;
  double cornerRadius = 10;
  double labelAlpha = 0.08;  // of the label colour

  friend bool operator==(const TileHighlight&, const TileHighlight&) = default;
};
// The hover and press highlight; none when neither.
std::optional<TileHighlight> tileHighlight(const Rect& bounds, bool hovered, bool pressed);

// The focus ring is drawn only while the panel is key in keyboard mode.
bool tileDrawsFocusRing(bool keyboardFocused, bool panelInKeyboardMode, bool panelIsKey);
Rect tileFocusRingRect(const Rect& bounds);  // stroked with corner radii 8 and line width 3

// The running indicator's circle (diameter 4, under the icon); none when not running.
std::optional<Rect> tileIndicatorRect(const Rect& bounds, bool running);

// The launch bounce: twice away from the bar's edge, the second half as high, over 0.7 s.
struct LaunchBounce {
  std::string_view keyPath;  // "transform.translation.y" or "transform.translation.x"
  std::array<double, 5> values{};
  double duration = 0.7;

  friend bool operator==(const LaunchBounce&, const LaunchBounce&) = default;
};
// None with Reduce Motion. `barEdge` is the tile's bar's edge, absent when the bar is gone.
std::optional<LaunchBounce> launchBounce(bool reduceMotion, std::optional<DockEdge> barEdge);

}  // namespace velmora
