/*
 * Badges are gathered in two stages: the main thread works out the wanted app paths, the
 * permission and the Dock's process, then work on the reader's queue finds the tiles and reads a
 * label for each path. The tile map outlives a scan, so a later scan can go straight to the
 * labels; a tile that fails its check or its label read is dropped until a walk finds it again.
 * Presses run on the same queue and can therefore use that map without a lock. Queued work shares
 * ownership of the state and does not depend on the reader's lifetime.
 */
#include "live/DockBadgeReader.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include "base/Unicode.h"
#include "live/DockReadQueue.h"
#include "live/DockWalk.h"
#include "model/CanonicalPath.h"
#include "platform/Dispatch.h"

namespace velmora {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
namespace ax = platform::ax;

namespace {

// A set, so two entries of one app share one path and one read. These keys have to be formed as
// badgeValueForEntry forms its lookup key, or a badge that was read would come out as unavailable.
std::set<std::string> wantedPaths(const std::vector<DockEntry>& entries, platform::Files& files,
                                  CanonicalPathMemo& memo) {
  std::set<std::string> paths;
  for (const auto& entry : entries) {
    if (entry.kind == DockEntryKind::app && entry.url) paths.insert(memo.canonicalPath(*entry.url, files));
  }
  return paths;
}

// Keeps one value per wanted path even when nothing was asked, so the completion sees the same
// keys as after a real scan.
DockBadgeSnapshot everyPathUnavailable(const std::set<std::string>& wanted, DockBadgeStatus status) {
  DockBadgeSnapshot snapshot{{}, status};
  for (const auto& path : wanted) snapshot.values.emplace(path, DockBadgeValue::unavailable());
  return snapshot;
}

}  // namespace

DockBadgeValue badgeValueFromStatusRead(const AXValue& value, bool readSucceeded) {
  if (!readSucceeded) return DockBadgeValue::unavailable();
  if (value.isAbsent()) return DockBadgeValue::none();
  const std::string* text = value.string();
  if (!text) return DockBadgeValue::unavailable();
  if (text->empty()) return DockBadgeValue::none();
  // The test is "more than", so 64 characters still pass and 65 make the badge unavailable; text
  // is never cut, since a shortened count would be a wrong one.
  if (hasMoreGraphemeClustersThan(*text, kBadgeMaximumTextLength)) return DockBadgeValue::unavailable();
  return DockBadgeValue::text(*text);
}

DockBadgeValue badgeValueForEntry(const DockEntry& entry, const DockBadgeSnapshot& snapshot,
                                  platform::Files& files) {
  CanonicalPathMemo paths;
  return badgeValueForEntry(entry, snapshot, files, paths);
}

DockBadgeValue badgeValueForEntry(const DockEntry& entry, const DockBadgeSnapshot& snapshot,
                                  platform::Files& files, CanonicalPathMemo& paths) {
  if (entry.kind != DockEntryKind::app || !entry.url) return DockBadgeValue::none();
  auto it = snapshot.values.find(paths.canonicalPath(*entry.url, files));
  // A path the snapshot lacks is not the same as no badge: against a snapshot without values,
  // every app entry with a URL comes out unavailable.
  return it == snapshot.values.end() ? DockBadgeValue::unavailable() : it->second;
}

bool tileShowsApp(const AXElement& tile, const std::string& canonicalAppPath,
                  const platform::Services& services, CanonicalPathMemo& paths) {
  // Compared where the read holds it: a tile's URL is asked twice a second.
  const auto read = services.accessibility.copyAttributeValue(tile, ax::kURL);
  // `url` may point into `read` or into `parsed`, so both have to live as long as it is used.
  std::optional<Url> parsed;
  const Url* url = urlInRead(read, parsed);
  return url && url->isFileURL() && paths.canonicalPath(*url, services.files) == canonicalAppPath;
}

std::optional<DockTileMap> collectApplicationDockTiles(const AXElement& application, double deadline,
                                                       const platform::Services& services,
                                                       CanonicalPathMemo& paths) {
  const DockWalkLimits limits{.entryLimit = kTileWalkEntryLimit,
                              .counting = DockWalkCount::entries,
                              .deepestParent = kTileWalkDeepestParent,
                              .belowDeepest = DockWalkBelowDeepest::unread,
                              .deadline = deadline,
                              .subroles = {ax::kApplicationDockItem},
                              .failedRead = DockWalkFailedRead::leaf};
  DockTileMap tiles;
  // Duplicates are erased only after the walk. With three tiles of one app, erasing at the second
  // would let the third in as if it were the only one.
  std::set<std::string> duplicates;
  // An app tile without a file URL is walked into like any other element.
  auto visit = [&](const DockWalkElement& found) {
    if (!found.wanted) return DockWalkVisit::descend;
    const auto read = services.accessibility.copyAttributeValue(found.element, ax::kURL);
    std::optional<Url> parsed;
    const Url* url = urlInRead(read, parsed);
    if (!url || !url->isFileURL()) return DockWalkVisit::descend;
    const std::string& path = paths.canonicalPath(*url, services.files);
    if (!tiles.emplace(path, found.element).second) duplicates.insert(path);
    return DockWalkVisit::skip;
  };
  // An unfinished walk gives no map at all: a second tile of some app could lie in the part not
  // reached.
  if (!walkDockTree(application, limits, services, visit)) return std::nullopt;
  for (const auto& path : duplicates) tiles.erase(path);
  return tiles;
}

struct DockBadgeReader::State {
  explicit State(const platform::Services& s)
      : reads(s, "Velmora.Badges", platform::QueuePriority::utility), services(reads.services()) {}

