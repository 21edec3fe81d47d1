#pragma once

// Bar entries and a badge snapshot that the badge, window-entry and app-order checks share.

#include <vector>

#include "live/DockBadgeSnapshot.h"
#include "live/DockBadgeValue.h"
#include "model/DockEntry.h"
#include "platform/Files.h"
#include "platform/Workspace.h"

namespace velmora::selftest {

// Two apps titled alike ("Same Name"), told apart only by their URLs, and a folder.
DockEntry badgeAlphaEntry();   // "badge-test", /Applications/Alpha App.app, "test.alpha"
DockEntry badgeBetaEntry();    // "badge-other", /Applications/Beta.app, "test.beta"
DockEntry badgeFolderEntry();  // "badge-folder", /tmp/folder

// Two minimized windows titled alike ("Same title"): "native-window-one" and "native-window-two".
DockEntry nativeWindowOneEntry();
DockEntry nativeWindowTwoEntry();

// Alpha's canonical path with `value`, read in full.
DockBadgeSnapshot alphaBadgeSnapshot(const DockBadgeValue& value, platform::Files& files);
// Alpha's badge in a snapshot that holds `value` for alpha alone.
DockBadgeValue badgeForFixtureEntry(const DockBadgeValue& value, platform::Files& files);

// The entries of an empty Dock preference set: Finder, the others separator and the Trash.
std::vector<DockEntry> emptyPreferenceEntries(platform::Files& files, platform::Workspace& workspace);

}  // namespace velmora::selftest
