/*
 * Builds the list of entries to show from the pins, the running apps, the recents and the native
 * Dock's order. Running apps that are not pinned, then recents, form one block placed before the
 * others section; the whole list is then ordered like the native Dock and passed through the live
 * steps. The caller must keep runningOrder between calls, since it holds each app's place. The
 * memo overload returns the last list while its inputs stay equal.
 */
#include "app/DisplayedEntries.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "base/Unicode.h"
#include "model/AppOrderAlignment.h"

namespace velmora {

namespace {

constexpr std::size_t kMaximumRecentApps = 3;

// A URL's path for matching pins: a file URL's path with "." and ".." taken out, any other URL's path
// as it is.
// Kept canonically composed, like every key of the pin lookups: a decomposed "é" names the same app
// or path as a precomposed one.
std::string standardizedPath(const Url& url) {
  return canonicalComposition(url.isFileURL() ? url.standardized().path() : url.path());
}

// Forgets the identifiers that no longer run, then adds the newly running ones in launch order.
void updateRunningOrder(std::vector<std::string>& runningOrder,
                        const std::vector<platform::RunningApplication>& runningApps) {
  std::unordered_set<std::string> running;
  for (const auto& app : runningApps) {
    if (app.bundleIdentifier) running.insert(*app.bundleIdentifier);
  }
  // An app that quits loses its place and is appended again when it returns. With the order [b, a]
  // and a, c and d running, where d was launched before c, b goes and the result is [a, d, c].
  std::erase_if(runningOrder, [&](const std::string& identifier) { return !running.contains(identifier); });

  std::vector<platform::RunningApplication> byLaunch = runningApps;
  std::stable_sort(byLaunch.begin(), byLaunch.end(), launchedEarlier);
  std::unordered_set<std::string> known(runningOrder.begin(), runningOrder.end());
  for (const auto& app : byLaunch) {
    // The insert fails for an identifier already placed, so a known app keeps its place and
    // several processes of one app are added once.
    if (app.bundleIdentifier && known.insert(*app.bundleIdentifier).second)
      runningOrder.push_back(*app.bundleIdentifier);
  }
}

// The app must have a bundle identifier and a bundle URL, as both are dereferenced. Without a
// name, a bundle at /Applications/Foo.app is titled "Foo".
DockEntry runningEntry(const platform::RunningApplication& app) {
  std::string title =
      app.localizedName ? *app.localizedName : app.bundleURL->deletingPathExtension().lastPathComponent();
  return DockEntry{"running-" + *app.bundleIdentifier, std::move(title), app.bundleURL, app.bundleIdentifier,
                   DockEntryKind::app};
}

}  // namespace

std::vector<platform::RunningApplication> regularRunningApplications(
    const std::vector<platform::RunningApplication>& runningApplications,
    const std::optional<std::string>& ownBundleIdentifier) {
  std::vector<platform::RunningApplication> regular;
  for (const auto& app : runningApplications) {
    if (app.activationPolicy != platform::ActivationPolicy::regular || app.isTerminated) continue;
    // Two absent identifiers compare equal: when ownBundleIdentifier is unset, apps without an
    // identifier are left out too.
    if (app.bundleIdentifier == ownBundleIdentifier) continue;
    regular.push_back(app);
  }
  return regular;
}

// An app without a launch date counts as the earliest. Two such apps compare as equal, so a stable
// sort keeps them in the order given.
bool launchedEarlier(const platform::RunningApplication& a, const platform::RunningApplication& b) {
  constexpr double distantPast = std::numeric_limits<double>::lowest();
  return a.launchDate.value_or(distantPast) < b.launchDate.value_or(distantPast);
}

std::vector<DockEntry> composeDisplayedEntries(const DockPreferences& preferences,
                                               const std::vector<platform::RunningApplication>& runningApps,
                                               const std::optional<std::vector<Url>>& nativeAppURLs,
                                               std::vector<std::string>& runningOrder, platform::Files& files,
                                               const LiveDockSteps& liveSteps) {
  updateRunningOrder(runningOrder, runningApps);

  std::unordered_set<std::string> pinnedBundleIDs;
  std::unordered_set<std::string> pinnedPaths;
  for (const auto& entry : preferences.entries) {
    if (entry.bundleID) pinnedBundleIDs.insert(canonicalComposition(*entry.bundleID));
    if (entry.url) pinnedPaths.insert(standardizedPath(*entry.url));
  }

  std::vector<DockEntry> block;
  std::unordered_set<std::string> shownBundleIDs = pinnedBundleIDs;
  for (const auto& identifier : runningOrder) {
    const std::string key = canonicalComposition(identifier);
    if (pinnedBundleIDs.contains(key)) continue;
    // Several processes of one app: the first in the workspace's list speaks for it.
    auto app = std::find_if(runningApps.begin(), runningApps.end(),
                            [&](const auto& running) { return running.bundleIdentifier == identifier; });
    if (app == runningApps.end() || !app->bundleURL) continue;
    // Running from the very bundle of a pin that carries no identifier.
    if (pinnedPaths.contains(standardizedPath(Url::fileURL(app->bundleURL->path())))) continue;
    block.push_back(runningEntry(*app));
    shownBundleIDs.insert(key);
  }

  if (preferences.showRecents) {
    std::vector<DockEntry> recents;
    for (const auto& entry : preferences.recentEntries) {
      bool shown = entry.bundleID
                       ? shownBundleIDs.contains(canonicalComposition(*entry.bundleID))
                       : pinnedPaths.contains(entry.url ? standardizedPath(*entry.url) : std::string());
      if (!shown) recents.push_back(entry);
      // The limit counts the recents kept, not those examined: with A pinned and B to E not shown
      // yet, the recents A to E give B, C and D.
      if (recents.size() == kMaximumRecentApps) break;
    }
    if (!recents.empty()) {
      block.push_back(DockEntry{kSectionRecentsID, "", std::nullopt, std::nullopt, DockEntryKind::separator});
      block.insert(block.end(), recents.begin(), recents.end());
    }
  }

  std::vector<DockEntry> entries = preferences.entries;
  auto others = std::find_if(entries.begin(), entries.end(),
                             [](const DockEntry& entry) { return entry.id == kSectionOthersID; });
  // Without an entry for the others section the iterator is end() and the block is appended. With
  // pins P and Q before that section and R running, the order is P, Q, R, then the section.
  entries.insert(others, block.begin(), block.end());

  entries = orderAppsLikeNativeDock(entries, nativeAppURLs, files);
  // Each step receives the list the one before returned, so live items are merged last; an empty
  // function is skipped.
  if (liveSteps.placeMinimizedWindows) entries = liveSteps.placeMinimizedWindows(entries);
  if (liveSteps.mergeLiveItems) entries = liveSteps.mergeLiveItems(entries);
  return entries;
}

// The returned reference points into the memo, whose list the next composition replaces. An input
// that affects the list must be in Inputs and in the comparison, or a stale list is returned. The
// live steps are not compared themselves, so changes in what they read must show in reads.
const std::vector<DockEntry>& composeDisplayedEntries(
    const DockPreferences& preferences, const std::vector<platform::RunningApplication>& runningApps,
    const std::optional<std::vector<Url>>& nativeAppURLs, std::vector<std::string>& runningOrder,
    platform::Files& files, const LiveDockSteps& liveSteps, const CompositionReads& reads,
    DisplayedEntriesMemo& memo) {
  // With the same running apps, bringing the order up to date again leaves it as it is.
  const auto& from = memo.composedFrom;
  // Without a diskEvents value the list is neither reused nor remembered, since a change on disk
  // could go unnoticed.
  const bool reusable = reads.diskEvents && from && from->diskEvents == *reads.diskEvents &&
                        from->showRecents == preferences.showRecents && from->runningApps == runningApps &&
                        from->runningOrder == runningOrder && from->nativeAppURLs == nativeAppURLs &&
                        from->windows == reads.windows && from->liveItems == reads.liveItems &&
                        from->entries == preferences.entries &&
                        from->recentEntries == preferences.recentEntries;
  if (reusable) return memo.composed;

  // The old inputs must go first: without diskEvents the list is replaced and no new inputs are
  // stored, so they would describe a list that is gone.
  memo.composedFrom.reset();
  memo.composed =
      composeDisplayedEntries(preferences, runningApps, nativeAppURLs, runningOrder, files, liveSteps);
  if (reads.diskEvents) {
    // runningOrder is stored as the composition has just updated it, which is what an unchanged
    // caller passes next time.
    memo.composedFrom = DisplayedEntriesMemo::Inputs{preferences.entries,     preferences.recentEntries,
                                                     preferences.showRecents, runningApps,
                                                     nativeAppURLs,           runningOrder,
                                                     reads.windows,           reads.liveItems,
                                                     *reads.diskEvents};
  }
  return memo.composed;
}

}  // namespace velmora
