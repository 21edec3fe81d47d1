/*
 * Matches stored Dock entries against the live Dock by turning both sides into canonical paths and
 * looking them up in hash containers. One path filters: it builds the set of live paths, passes
 * both entry lists through the same keep test and extends the signature. The other reorders: it
 * checks that apps and live paths pair up one to one and only then builds a new list, handing back
 * the input at the first mismatch. Both return new values and keep no state between calls.
 */
#include "model/AppOrderAlignment.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/CanonicalPath.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace velmora {

namespace {

constexpr std::string_view kFinderBundleID = "com.apple.finder";

bool shownByLiveDock(const DockEntry& entry, const std::unordered_set<std::string>& live,
                     platform::Files& files, platform::Workspace& workspace) {
  // Finder stays even when the live list lacks it. Entries that are not apps, or have no file URL,
  // stay too, because there is no path to look up.
  if (entry.kind != DockEntryKind::app || entry.bundleID == kFinderBundleID) return true;
  if (!entry.url || !entry.url->isFileURL()) return true;
  if (live.contains(canonicalPath(*entry.url, files))) return true;
  // A stale stored path is forgiven when the app the identifier names now is in the Dock.
  if (!entry.bundleID) return false;
  auto appURL = workspace.urlForApplication(*entry.bundleID);
  return appURL && live.contains(canonicalPath(*appURL, files));
}

std::vector<DockEntry> keptEntries(const std::vector<DockEntry>& entries,
                                   const std::unordered_set<std::string>& live, platform::Files& files,
                                   platform::Workspace& workspace) {
  std::vector<DockEntry> kept;
  kept.reserve(entries.size());
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
               [&](const DockEntry& entry) { return shownByLiveDock(entry, live, files, workspace); });
  return kept;
}

}  // namespace

DockPreferences reconcileWithNativeDock(const DockPreferences& preferences, const std::vector<Url>& native,
                                        platform::Files& files, platform::Workspace& workspace) {
  std::vector<std::string> nativePaths;
  nativePaths.reserve(native.size());
  for (const auto& url : native) nativePaths.push_back(canonicalPath(url, files));
  const std::unordered_set<std::string> live(nativePaths.begin(), nativePaths.end());

  DockPreferences reconciled = preferences;
  reconciled.entries = keptEntries(preferences.entries, live, files, workspace);
  reconciled.recentEntries = keptEntries(preferences.recentEntries, live, files, workspace);
  // The paths are appended in live order and not from the set, so a mere reordering of the live
  // Dock changes the signature. An empty live list still adds the bare prefix.
  reconciled.signature += "|native:";
  for (std::size_t index = 0; index < nativePaths.size(); ++index) {
    if (index > 0) reconciled.signature += "|";
    reconciled.signature += nativePaths[index];
  }
  return reconciled;
}

std::vector<DockEntry> orderAppsLikeNativeDock(const std::vector<DockEntry>& entries,
                                               const std::optional<std::vector<Url>>& native,
                                               platform::Files& files) {
  if (!native) return entries;

  // Both containers point into `entries`, which must stay unchanged while they are in use.
  std::vector<const DockEntry*> apps;
  std::unordered_map<std::string, const DockEntry*> appsByPath;
  for (const auto& entry : entries) {
    if (entry.kind != DockEntryKind::app) continue;
    apps.push_back(&entry);
    // An app without a file URL, or two apps at one path, leave the order to the caller.
    if (!entry.url || !entry.url->isFileURL()) return entries;
    if (!appsByPath.emplace(canonicalPath(*entry.url, files), &entry).second) return entries;
  }

  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const auto& url : *native) {
    // A live item that is not a file is skipped, while a repeated path below gives up the whole
    // reordering.
    if (!url.isFileURL()) continue;
    std::string path = canonicalPath(url, files);
    if (!seen.insert(path).second) return entries;
    paths.push_back(std::move(path));
  }

  // Same size, both free of repeats: the sets are equal when every live path names an app entry.
  if (apps.empty() || paths.size() != apps.size()) return entries;
  if (!std::all_of(paths.begin(), paths.end(),
                   [&](const std::string& path) { return appsByPath.contains(path); })) {
    return entries;
  }
  // Both lists are known to be non-empty and of equal length here, so front() is valid on each.
  const DockEntry& first = *apps.front();
  if (first.bundleID != kFinderBundleID || appsByPath.at(paths.front()) != &first) return entries;

  std::vector<DockEntry> ordered;
  ordered.reserve(entries.size());
  std::size_t next = 0;
  // Only app slots are refilled: Finder, spacer, A, B with the live order Finder, B, A becomes
  // Finder, spacer, B, A. `next` stays in range because there are as many paths as app entries.
  for (const auto& entry : entries) {
    ordered.push_back(entry.kind == DockEntryKind::app ? *appsByPath.at(paths[next++]) : entry);
  }
  return ordered;
}

}  // namespace velmora
