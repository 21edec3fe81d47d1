/*
 * Decides on the main thread when a placement pass is due, hands it a snapshot of processes and
 * displays, and takes its counts back. Control goes from refreshPlacements to the serial queue and
 * returns through the main queue to applyPassResult, with inFlight_ keeping passes from piling up.
 * Turning the service on or off, a change of Accessibility trust and clearing each start a new
 * generation, which outdates work already queued. Queue blocks own the shared Queued state but
 * hold the service itself only through a weak token, so they may outlive it.
 */
#include "windows/AppWindowMemory.h"

#include <algorithm>

#include "windows/AppWindowMemoryPass.h"
#include "windows/WindowSpaceGeometry.h"

namespace velmora {

AppWindowMemory::AppWindowMemory(platform::Services& services, platform::UserDefaults& settings)
    : services_(services),
      queue_(services.dispatch.makeSerialQueue(kQueueLabel, platform::QueuePriority::utility)),
      queued_(std::make_shared<Queued>(services, settings)) {}

AppWindowMemory::~AppWindowMemory() = default;

void AppWindowMemory::setWindowMemoryEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  {
    std::lock_guard lock(queued_->stateLock);
    // A pass already running fails its next gate check from here on. After switching on, the new
    // generation also makes the first pass forget the processes it knew, so applications already
    // running are not taken for fresh launches.
    ++queued_->generation;
    queued_->permitted = enabled_;
  }
  if (!enabled_) status_ = "disabled";
}

void AppWindowMemory::disableWindowMemory() {
  setWindowMemoryEnabled(false);
}

std::vector<PlacementDisplay> AppWindowMemory::placementDisplays(
    platform::Screens& screens,
    const std::function<std::string(const platform::Screen&)>& displayIdentifier) {
  const std::vector<platform::Screen> list = screens.screens();
  std::vector<PlacementDisplay> displays;
  displays.reserve(list.size());
  // All screens are flipped about the top edge of the first one, so that they share one origin;
  // flipping each about its own top would lose their vertical offsets.
  const double top = list.empty() ? 0 : list.front().frame.maxY();
  for (const auto& screen : list) {
    displays.push_back(
        {displayIdentifier(screen), flippedRect(screen.frame, top), flippedRect(screen.visibleFrame, top)});
  }
  return displays;
}

std::vector<PlacementAppTarget> AppWindowMemory::runningAppTargets(
    platform::Workspace& workspace, const std::optional<std::string>& excluding) {
  std::vector<PlacementAppTarget> targets;
  for (const auto& app : workspace.runningApplications()) {
    // The missing identifier must be ruled out here, because the next test dereferences it.
    if (app.activationPolicy != platform::ActivationPolicy::regular || app.isTerminated ||
        !app.bundleIdentifier)
      continue;
    if (*app.bundleIdentifier == excluding || *app.bundleIdentifier == "com.apple.finder") continue;
    targets.push_back({*app.bundleIdentifier, app.processIdentifier});
  }
  return targets;
}

