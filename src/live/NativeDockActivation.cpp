/*
 * Finds the Dock tile of one app and presses it once. A cached tile is tried first and a walk of
 * the Dock's tree is the fallback; both ways end in the same check that the tile shows the app,
 * then in the check that it offers the press action.
 */
#include "live/NativeDockActivation.h"

#include <algorithm>

#include "live/DockBadgeReader.h"
#include "model/CanonicalPath.h"
#include "platform/Dispatch.h"

namespace velmora {

using platform::AXElement;
using platform::AXError;
namespace ax = platform::ax;

NativeDockActivationResult activationResultForPress(AXError error) {
  switch (error) {
    case AXError::success:
      return NativeDockActivationResult::activated;
    case AXError::actionUnsupported:
    case AXError::invalidUIElement:
      return NativeDockActivationResult::unavailable;
    default:
      return NativeDockActivationResult::unconfirmed;
  }
}

NativeDockActivationResult pressNativeDockTile(const platform::Services& services, int32_t dockProcess,
                                               const std::string& canonicalAppPath,
                                               const std::optional<AXElement>& cachedTile) {
  constexpr auto unavailable = NativeDockActivationResult::unavailable;
  platform::Accessibility& accessibility = services.accessibility;
  AXElement application = dockApplicationElement(accessibility, dockProcess, kPressMessagingTimeout);
  if (!accessibility.isProcessTrusted()) return unavailable;

  // Shared by the cached check, the walk and the final check, which all compare canonical paths.
  CanonicalPathMemo paths;
  std::optional<AXElement> tile;
  if (cachedTile) {
    // A handle of its own, so that the press's timeout does not become the scans'.
    tile = cachedTile->freshHandle();
    accessibility.setMessagingTimeout(*tile, kPressMessagingTimeout);
    // A stale cached tile is no failure: clearing it leads into the walk below.
    if (!tileShowsApp(*tile, canonicalAppPath, services, paths)) tile.reset();
  }
  if (!tile) {
    // The budget starts here, so time spent on the cached tile does not shorten the walk.
    const double deadline = services.dispatch.now() + kPressWalkBudget;
    auto tiles = collectApplicationDockTiles(application, deadline, services, paths);
    if (!tiles) return unavailable;
    auto found = tiles->find(canonicalAppPath);
    if (found == tiles->end()) return unavailable;
    // Press only a tile that still shows this app.
    if (!tileShowsApp(found->second, canonicalAppPath, services, paths)) return unavailable;
    tile = found->second;
  }

  auto actions = accessibility.copyActionNames(*tile);
  const std::vector<std::string>* names = actions.succeeded() ? actions.value.strings() : nullptr;
  // An unreadable list of actions counts like one without the press: nothing has been sent yet, so
  // the answer is unavailable and not unconfirmed.
  if (!names || std::find(names->begin(), names->end(), ax::kPress) == names->end()) return unavailable;

  return activationResultForPress(accessibility.performAction(*tile, ax::kPress));
}

}  // namespace velmora
