#pragma once

#include <optional>
#include <vector>

#include "base/Url.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"

namespace velmora::platform {
class Files;
class Workspace;
}  // namespace velmora::platform

// Bringing parsed preferences and composed bar lists in line with the live Dock's application items
// (file URLs in Dock order). Matching is by canonical path, never by title; neither call fails.
namespace velmora {

// Drops the app entries (and recent apps) that the live Dock no longer shows, unless their bundle
// identifier finds an app the Dock does show, and appends the live order to the signature:
// "<signature>|native:<path>|<path>...". Trusts `native` to be a complete snapshot.
DockPreferences reconcileWithNativeDock(const DockPreferences& preferences, const std::vector<Url>& native,
                                        platform::Files& files, platform::Workspace& workspace);

// Puts the app entries into the live Dock's order, every other entry keeping its position. Fails
// closed: unless the live list describes the app entries exactly, with Finder leading both, the
// entries come back unchanged. Without a live list they come back unchanged too.
std::vector<DockEntry> orderAppsLikeNativeDock(const std::vector<DockEntry>& entries,
                                               const std::optional<std::vector<Url>>& native,
                                               platform::Files& files);

}  // namespace velmora
