#pragma once

// The bar's composed entries rebuilt as the live Dock shows them: its own order, its separators, its
// Handoff items and the items only it knows, with the composed entries' identifiers and titles kept
// for everything recognised. All or nothing: when the live list has no Trash, or a single composed
// entry cannot be accounted for, the composed list comes back unchanged, so a stale or partial read
// never drops a pin, a running app, a window or the Trash from the bar.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockWindow.h"
#include "model/DockEntry.h"

namespace velmora {

// What the merge asks of the file system and of application bundles.
struct NativeItemLookups {
  // The URL's matching key: a file URL's canonical path, any other URL's absolute string.
  std::function<std::string(const Url&)> matchingKey;
  // A file URL that names an existing directory.
  std::function<bool(const Url&)> namesDirectory;
  // The bundle identifier of the application bundle at the URL.
  std::function<std::optional<std::string>(const Url&)> bundleIdentifier;
};

std::vector<DockEntry> mergeNativeDockItems(const std::vector<DockEntry>& entries,
                                            const std::vector<NativeDockWindow>& windows,
                                            const std::vector<NativeDockItem>& items,
                                            const NativeItemLookups& lookups);

}  // namespace velmora
