#pragma once

// What every bar shows: the Dock's preference entries, the running apps that are not pinned, the
// recent apps when the Dock shows them, and the minimized windows, in the live Dock's order where it
// is known. Pure apart from resolving paths through the Files port for the live app order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "live/NativeDockItem.h"
#include "live/NativeDockWindow.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace velmora {

// The user's apps everywhere in the shell: the running applications (as the workspace lists them, in
// its order) with the regular activation policy, not terminated, whose bundle identifier differs
// from this application's own. Both identifiers are optional: an app without one stays when this
// application has one, and goes when neither has one.
std::vector<platform::RunningApplication> regularRunningApplications(
    const std::vector<platform::RunningApplication>& runningApplications,
    const std::optional<std::string>& ownBundleIdentifier);

// Ordering by launch date: a strictly before b, an app without a date counting as launched in the
// distant past.
bool launchedEarlier(const platform::RunningApplication& a, const platform::RunningApplication& b);

// The steps of the composition that come from the live Dock readers, each handed the entries so far.
// Left empty, a step changes nothing.
struct LiveDockSteps {
  // The minimized windows of the last window read as window entries, placed just before the Trash
  // (windowEntry for each window, then placeWindowEntries).
  std::function<std::vector<DockEntry>(const std::vector<DockEntry>&)> placeMinimizedWindows;
  // The merge with the live Dock's own items (mergeNativeDockItems with the minimized windows and
  // the live item list), which gives back its input when the live list cannot account for it.
  std::function<std::vector<DockEntry>(const std::vector<DockEntry>&)> mergeLiveItems;
};

// The displayed entries for one refresh. `runningApps` is the result of regularRunningApplications;
// `nativeAppURLs` the live Dock's app order from the last preference read (DockReadState's
// lastNativeAppURLs). `runningOrder` is the delegate's memory of the order in which running bundle
// identifiers were first seen; it is brought up to date here and is the only state this touches.
std::vector<DockEntry> composeDisplayedEntries(const DockPreferences& preferences,
                                               const std::vector<platform::RunningApplication>& runningApps,
                                               const std::optional<std::vector<Url>>& nativeAppURLs,
                                               std::vector<std::string>& runningOrder, platform::Files& files,
                                               const LiveDockSteps& liveSteps = {});

// What the live steps and the lookups of a composition read apart from its arguments.
struct CompositionReads {
  const std::vector<NativeDockWindow>& windows;  // all that placeMinimizedWindows reads
  const std::vector<NativeDockItem>& liveItems;  // with the windows, all that mergeLiveItems reads
  // Files::currentEventID, taken before composing: while it stays the same, the path and bundle
  // lookups on the disk answer alike. Without it nothing is reused.
  std::optional<std::uint64_t> diskEvents;
};

// What the last composition was made from and what it gave, so that a refresh whose inputs are all
// exactly those of the last one reuses its entries.
struct DisplayedEntriesMemo {
  struct Inputs {
    std::vector<DockEntry> entries;        // the preferences' entries,
    std::vector<DockEntry> recentEntries;  // recent entries
    bool showRecents = false;              // and showRecents: all the composition reads of them
    std::vector<platform::RunningApplication> runningApps;
    std::optional<std::vector<Url>> nativeAppURLs;
    std::vector<std::string> runningOrder;  // as the composition left it
    std::vector<NativeDockWindow> windows;
    std::vector<NativeDockItem> liveItems;
    std::uint64_t diskEvents = 0;
  };
  std::optional<Inputs> composedFrom;
  std::vector<DockEntry> composed;
};

// As above with `liveSteps` reading nothing but `reads`, reusing and keeping the work in `memo`; the
// result is exactly what composing again would give, and `runningOrder` is left as that would leave
// it. The result lives in `memo`.
const std::vector<DockEntry>& composeDisplayedEntries(
    const DockPreferences& preferences, const std::vector<platform::RunningApplication>& runningApps,
    const std::optional<std::vector<Url>>& nativeAppURLs, std::vector<std::string>& runningOrder,
    platform::Files& files, const LiveDockSteps& liveSteps, const CompositionReads& reads,
    DisplayedEntriesMemo& memo);

}  // namespace velmora
