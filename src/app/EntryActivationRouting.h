#pragma once

// How the activation of a bar entry (a click, the keyboard, the accessibility press, a menu's first
// item, a spring-loaded hover) is routed: pure decisions over the entry and the facts of the moment.

#include <cstddef>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "model/DockEntry.h"
#include "platform/WindowServer.h"

namespace velmora {

// The route words recorded as the last activation route.
namespace ActivationRoute {
inline constexpr const char* none = "none";
inline constexpr const char* nativeDock = "native-dock";
inline constexpr const char* workspaceFallback = "workspace-fallback";
inline constexpr const char* nativeUnconfirmed = "native-unconfirmed";
inline constexpr const char* nativeWindowDock = "native-window-dock";
inline constexpr const char* nativeWindowUnavailable = "native-window-unavailable";
inline constexpr const char* nativeWindowUnconfirmed = "native-window-unconfirmed";
}  // namespace ActivationRoute

// One thing an activation does.
enum class ActivationStep {
  pressHandoffItem,     // press the Handoff item in Apple's Dock
  toggleStack,          // close the open folder stack, or open this folder's at its tile
  revealInFinder,       // select the entry's URL in Finder
  hideOtherApps,        // hide every regular app whose bundle identifier is absent or another one
  hideApp,              // hide the entry's running app
  restoreWindow,        // press the minimized window's item in Apple's Dock
  activateThroughDock,  // press the app's tile in Apple's Dock, the workspace standing by
  openURL,              // open the URL through the workspace
};

// What the routing needs to know about the moment.
struct ActivationFacts {
  // Clear for spring-loaded opening: then no modifier key counts.
  bool honoringModifiers = true;
  // The modifier keys held now (NSEvent.modifierFlags), not those of the triggering event; routing
  // looks at Command and Option only.
  platform::ModifierFlags modifierFlags = 0;
  // A folder: some bar has a tile for the entry to anchor its stack.
  bool stackAnchorFound = false;
  // An app: whether the first running application with the entry's bundle identifier is hidden;
  // nullopt when none runs.
  std::optional<bool> runningAppHidden;
};

// The steps, in order; none when the activation does nothing.
std::vector<ActivationStep> planEntryActivation(const DockEntry& entry, const ActivationFacts& facts);

// One bar as the anchor search sees it.
struct StackAnchorCandidate {
  Rect panelFrame;  // screen coordinates
  bool showsEntry = false;
};

// Which bar's tile anchors a folder's stack: the first bar under the pointer that shows the entry,
// else the first bar that shows it; nullopt when none does.
std::optional<std::size_t> stackAnchorSurface(const std::vector<StackAnchorCandidate>& surfaces,
                                              Point pointer);

}  // namespace velmora
