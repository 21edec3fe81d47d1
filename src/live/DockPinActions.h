#pragma once

// The Dock's pins through the running Dock itself: the live app order that the preference read
// checks its pins against, and the removal of one pin.
//
// Removing an app's pin the way a person does: through the Dock's own "Remove from Dock" command in
// the app's item menu (directly or inside its "Options" submenu), then watching until the pin is gone.
// The preferences are never written here. Nothing is pressed unless the app is not running, no Dock
// menu was open before, the item was found by the app's exact canonical path and is the only one, the
// open menu is proven the item's at every poll and again just before the press, and the command is the
// only entry with an accepted title.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one removal.
inline constexpr double kPinRemovalMessagingTimeout = 0.1;  // every element asked
inline constexpr double kPinRemovalMenuWait = 2.0;          // from the opened menu to the press
inline constexpr double kPinRemovalConfirmWait = 3.0;       // from the press to the confirmation
inline constexpr double kPinRemovalMenuPoll = 0.1;
inline constexpr double kPinRemovalConfirmPoll = 0.15;
inline constexpr double kItemWalkBudget = 0.25;
inline constexpr std::size_t kItemWalkElementLimit = 900;
inline constexpr int kItemWalkDeepestParent = 6;  // children at depth 7 or deeper fail the walk

namespace DockPinActions {

// The URLs of the live Dock's app items in Dock order, exactly as the Dock reports them. Absent unless
// the process is trusted, a Dock process is found, the walk of its tree succeeds and reaches the
// Trash, every app item has a file URL, and Finder is among them. The walk and every read after it
// share one deadline, kDockWalkBudget from the start, and every element is asked under
// DockReader::kLiveCheckMessagingTimeout.
std::optional<std::vector<Url>> nativeAppOrderSnapshot(const platform::Services& services);

// Removes the app entry's pin through the Dock's menu. Callable on any thread; the work starts on the
// main thread (at once there, otherwise from the main queue). `completion` runs exactly once on the
// main thread: nothing on success, otherwise an error of domain "Velmora.PinRemoval", code 1, whose
// description is the sentence to show.
void removePin(const platform::Services& services, const DockEntry& entry,
               std::function<void(std::optional<Error>)> completion);

// Whether one tile of the Dock's preferences is the app's: the same bundle identifier, or a file URL
// in "file-data" whose canonical path is one of `targetPaths`.
bool tileMatchesTarget(const PlistValue& tile, const std::optional<std::string>& bundleID,
                       const std::set<std::string>& targetPaths, platform::Files& files);

}  // namespace DockPinActions

}  // namespace velmora
