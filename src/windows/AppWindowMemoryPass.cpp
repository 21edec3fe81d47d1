#include "windows/AppWindowMemoryPass.h"

#include <algorithm>

#include "base/PlistValue.h"
#include "base/Unicode.h"

namespace velmora {

namespace ax = platform::ax;
using namespace RememberedAppWindowsFormat;

namespace {

// The buttons asked about when the pass checks that none is held.
constexpr int kMouseButtons = 32;

bool sameWindows(const std::vector<std::pair<platform::AXElement, Rect>>& observed,
                 const std::vector<AppWindowMemory::LiveWindow>& live) {
  if (observed.size() != live.size()) return false;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (!(observed[i].first == live[i].element) || !framesMatch(observed[i].second, live[i].frame))
      return false;
  }
  return true;
}

}  // namespace

bool AppWindowMemory::Queued::gate(int64_t g) {
  std::lock_guard lock(stateLock);
  return permitted && generation == g && services.accessibility.isProcessTrusted();
}

int64_t AppWindowMemory::Queued::currentGeneration() {
  std::lock_guard lock(stateLock);
  return generation;
}

uint32_t AppWindowMemory::Queued::dragCount() {
  return services.windowList.eventSourceCounterForEventType(platform::EventType::leftMouseDragged);
}

bool AppWindowMemory::Queued::anyButtonDown() {
  for (int button = 0; button < kMouseButtons; ++button) {
    if (services.windowList.eventSourceButtonState(button)) return true;
  }
  return false;
}

void AppWindowMemory::Queued::loadOnce() {
  if (loaded) return;
  loaded = true;
  // Anything unreadable counts as no history; the stored value stays until the first write.
  auto data = settings.dataForKey(key);
  if (!data || data->size() > kMaximumStoredBytes) return;
  if (auto decoded = decodeHistory(*data)) history = storableEntries(std::move(*decoded));
}

std::optional<AppWindowMemory::PassResult> AppWindowMemory::Queued::performPlacementPass(
    int64_t g, const std::vector<PlacementAppTarget>& targets, bool mouseDown,
    const std::vector<PlacementDisplay>& displays) {
  if (!gate(g)) return std::nullopt;
  if (processedGeneration != g) {
    processedGeneration = g;
    initialized = false;
    processes.clear();
    pending.clear();
  }
  loadOnce();

  std::map<std::string, int> counts;
  std::map<std::string, std::set<int32_t>> processesNow;
  for (const auto& target : targets) {
    ++counts[target.bundleID];
    processesNow[target.bundleID].insert(target.pid);
  }
  // A restore ends when its process quit or its application now runs more than one process.
  std::erase_if(pending, [&](const auto& entry) {
    auto now = processesNow.find(entry.first);
    return now == processesNow.end() || !now->second.contains(entry.second.pid) || counts[entry.first] != 1;
  });

  Pass pass{g, mouseDown, &displays, services.dispatch.now()};
  for (const auto& target : targets) {
    const std::string& bundleID = target.bundleID;
    if (counts[bundleID] != 1) continue;
    if (!gate(g)) break;
    auto seen = processes.find(bundleID);
    auto saved = history.find(bundleID);
    if (initialized && (seen == processes.end() || !seen->second.contains(target.pid)) &&
        saved != history.end() && !saved->second.windows.empty()) {
      pending[bundleID] = Pending{.pid = target.pid,
                                  .saved = saved->second.windows,
                                  .deadline = pass.now + kRestoreDeadline,
                                  .started = pass.now,
                                  .dragCount = dragCount()};
    }
    auto live = reads.liveWindows(target.pid);
    // A pending restore waits for a readable list with windows in it.
    if (!live || live->empty()) continue;
    if (pending.contains(bundleID)) {
      restoreStep(pass, bundleID, *live);
      continue;
    }
    // Windows may be moving while a button is held.
    if (mouseDown) continue;
    rememberStep(pass, bundleID, *live);
  }
  processes = std::move(processesNow);
  initialized = true;

  persist(pass);
  return PassResult{g, static_cast<int>(history.size()), pass.restored, !pending.empty()};
}

void AppWindowMemory::Queued::restoreStep(Pass& pass, const std::string& bundleID,
                                          const std::vector<LiveWindow>& live) {
  Pending& restore = pending.at(bundleID);
  // The user dragged something since the launch was noticed.
  if (dragCount() != restore.dragCount) {
    pending.erase(bundleID);
    return;
  }
  if (pass.mouseDown) {
    if (pass.now - restore.started > kButtonGrace) pending.erase(bundleID);
    return;
  }
  const double t = services.dispatch.now();
  if (t >= restore.deadline) {
    pending.erase(bundleID);
    return;
  }
  if (!sameWindows(restore.observed, live)) {
    restore.observed.clear();
    for (const auto& window : live) restore.observed.emplace_back(window.element, window.frame);
    restore.stableSince = t;
    return;
  }
  if (t - restore.stableSince < kSettleTime) return;

  // Tried once, whatever the moves achieve.
  const Pending tried = std::move(restore);
  pending.erase(bundleID);
  std::vector<PlacementWindowIdentity> identities;
  identities.reserve(live.size());
  for (const auto& window : live) identities.push_back(window.identity);
  for (const auto& [liveIndex, savedIndex] : AppPlacementGeometry::matchWindows(identities, tried.saved))
    moveWindow(pass, tried, live[liveIndex], tried.saved[savedIndex]);
}

void AppWindowMemory::Queued::moveWindow(Pass& pass, const Pending& restore, const LiveWindow& window,
                                         const RememberedAppWindow& saved) {
  // The user keeps working while the pass runs: every change gives way to a drag or a held button.
  auto undisturbed = [&] {
    return gate(pass.generation) && !anyButtonDown() && dragCount() == restore.dragCount &&
           services.dispatch.now() < restore.deadline;
  };
  if (!undisturbed()) return;
  const auto target = AppPlacementGeometry::restoredFrame(saved, *pass.displays);
  if (!target) return;
  if (!gate(pass.generation) || !reads.isRestorableWindow(window.element)) return;
  const auto current = reads.readWindowFrame(window.element);
  if (!current) return;
  // Still where this pass's list found it.
  if (!framesMatch(*current, window.frame) || !undisturbed()) return;
  if (framesMatch(*current, *target)) {
    ++pass.restored;
    return;
  }
  platform::Accessibility& accessibility = services.accessibility;
  // The size goes first, so that the position is not clamped by the old size.
  if (accessibility.setAttributeValue(window.element, ax::kSize, platform::AXValue(target->size)) !=
      platform::AXError::success)
    return;
  if (undisturbed() &&
      accessibility.setAttributeValue(window.element, ax::kPosition, platform::AXValue(target->origin)) ==
          platform::AXError::success) {
    const auto after = reads.readWindowFrame(window.element);
    if (after && framesMatch(*after, *target)) ++pass.restored;
    return;
  }
  // Half a move: a window that took the new size but kept its place gets its old size back.
  const auto now = reads.readWindowFrame(window.element);
  if (now && framesMatch(*now, Rect(current->origin, target->size)))
    accessibility.setAttributeValue(window.element, ax::kSize, platform::AXValue(current->size));
}

void AppWindowMemory::Queued::rememberStep(Pass& pass, const std::string& bundleID,
                                           const std::vector<LiveWindow>& live) {
  std::vector<RememberedAppWindow> windows;
  const std::size_t considered = std::min(live.size(), kMaximumWindows);
  for (std::size_t i = 0; i < considered; ++i) {
    const LiveWindow& window = live[i];
    const auto display = savingDisplay(window.frame, *pass.displays);
    // Only usable rectangles go into the history, so that it can always be written again.
    if (!display || !AppPlacementGeometry::isUsableRect(window.frame) ||
        !AppPlacementGeometry::isUsableRect(display->usableFrame))
      continue;
    std::optional<std::string> document;
    if (window.identity.document) document = repairedUtf8(*window.identity.document);
    windows.push_back({graphemeClusterPrefix(repairedUtf8(window.identity.title), kMaximumTitleLength),
                       std::move(document), display->id, window.frame, display->usableFrame});
  }
  if (windows.empty()) return;
  auto entry = history.find(bundleID);
  if (entry != history.end() && entry->second.windows == windows) return;
  history[bundleID] = SavedApp{std::move(windows), services.dispatch.wallNow() - kReferenceDateOffset};
  pass.changed = true;
}

void AppWindowMemory::Queued::persist(const Pass& pass) {
  if (!pass.changed || !gate(pass.generation)) return;
  trimHistory(history);
  auto data = encodeHistory(history);
  if (!data || data->size() > kMaximumStoredBytes) return;
  settings.set(key, PlistValue::data(std::move(*data)));
}

void AppWindowMemory::Queued::clearSavedWindows() {
  history.clear();
  pending.clear();
  processes.clear();
  // The stored value is gone, so it is not read again.
  loaded = true;
  initialized = false;
  processedGeneration = -1;
  settings.removeObject(key);
}

}  // namespace velmora
