#pragma once

// The headless tool modes: each runs without the application delegate and gives the exit status.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "base/Json.h"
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

// Why the Dock preference file exists but cannot be read ("the Dock preference file "<path>" cannot
// be read (it is not a property list); ..."); nullopt when there is none, as for a fresh account, or
// it reads as a dictionary of settings. `origin`, when given, says where the file came from and is
// named beside its path.
std::optional<std::string> unreadableDockPreferenceFile(
    platform::Files& files, const std::optional<std::string>& origin = std::nullopt);

// The modes of this build, working on `services`; what a mode prints for a person goes to `out`, its
// problems to `errors`. The badge fixtures take their app icon from the workspace and are written to
// this machine's file system. `dockPreferencesOrigin` says where the Dock preference file came from,
// for the dump's message about a damaged one.
ModeHandlers modeHandlers(platform::Services& services, std::ostream& out, std::ostream& errors,
                          std::optional<std::string> dockPreferencesOrigin = std::nullopt);

}  // namespace velmora
