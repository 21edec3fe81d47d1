#pragma once

// Badges of the Dock's app tiles, read from their "AXStatusLabel" for the app entries the bar shows,
// and the press of an app's tile (live/NativeDockActivation.h) on the same queue. A badge whose read
// failed is unavailable, never none: the bar neither clears a count it failed to read nor shows one it
// did not see.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "live/DockAccess.h"
#include "live/DockBadgeSnapshot.h"
#include "live/DockBadgeValue.h"
#include "live/NativeDockActivation.h"
#include "model/CanonicalPath.h"
#include "model/DockEntry.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace velmora {

// Bounds of one badge scan.
inline constexpr double kBadgeScanMessagingTimeout = 0.025;  // seconds, every element asked
inline constexpr double kBadgeScanBudget = 0.2;              // the walk and every read share it
inline constexpr double kBadgeWalkInterval = 2.0;            // at most one walk per this many seconds
inline constexpr std::size_t kBadgeMaximumTextLength = 64;   // user-perceived characters

// Bounds of the walk of the Dock's tree for its app tiles.
inline constexpr std::size_t kTileWalkEntryLimit = 512;
inline constexpr int kTileWalkDeepestParent = 4;  // children are read down to this depth

// The badge for one status-label read: failed unavailable; no value or "" none; a string of 1 to
// kBadgeMaximumTextLength user-perceived characters that text, unchanged; a longer string or any
// other value unavailable.
DockBadgeValue badgeValueFromStatusRead(const platform::AXValue& value, bool readSucceeded);

// An app entry's value in `snapshot`, by the canonical path of its URL; unavailable when the snapshot
// has none for it. Entries of other kinds and app entries without a URL have none.
DockBadgeValue badgeValueForEntry(const DockEntry& entry, const DockBadgeSnapshot& snapshot,
                                  platform::Files& files);
// The same with the paths resolved through `paths`, for callers that ask again and again.
DockBadgeValue badgeValueForEntry(const DockEntry& entry, const DockBadgeSnapshot& snapshot,
                                  platform::Files& files, CanonicalPathMemo& paths);

// Canonical app path to the Dock's tile element of that app.
using DockTileMap = std::map<std::string, platform::AXElement>;

// Breadth-first walk from the Dock's application element for its app tiles (subrole
// "AXApplicationDockItem" with a file URL), on the caller's queue. An app on more than one tile is
// left out. Nothing when the walk would examine more than kTileWalkEntryLimit entries or `deadline` (Dispatch
// clock) passes. Elements are told apart by equality, and each is given the application handle's messaging
// timeout before it is asked. Paths are resolved through `paths`.
std::optional<DockTileMap> collectApplicationDockTiles(const platform::AXElement& application,
                                                       double deadline, const platform::Services& services,
                                                       CanonicalPathMemo& paths);

// The tile's "AXURL" is a file URL of the app at `canonicalAppPath`: the Dock may have moved things
// since the tile was found.
bool tileShowsApp(const platform::AXElement& tile, const std::string& canonicalAppPath,
                  const platform::Services& services, CanonicalPathMemo& paths);

class DockBadgeReader {
 public:
  explicit DockBadgeReader(const platform::Services& services);
  ~DockBadgeReader();
  DockBadgeReader(const DockBadgeReader&) = delete;
  DockBadgeReader& operator=(const DockBadgeReader&) = delete;

  // Reads the badges of the app entries among `entries` on the reader's queue ("Velmora.Badges") and
  // calls `completion` once on the main thread with values for exactly their canonical paths. While a
  // refresh is in flight, a new one is dropped and its completion never called. Main thread only.
  void refreshBadges(const std::vector<DockEntry>& entries,
                     std::function<void(DockBadgeSnapshot)> completion);

  // Presses the entry's app tile in the Dock on the reader's queue, after any scan queued before it,
  // through the tile the scans keep for it when they have one.
  // An entry that is no app with a file URL, an untrusted process or no running Dock complete with
  // unavailable at once, before this returns; otherwise `completion` runs later on the main thread.
  // Main thread only.
  void activateThroughNativeDock(const DockEntry& entry,
                                 std::function<void(NativeDockActivationResult)> completion);

  // A refresh has been accepted and its completion has not run yet.
  bool isRefreshInFlight() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora
