#pragma once

// The menu-ownership question every ownership check asks, and the two rewrites of its target item.

#include <optional>
#include <vector>

#include "live/DockMenuOwnership.h"

namespace velmora::selftest {

// Dock item 1 and "/Applications/Target.app", the one target path.
std::optional<DockMenuOwnership::Selection> selectOwnershipForTarget(
    const std::vector<DockMenuOwnership::Node>& nodes);

// The nodes in order, every node with id 1 made a Dock item under node 0 at
// "/Applications/Replaced.app" (replace) or without a path (remove).
std::vector<DockMenuOwnership::Node> replaceTargetURL(const std::vector<DockMenuOwnership::Node>& nodes);
std::vector<DockMenuOwnership::Node> removeTargetURL(const std::vector<DockMenuOwnership::Node>& nodes);

}  // namespace velmora::selftest
