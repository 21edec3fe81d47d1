/*
 * Reads the Dock's preference domain into DockPreferences and, when the running Dock's own app
 * order can be had, reconciles the two. A read judges the copied domain first: a bad one is
 * answered from the state's last good result or, if there is none, from a parse of whatever was
 * copied. A good one passes two kept stages in the memo, the parse and then the reconciliation,
 * and a stage is redone only when its inputs differ. The tree walk at the top only sets limits on
 * the shared breadth-first walk and touches none of this state.
 */
#include "live/DockPreferenceReader.h"

#include <string_view>
#include <utility>

#include "live/DockAccess.h"
#include "live/DockPinActions.h"
#include "live/DockWalk.h"
#include "model/AppOrderAlignment.h"
#include "model/DockPreferencesParser.h"
#include "model/DockReader.h"
#include "platform/Dispatch.h"
#include "platform/SystemDock.h"

namespace velmora {

using platform::AXElement;
namespace ax = platform::ax;

namespace {

// Absent, or a list of dictionaries (property-list dictionaries always have string keys).
bool isAbsentOrTileList(const PlistValue::Dictionary& domain, std::string_view key) {
  auto it = domain.find(key);
  if (it == domain.end()) return true;
  const PlistValue::Array* tiles = it->second.array();
  if (!tiles) return false;
  // An empty array passes, since a section without tiles is still readable; a single entry that is
  // not a dictionary spoils the whole read.
  for (const PlistValue& tile : *tiles) {
    if (!tile.isDictionary()) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<AXElement>> collectDockElements(const AXElement& root,
                                                          const platform::Services& services) {
  return collectDockElements(root, services, services.dispatch.now() + kDockWalkBudget);
}

std::optional<std::vector<AXElement>> collectDockElements(const AXElement& root,
                                                          const platform::Services& services,
                                                          double deadline) {
  const DockWalkLimits limits{.entryLimit = kDockWalkElementLimit,
                              .counting = DockWalkCount::elements,
                              .deepestParent = kDockWalkDeepestParent,
                              .belowDeepest = DockWalkBelowDeepest::failWhenFound,
                              .deadline = deadline,
                              .subroles = {},
                              .failedRead = DockWalkFailedRead::failsAtRoot};
  return walkDockTree(root, limits, services);
}

namespace DockReader {

DockPreferences readDockPreferences(const platform::Services& services, DockReadState& state) {
  // An empty memo has no inputs to match, so this always parses. Returning by value copies the
  // result before the memo that holds it goes away.
  DockReadMemo none;
  return readDockPreferences(services, state, none);
}

const DockPreferences& readDockPreferences(const platform::Services& services, DockReadState& state,
                                           DockReadMemo& memo) {
  // Cleared before any return, so that URLs from an earlier live check never outlast a read that
  // made none.
  state.setLastNativeAppURLs(std::nullopt);
  const bool synchronized = services.preferences.synchronize(platform::kDockPreferenceDomain);
  PlistValue::Dictionary domain =
      services.preferences.copyMultiple(std::nullopt, platform::kDockPreferenceDomain);

  // A domain with neither key passes both list checks, so the last condition is what turns it
  // down.
  const bool good = synchronized && isAbsentOrTileList(domain, "persistent-apps") &&
                    isAbsentOrTileList(domain, "persistent-others") &&
                    (domain.contains("persistent-apps") || domain.contains("persistent-others"));
  if (!good) {
    // The caller now gets something other than the memo's result. Forgetting the pointer makes the
    // next good read report a change even if it can reuse the kept parse.
    memo.handedOut = nullptr;
    memo.resultChanged = true;
    if (state.lastGoodPreferences()) {
      state.setLastReadStatus(DockReadStatus::cachedDuringReadFailure);
      return *state.lastGoodPreferences();
    }
    state.setLastReadStatus(DockReadStatus::unavailable);
    // Kept in the memo only to be handed out: nothing is reused from it.
    memo.parsedFrom.reset();
    memo.checkedWith.reset();
    memo.parsed = parseDockPreferences(domain, services.files, services.workspace);
    return memo.parsed;
  }

  state.setLastReadStatus(DockReadStatus::current);
  // Read before the parse: a change made while it reads makes the next read parse again.
  const std::optional<std::uint64_t> diskEvents = services.files.currentEventID();
  const std::optional<std::uint64_t> registrations = services.workspace.applicationRegistrationCount();
  const bool reusable = diskEvents && registrations && memo.parsedFrom &&
                        memo.parsedFrom->diskEvents == *diskEvents &&
                        memo.parsedFrom->registrations == *registrations && memo.parsedFrom->domain == domain;
  bool remade = !reusable;
  if (!reusable) {
    memo.parsedFrom.reset();
    // The kept live check was made from the old parse, so it cannot outlive it even if the Dock's
    // URLs stay the same.
    memo.checkedWith.reset();
    memo.parsed = parseDockPreferences(domain, services.files, services.workspace);
    if (diskEvents && registrations)
      memo.parsedFrom = DockReadMemo::Inputs{std::move(domain), *diskEvents, *registrations};
  }

  const DockPreferences* preferences = &memo.parsed;
  if (auto native = DockPinActions::nativeAppOrderSnapshot(services)) {
    // Without recorded inputs the parse above was made anew, so matching URLs prove nothing and
    // the reconciliation must run again.
    if (!memo.parsedFrom || memo.checkedWith != native) {
      memo.checkedWith.reset();
      memo.checked = reconcileWithNativeDock(memo.parsed, *native, services.files, services.workspace);
      if (memo.parsedFrom) memo.checkedWith = native;
      remade = true;
    }
    preferences = &memo.checked;
    state.setLastNativeAppURLs(std::move(native));
    state.setLastReadStatus(DockReadStatus::currentNativeVerified);
  }
  // Moving between the two kept results is a change although neither was remade: when the native
  // order stops being available, the pointer goes from the checked result back to the parsed one.
  memo.resultChanged = remade || memo.handedOut != preferences;
  memo.handedOut = preferences;
  state.setLastGoodPreferences(*preferences);
  return *preferences;
}

}  // namespace DockReader

}  // namespace velmora