  // Has to stay declared before `services`, which is initialised from it; members are initialised
  // in declaration order.
  DockReadQueue reads;
  const platform::Services& services;

  // Main thread only: the app paths of the entries last asked for, kept while those entries and the
  // disk are as they were, since every tick asks for the same ones.
  CanonicalPathMemo wantedPaths;
  std::vector<DockEntry> wantedEntries;
  // Absent when no event ID was available; the paths are then worked out again at each refresh.
  std::optional<std::uint64_t> wantedAtDiskEvent;
  // Replaced as a whole and never changed in place, so a scan on the queue can go on reading the
  // set it was given.
  std::shared_ptr<const std::set<std::string>> wanted;

  // On `queue` only: the tiles of the Dock process `dockProcess`, and when it was last walked.
  DockTileMap tiles;
  // Separate from `wantedPaths`, which belongs to the main thread; sharing one memo would need a
  // lock.
  CanonicalPathMemo tilePaths;
  int32_t dockProcess = -1;
  // Minus infinity makes the time since the last walk infinite, so the interval never holds back
  // the first walk for a Dock process.
  double lastScan = -std::numeric_limits<double>::infinity();

  DockBadgeSnapshot scanBadges(const std::set<std::string>& wanted, bool trusted,
                               std::optional<int32_t> dock);
  DockBadgeSnapshot readBadgeValues(int32_t dock, const std::set<std::string>& wanted);
  DockBadgeValue readCachedTile(const std::string& path, bool& partial);
};

// A missing permission is reported ahead of a missing Dock when both apply.
DockBadgeSnapshot DockBadgeReader::State::scanBadges(const std::set<std::string>& wanted, bool trusted,
                                                     std::optional<int32_t> dock) {
  if (!trusted) return everyPathUnavailable(wanted, DockBadgeStatus::permissionRequired);
  if (!dock) return everyPathUnavailable(wanted, DockBadgeStatus::dockUnavailable);
  return readBadgeValues(*dock, wanted);
}

DockBadgeSnapshot DockBadgeReader::State::readBadgeValues(int32_t dock, const std::set<std::string>& wanted) {
  platform::Dispatch& dispatch = services.dispatch;
  // Kept elements belong to the process they were read from. After a Dock restart they are
  // dropped, and the reset time lets the new Dock be walked at once.
  if (dock != dockProcess) {
    dockProcess = dock;
    tiles.clear();
    lastScan = -std::numeric_limits<double>::infinity();
  }
  std::erase_if(tiles, [&](const auto& tile) { return !wanted.contains(tile.first); });

  AXElement application = dockApplicationElement(services.accessibility, dock, kBadgeScanMessagingTimeout);
  // Taken before the walk, so a walk of 0.15 s leaves 0.05 s of the 0.2 s for the labels.
  const double deadline = dispatch.now() + kBadgeScanBudget;

  bool missing = false;
  for (const auto& path : wanted) missing = missing || !tiles.contains(path);
  // An app without a tile is missing at every scan, and the interval keeps that from causing a
  // walk each time. One second after a walk, such a scan reads the tiles it has and ends as
  // partial.
  if ((tiles.empty() || missing) && dispatch.now() - lastScan > kBadgeWalkInterval) {
    // A failed walk leaves the earlier tiles in place, and the time set below still counts it, so
    // the next attempt waits too.
    if (auto walked = collectApplicationDockTiles(application, deadline, services, tilePaths)) {
      std::erase_if(*walked, [&](const auto& tile) { return !wanted.contains(tile.first); });
      tiles = std::move(*walked);
    }
    lastScan = dispatch.now();
  }

  DockBadgeSnapshot snapshot;
  bool partial = false;
  for (const auto& path : wanted) {
    DockBadgeValue value = DockBadgeValue::unavailable();
    // Running out of time does not end the loop: the remaining paths still get their unavailable
    // values.
    if (!(dispatch.now() < deadline) || !tiles.contains(path)) {
      partial = true;
    } else {
      value = readCachedTile(path, partial);
    }
    snapshot.values.emplace(path, std::move(value));
  }
  snapshot.status = partial ? DockBadgeStatus::partial : DockBadgeStatus::current;
  return snapshot;
}

// Needs `path` to be in `tiles`. The URL is checked before the label, so that a tile now showing
// another app cannot lend its badge to this one.
DockBadgeValue DockBadgeReader::State::readCachedTile(const std::string& path, bool& partial) {
  platform::Accessibility& accessibility = services.accessibility;
  // A copy, since the map's own element goes away with the erase below.
  const AXElement tile = tiles.at(path);
  if (!tileShowsApp(tile, path, services, tilePaths)) {
    tiles.erase(path);
    partial = true;
    return DockBadgeValue::unavailable();
  }
  auto label = accessibility.copyAttributeValue(tile, ax::kStatusLabel);
  // These two errors are answers, not failures: the tile has no label, so it stays in the map and
  // the scan is not made partial.
  if (label.error == AXError::noValue || label.error == AXError::attributeUnsupported)
    return DockBadgeValue::none();
  if (!label.succeeded()) {
    tiles.erase(path);
    partial = true;
    return DockBadgeValue::unavailable();
  }
  // An unusable value is this tile's own answer, so it does not make the read partial.
  return badgeValueFromStatusRead(label.value, true);
}

DockBadgeReader::DockBadgeReader(const platform::Services& services)
    : state_(std::make_shared<State>(services)) {}

DockBadgeReader::~DockBadgeReader() = default;

bool DockBadgeReader::isRefreshInFlight() const {
  return state_->reads.inFlight();
}

void DockBadgeReader::refreshBadges(const std::vector<DockEntry>& entries,
                                    std::function<void(DockBadgeSnapshot)> completion) {
  const platform::Services& services = state_->services;
  platform::requireMainThread(services.dispatch);
  if (state_->reads.inFlight()) return;

  // Read before the paths: a change made meanwhile makes the next tick work them out again.
  const std::optional<std::uint64_t> diskEvent = services.files.currentEventID();
  if (!state_->wanted || !diskEvent || diskEvent != state_->wantedAtDiskEvent ||
      entries != state_->wantedEntries) {
    state_->wanted = std::make_shared<const std::set<std::string>>(
        wantedPaths(entries, services.files, state_->wantedPaths));
    state_->wantedEntries = entries;
    state_->wantedAtDiskEvent = diskEvent;
  }
  std::shared_ptr<const std::set<std::string>> wanted = state_->wanted;
  const bool trusted = services.accessibility.isProcessTrusted();
  const std::optional<int32_t> dock = findDockProcess(services.workspace, DockProcessRule::firstRunning);
  state_->reads.startRead(
      [state = state_, wanted, trusted, dock] { return state->scanBadges(*wanted, trusted, dock); },
      [wanted, completion = std::move(completion)](DockBadgeSnapshot scanned, bool trustedNow) {
        // Values scanned before the permission went away are discarded, not shown as current.
        if (!trustedNow)
          return completion(everyPathUnavailable(*wanted, DockBadgeStatus::permissionRequired));
        completion(std::move(scanned));
      });
}

void DockBadgeReader::activateThroughNativeDock(const DockEntry& entry,
                                                std::function<void(NativeDockActivationResult)> completion) {
  const platform::Services& services = state_->services;
  platform::requireMainThread(services.dispatch);
  if (entry.kind != DockEntryKind::app || !entry.url || !entry.url->isFileURL()) {
    return completion(NativeDockActivationResult::unavailable);
  }
  if (!services.accessibility.isProcessTrusted()) return completion(NativeDockActivationResult::unavailable);
  const std::optional<int32_t> dock = findDockProcess(services.workspace, DockProcessRule::firstRunning);
  if (!dock) return completion(NativeDockActivationResult::unavailable);

  std::string path = canonicalPath(*entry.url, services.files);
  // `dockProcess` and `tiles` are looked at inside the queued work, as only the queue may touch
  // them.
  state_->reads.run(
      [state = state_, dock = *dock, path = std::move(path)] {
        // The scan's tile, when it has one for this Dock, spares the press a walk.
        std::optional<AXElement> cached;
        // The Dock may have restarted since the last scan; the kept tiles then belong to the old
        // process, and the press goes ahead without one.
        if (state->dockProcess == dock) {
          if (auto tile = state->tiles.find(path); tile != state->tiles.end()) cached = tile->second;
        }
        return pressNativeDockTile(state->services, dock, path, cached);
      },
      std::move(completion));
}

}  // namespace velmora
