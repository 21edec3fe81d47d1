#pragma once

// The headless tool modes: each runs without the application delegate and gives the exit status.

#include <functional>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "app/EntryPoint.h"
#include "base/Json.h"
#include "kit/Image.h"
#include "model/DockEntry.h"
#include "model/DockPreferences.h"
#include "platform/Services.h"

namespace velmora {

// The Dock dump: one object per entry, in order, with "bundleID" (empty when the entry has none),
// "kind" (the kind's raw value) and "title".
Json dockDump(const std::vector<DockEntry>& entries);

// Prints the dump of `preferences.entries` as pretty JSON with sorted keys and a line feed; prints
// nothing when it cannot be written as JSON. The dump always ends with status 0.
int printDockDump(const DockPreferences& preferences, std::ostream& out);

// The workspace's icon for a file path (NSWorkspace.icon(forFile:)), as the platform backend draws it.
using FileIconSource = std::function<kit::Image(std::string_view path)>;

// The modes of this build, working on `services`; what a mode prints for a person goes to `out`.
// The badge fixtures take their app icon from `iconForFile` (none: boxes without an icon).
ModeHandlers modeHandlers(platform::Services& services, std::ostream& out, FileIconSource iconForFile = {});

}  // namespace velmora
