/*
 * Supplies fixed Dock entries by value, a one-badge snapshot keyed by the alpha entry with a
 * lookup against it, and the entries parsed from empty preferences.
 */
#include "selftest/EntryFixtures.h"

#include "live/DockBadgeReader.h"
#include "model/CanonicalPath.h"
#include "model/DockPreferencesParser.h"

namespace velmora::selftest {

DockEntry badgeAlphaEntry() {
  return {"badge-test", "Same Name", Url::fileURL("/Applications/Alpha App.app"), "test.alpha",
          DockEntryKind::app};
}

DockEntry badgeBetaEntry() {
  return {"badge-other", "Same Name", Url::fileURL("/Applications/Beta.app"), "test.beta",
          DockEntryKind::app};
}

DockEntry badgeFolderEntry() {
  return {"badge-folder", "Folder", Url::fileURL("/tmp/folder"), std::nullopt, DockEntryKind::folder};
}

// With no URL and no bundle identifier, only the id separates this entry from the second window.
DockEntry nativeWindowOneEntry() {
  return {"native-window-one", "Same title", std::nullopt, std::nullopt, DockEntryKind::window};
}

DockEntry nativeWindowTwoEntry() {
  return {"native-window-two", "Same title", std::nullopt, std::nullopt, DockEntryKind::window};
}

DockBadgeSnapshot alphaBadgeSnapshot(const DockBadgeValue& value, platform::Files& files) {
  // The dereference relies on the alpha entry having a URL. The key is that URL's canonical path,
  // not its raw text.
  return DockBadgeSnapshot{{{canonicalPath(*badgeAlphaEntry().url, files), value}}, DockBadgeStatus::current};
}

DockBadgeValue badgeForFixtureEntry(const DockBadgeValue& value, platform::Files& files) {
  // The same files object serves the snapshot and the lookup, so both see one file system.
  return badgeValueForEntry(badgeAlphaEntry(), alphaBadgeSnapshot(value, files), files);
}

std::vector<DockEntry> emptyPreferenceEntries(platform::Files& files, platform::Workspace& workspace) {
  return parseDockPreferences({}, files, workspace).entries;
}

}  // namespace velmora::selftest
