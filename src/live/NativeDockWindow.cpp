/*
 * Supplies tokens, status words and bar entries for minimized windows, and merges those entries
 * into the bar. The merge builds a new list from its two inputs and leaves both unchanged.
 */
#include "live/NativeDockWindow.h"

#include <algorithm>
#include <unordered_map>

#include "base/Uuid.h"
#include "live/NativeWindowIdentityTable.h"

namespace velmora {

std::string newIdentityToken() {
  return kNativeTokenPrefix + newUuidString();
}

std::string_view nativeWindowStatusText(NativeWindowStatus status) {
  using enum NativeWindowStatus;
  switch (status) {
    case notRead:
      return "not-read";
    case current:
      return "current";
    case dockUnavailable:
      return "dock-unavailable";
    case permissionRequired:
      return "permission-required";
  }
  return {};
}

const NativeDockWindowSnapshot& emptyWindowSnapshot() {
  // Built once and kept until the process ends, so callers may hold the reference.
  static const NativeDockWindowSnapshot empty{{}, NativeWindowStatus::notRead};
  return empty;
}

DockEntry windowEntry(const NativeDockWindow& window) {
  return DockEntry{window.id, window.title, window.documentURL, std::nullopt, DockEntryKind::window};
}

std::vector<DockEntry> placeWindowEntries(const std::vector<DockEntry>& windowEntries,
                                          const std::vector<DockEntry>& entries) {
  std::vector<DockEntry> placed;
  placed.reserve(entries.size() + windowEntries.size());
  for (const DockEntry& entry : entries) {
    if (entry.kind != DockEntryKind::window) placed.push_back(entry);
  }

  // Ids are counted in a first pass, because a repeat may come later in the list: for ids a, b, a
  // only b remains.
  std::unordered_map<std::string, int> uses;
  for (const DockEntry& entry : windowEntries) {
    if (entry.kind == DockEntryKind::window) ++uses[entry.id];
  }
  std::vector<DockEntry> windows;
  for (const DockEntry& entry : windowEntries) {
    if (entry.kind == DockEntryKind::window && uses[entry.id] == 1) windows.push_back(entry);
  }

  // Searched after the old window entries are gone. App, old window, Trash with a new window w
  // becomes app, w, Trash.
  auto trash = std::find_if(placed.begin(), placed.end(),
                            [](const DockEntry& entry) { return entry.kind == DockEntryKind::trash; });
  placed.insert(trash, windows.begin(), windows.end());
  return placed;
}

}  // namespace velmora
