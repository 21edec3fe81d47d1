#pragma once

// Pressing an app's own tile in the running Dock, so that a click on the bar does what a click on the
// Dock does: bring the app forward, launch it, or show its windows.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// What pressing an item in the Dock came to: the press was delivered and accepted; no press was made
// (or the Dock refused it as unsupported or aimed at an invalid element); or it was sent and answered
// with another error, so the Dock may or may not have acted.
enum class NativeDockActivationResult { activated, unavailable, unconfirmed };

// Bounds of one press: the messaging timeout of every element asked, and the walk's deadline.
inline constexpr double kPressMessagingTimeout = 0.1;
inline constexpr double kPressWalkBudget = 0.3;

// The result for what AXPress answered: 0 activated; -25206 (unsupported) and -25202 (invalid element)
// unavailable; any other code, -25204 included, unconfirmed.
NativeDockActivationResult activationResultForPress(platform::AXError error);

// On the caller's queue: takes the app tile of `canonicalAppPath` in the Dock process `dockProcess`,
// checks that the tile still shows that app and offers AXPress, and presses it once. The tile is
// `cachedTile` (one the badge scans found in that process) while it still shows the app; otherwise a
// walk of the Dock's tree finds it, bounded by the timeout and deadline above. Every element is asked
// under the press's timeout. Any failed step before the press is unavailable.
NativeDockActivationResult pressNativeDockTile(
    const platform::Services& services, int32_t dockProcess, const std::string& canonicalAppPath,
    const std::optional<platform::AXElement>& cachedTile = std::nullopt);

}  // namespace velmora
