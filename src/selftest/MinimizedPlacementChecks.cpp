/*
 * Checks how placeWindowEntries merges minimized windows into the entry list of an empty Dock. The
 * second check takes the list placed by the first, so the two must run in this order; the other
 * checks start again from the shared base list.
 */
#include <algorithm>
#include <iterator>

#include "live/NativeDockWindow.h"
#include "selftest/EntryFixtures.h"
#include "selftest/SelfTestFixtures.h"
#include "selftest/SelfTestGroups.h"

namespace velmora::selftest {

namespace {

std::vector<std::string> idsOf(const std::vector<DockEntry>& entries) {
  std::vector<std::string> ids;
  for (const DockEntry& entry : entries) ids.push_back(entry.id);
  return ids;
}

}  // namespace

void runMinimizedPlacementChecks(SelfTestReport& report, const SelfTestHost& host) {
  const auto base = computedOnce([&] { return emptyPreferenceEntries(host.files, host.workspace); });
  const DockEntry one = nativeWindowOneEntry();
  const DockEntry two = nativeWindowTwoEntry();

  std::optional<std::vector<DockEntry>> placed;
  report.checkSucceeds("distinct native windows retain their native order even with identical titles", [&] {
    // Kept before the comparison because the next check removes the windows from this list again.
    placed = placeWindowEntries({one, two}, need(base));
    // The windows land between the others separator and the Trash.
    return idsOf(*placed) == std::vector<std::string>{"finder", "section-others", "native-window-one",
                                                      "native-window-two", "trash"};
  });
  // The input already contains both windows; an empty window list must strip them and give back
  // exactly the base entries.
  report.checkSucceeds("removed native window entries disappear instead of becoming stale targets",
                       [&] { return placeWindowEntries({}, need(placed)) == need(base); });
  report.checkSucceeds(
      "ambiguous duplicate window identities are excluded rather than selected by ordinal", [&] {
        // Entry one is passed twice, so both copies are dropped rather than one kept, and only two
        // remains. Filtering by kind leaves the base entries out of the comparison.
        std::vector<DockEntry> windows;
        std::ranges::copy_if(placeWindowEntries({one, one, two}, need(base)), std::back_inserter(windows),
                             [](const DockEntry& entry) { return entry.kind == DockEntryKind::window; });
        return windows == std::vector{two};
      });
  report.checkSucceeds("an application entry cannot be injected as a native minimized-window item",
                       [&] { return placeWindowEntries({badgeAlphaEntry()}, need(base)) == need(base); });
}

}  // namespace velmora::selftest
