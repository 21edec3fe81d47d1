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
                                               const std::string& canonicalAppPath) {
  constexpr auto unavailable = NativeDockActivationResult::unavailable;
  platform::Accessibility& accessibility = services.accessibility;
  AXElement application = accessibility.createApplication(dockProcess);
  accessibility.setMessagingTimeout(application, kPressMessagingTimeout);
  if (!accessibility.isProcessTrusted()) return unavailable;

  const double deadline = services.dispatch.now() + kPressWalkBudget;
  auto tiles = collectApplicationDockTiles(application, deadline, services);
  if (!tiles) return unavailable;
  auto found = tiles->find(canonicalAppPath);
  if (found == tiles->end()) return unavailable;
  const AXElement& tile = found->second;

  // The Dock may have moved things since the walk: press only a tile that still shows this app.
  auto url = axURL(tile, accessibility);
  if (!url || !url->isFileURL() || canonicalPath(*url, services.files) != canonicalAppPath)
    return unavailable;
  auto actions = accessibility.copyActionNames(tile);
  const std::vector<std::string>* names = actions.succeeded() ? actions.value.strings() : nullptr;
  if (!names || std::find(names->begin(), names->end(), ax::kPress) == names->end()) return unavailable;

  return activationResultForPress(accessibility.performAction(tile, ax::kPress));
}

}  // namespace velmora
