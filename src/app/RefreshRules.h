#pragma once

// The decisions of a sync refresh, as pure functions over values the delegate gathers: whether the
// refresh runs at all, which displays get a bar, which edge the bars use, the text signature that
// tells whether anything the bars show has changed, and the status button's look afterwards.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEdge.h"
#include "model/DockEntry.h"
#include "ui/DockLayout.h"

namespace velmora {

// What may hold a refresh back.
struct RefreshGuards {
  bool runtimeStarted = false;
  // The interaction hold's answer: a menu or stack open, a pin drag or a pin edit under way.
  bool barsHeld = false;
  unsigned pressedMouseButtons = 0;  // NSEvent.pressedMouseButtons
};

// A refresh is skipped, changing nothing, unless the runtime runs, nothing holds the bars still and no
// mouse button is down.
bool shouldSkipRefresh(const RefreshGuards& guards);

// The edge of the bars: the edgeOverride setting unless it is unset or "match", else the Dock's
// orientation. A stored text other than "left" and "right" is the bottom.
DockEdge effectiveEdge(const std::optional<std::string>& edgeOverride, DockEdge dockOrientation);

// Indexes into `screens` (one choice per screen of the system, in its order) of the screens that get
// a bar: with `preview` the first screen only; otherwise those whose identifier targetDisplays picks
// for the targetDisplay setting ("auto" when unset), in the system's order.
std::vector<std::size_t> targetScreenIndexes(const std::vector<DisplayChoice>& screens, bool preview,
                                             const std::optional<std::string>& targetDisplay);

// One target display as the signature sees it.
struct SignatureDisplay {
  std::string id;
  Rect frame;
  Rect visibleFrame;

  friend bool operator==(const SignatureDisplay&, const SignatureDisplay&) = default;
};

struct RefreshSignatureParts {
  std::string preferencesSignature;  // DockPreferences::signature
  std::vector<DockEntry> entries;    // the displayed entries
  // The bundle identifiers of the regular running apps, in any order, one per running app.
  std::vector<std::string> runningBundleIDs;
  std::optional<std::string> frontmostBundleID;
  DockEdge edge = DockEdge::bottom;
  bool autoHide = false;                     // the autoHideVelmora setting
  std::optional<std::string> targetDisplay;  // the setting; unset reads "auto"
  std::vector<SignatureDisplay> targetDisplays;

  friend bool operator==(const RefreshSignatureParts&, const RefreshSignatureParts&) = default;
};

// The parts concatenated with nothing between them: the preferences' signature; "id:title" per entry
// joined with ","; the sorted running identifiers, duplicates kept, joined with ","; the frontmost
// identifier; the edge; "true"/"false"; the display choice; per target display its id, frame and visible
// frame as rectangle strings, displays joined with ";".
std::string refreshSignature(const RefreshSignatureParts& parts);

// The last parts and their signature: a refresh whose parts are all the same need not write it again.
struct RefreshSignatureMemo {
  std::optional<RefreshSignatureParts> parts;
  std::string signature;
};

// refreshSignature(parts), written again only when the parts differ from those kept in `memo`.
const std::string& refreshSignature(const RefreshSignatureParts& parts, RefreshSignatureMemo& memo);

// The status item's button after a refresh.
struct StatusButtonState {
  bool appearsDisabled = false;
  std::string toolTip;

  friend bool operator==(const StatusButtonState&, const StatusButtonState&) = default;
};

// Greyed out while the bars are hidden by hand or no display gets one; the tooltip counts the bars, or
// says the app waits for another display.
StatusButtonState statusButtonState(bool manuallyHidden, bool hasTargetScreens, std::size_t surfaceCount);

}  // namespace velmora
