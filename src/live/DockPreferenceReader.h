#pragma once

// The one read of the Dock's configuration that the rest of the program uses: the "com.apple.dock"
// domain parsed into DockPreferences and, when Accessibility trusts this process, checked against the
// running Dock's own app items. It never fails; a bad read is answered with the last good result.
// Main thread only: the reader state (model/DockReader.h and the last good result here) is unlocked.

#include <optional>
#include <vector>

#include "base/Url.h"
#include "model/DockPreferences.h"
#include "platform/Services.h"

namespace velmora {

namespace DockReader {

// Seconds each message to the Dock may take during the live check.
inline constexpr double kLiveCheckMessagingTimeout = 0.08;

// Synchronizes and copies the domain, parses it and reconciles it with the live Dock. Sets
// lastReadStatus ("current", "current-native-verified", "cached-during-read-failure" or
// "unavailable") and lastNativeAppURLs, and keeps the result of a good read as the last good one.
DockPreferences readDockPreferences(const platform::Services& services);

// The result of the most recent good read; the answer to a later bad one. Never cleared by a read.
const std::optional<DockPreferences>& lastGoodPreferences();
void setLastGoodPreferences(std::optional<DockPreferences> preferences);

}  // namespace DockReader

namespace DockPinActions {

// The URLs of the live Dock's app items in Dock order, exactly as the Dock reports them. Absent unless
// the process is trusted, a Dock process is found, the walk of its tree succeeds and reaches the
// Trash, every app item has a file URL, and Finder is among them. The walk and every read after it
// share one 0.25 s deadline, and every element is asked under the 0.08 s messaging timeout.
std::optional<std::vector<Url>> nativeAppOrderSnapshot(const platform::Services& services);

}  // namespace DockPinActions

}  // namespace velmora
