#pragma once

// Where the app stands with the permissions its live features need, as the setup wizard decides it
// and the rest of the shell consults it (window-position memory, the status menu, the diagnostics).

#include <optional>
#include <string>
#include <string_view>

#include "live/DockBadgeSnapshot.h"

namespace velmora {

enum class DockPermissionState {
  accessNeeded,     // "access-needed": Accessibility is not granted to this process
  checking,         // "checking-live-dock": a probe of the live Dock is running or has not run yet
  dockUnavailable,  // "live-dock-unavailable": trusted, but the last probe did not come back "current"
  ready,            // "verified": trusted, and the last probe came back "current"
};

std::string_view rawValue(DockPermissionState state);
// Exactly the four raw values make a state; any other text makes none.
std::optional<DockPermissionState> dockPermissionState(std::string_view raw);

// Untrusted is accessNeeded whatever the probe said; trusted waits for a probe (checking) and is
// ready only when the probe read the live Dock completely (current).
DockPermissionState decidePermissionState(bool trusted, std::optional<DockBadgeStatus> probeStatus);

}  // namespace velmora