void AppWindowMemory::refreshPlacements(const std::function<std::vector<PlacementAppTarget>()>& gatherTargets,
                                        const std::function<std::vector<PlacementDisplay>()>& gatherDisplays,
                                        bool mouseDown) {
  platform::requireMainThread(services_.dispatch);
  const bool trusted = services_.accessibility.isProcessTrusted();
  // Checked before the enabled test, so a change is noticed even while the service is off.
  // lastTrusted_ starts false, so the first trusted call counts as a change; resetting
  // lastRequest_ makes a pass due without waiting for the interval.
  if (trusted != lastTrusted_) {
    {
      std::lock_guard lock(queued_->stateLock);
      ++queued_->generation;
    }
    lastTrusted_ = trusted;
    lastRequest_ = -std::numeric_limits<double>::infinity();
  }
  if (!enabled_) {
    status_ = "disabled";
    return;
  }
  if (!trusted) {
    status_ = "permission-required";
    return;
  }
  if (inFlight_) return;

  std::vector<PlacementAppTarget> targets = gatherTargets();
  // The texts sort, not the numbers: process 12 of an app comes before its process 7.
  std::vector<std::string> texts;
  texts.reserve(targets.size());
  for (const auto& target : targets) texts.push_back(target.bundleID + ":" + std::to_string(target.pid));
  // Sorting keeps a mere reordering of the process list from looking like a change.
  std::sort(texts.begin(), texts.end());
  std::string signature;
  for (const auto& text : texts) {
    if (!signature.empty()) signature += '|';
    signature += text;
  }
  const double now = services_.dispatch.now();
  // Example: with the last request at 100.0 and nothing changed, a tick at 101.0 returns and one
  // at 101.5 goes on. While a restore is pending no tick is held back, since the pass has to watch
  // the windows settle.
  if (!restoring_ && signature == lastProcessSignature_ && now - lastRequest_ < kIdleInterval) return;

  lastRequest_ = now;
  lastProcessSignature_ = std::move(signature);
  inFlight_ = true;
  std::vector<PlacementDisplay> displays = gatherDisplays();
  const int64_t generation = queued_->currentGeneration();
  // Targets and displays move into the block, so the pass works on this tick's snapshot and never
  // calls the gatherers from the queue.
  queue_->async([queued = queued_, generation, targets = std::move(targets), mouseDown,
                 displays = std::move(displays), alive = std::weak_ptr<bool>(alive_), self = this,
                 &main = services_.dispatch.mainQueue()] {
    auto result = queued->performPlacementPass(generation, targets, mouseDown, displays);
    // The result is taken in before the pass counts as finished.
    main.async([alive, self, result] {
      // The raw self pointer may be used only after this check.
      if (!alive.lock()) return;
      if (result) self->applyPassResult(*result);
      // Cleared even when the pass gave no result or its result was dropped; otherwise no further
      // pass would be scheduled.
      self->inFlight_ = false;
    });
  });
}

void AppWindowMemory::applyPassResult(const PassResult& result) {
  {
    std::lock_guard lock(queued_->stateLock);
    // A pass that finishes after a switch-off, a clear or a loss of trust must not overwrite the
    // newer status and counts.
    if (!queued_->permitted || queued_->generation != result.generation ||
        !services_.accessibility.isProcessTrusted())
      return;
  }
  savedAppCount_ = result.savedApps;
  // The pass reports only its own moves, so they add up (2 and then 1 make 3), while the saved
  // count is a total and replaces the old one.
  restoredWindowCount_ += result.restored;
  restoring_ = result.restoringNow;
  status_ = "current";
}

void AppWindowMemory::clearAndTurnOff(std::function<void()> completion) {
  platform::requireMainThread(services_.dispatch);
  setWindowMemoryEnabled(false);
  {
    // Again, so that even a service that was off already starts a new generation.
    std::lock_guard lock(queued_->stateLock);
    ++queued_->generation;
  }
  status_ = "clearing";
  // The queue is serial, so the erasure runs after any pass queued earlier and that pass cannot
  // write the history back afterwards.
  queue_->async([queued = queued_, alive = std::weak_ptr<bool>(alive_), self = this,
                 &main = services_.dispatch.mainQueue(), completion = std::move(completion)]() mutable {
    queued->clearSavedWindows();
    main.async([alive, self, completion = std::move(completion)] {
      // The completion is dropped without a call when the service is gone by now.
      if (alive.lock()) self->didClearSavedWindows(completion);
    });
  });
}

void AppWindowMemory::didClearSavedWindows(const std::function<void()>& completion) {
  savedAppCount_ = 0;
  restoredWindowCount_ = 0;
  restoring_ = false;
  lastProcessSignature_.clear();
  lastRequest_ = -std::numeric_limits<double>::infinity();
  status_ = "cleared";
  // Called last, so that it finds the counts at zero and the status already "cleared"; an empty
  // function is allowed.
  if (completion) completion();
}

void AppWindowMemory::addDiagnostics(DiagnosticsKeys& keys) const {
  keys.set("windowMemoryStatus", status_);
  keys.set("windowMemoryEnabled", enabled_);
  keys.set("windowMemorySavedApps", savedAppCount_);
  keys.set("windowMemoryRestoredWindows", restoredWindowCount_);
}

}  // namespace velmora
