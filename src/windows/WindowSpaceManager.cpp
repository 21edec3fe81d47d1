#include "windows/WindowSpaceManager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {

using platform::AXElement;

namespace {

constexpr unsigned kPrimaryButton = 1;

// Each of min x, min y, width and height within `distance`.
bool within(const Rect& a, const Rect& b, double distance) {
  return std::abs(a.origin.x - b.origin.x) <= distance && std::abs(a.origin.y - b.origin.y) <= distance &&
         std::abs(a.size.width - b.size.width) <= distance &&
         std::abs(a.size.height - b.size.height) <= distance;
}

template <typename Map>
void keepPids(Map& map, const std::set<int32_t>& pids) {
  std::erase_if(map, [&](const auto& entry) { return !pids.contains(entry.first.pid); });
}

}  // namespace

std::size_t WindowSpaceManager::KeyHash::operator()(const Key& key) const noexcept {
  std::size_t seed = std::hash<int32_t>{}(key.pid);
  seed ^= key.hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

WindowSpaceManager::WindowSpaceManager(platform::Services& services)
    : services_(services), access_(services.accessibility) {}

void WindowSpaceManager::setWindowSpaceEnabled(bool enabled) {
  if (enabled_ && !enabled) restoreAllWindows();
  enabled_ = enabled;
}

void WindowSpaceManager::setStrips(std::vector<ReservedStrip> strips) {
  if (!stripsEqual(strips, strips_)) failedFrames_.clear();
  strips_ = std::move(strips);
}

bool WindowSpaceManager::windowSpacingRequested() {
  return services_.userDefaults.boolForKey(kRequestedSettingKey);
}

void WindowSpaceManager::addDiagnostics(DiagnosticsKeys& keys) {
  keys.set("windowSpacingRequested", windowSpacingRequested());
}

void WindowSpaceManager::tick() {
  if (!enabled_ || !access_.isAccessibilityTrusted()) return;

  Pass pass;
  const unsigned buttons = services_.windowServer.pressedMouseButtons();
  pass.now = services_.dispatch.now();
  if (buttons == kPrimaryButton) {
    pass.drag = true;
  } else if (buttons != 0 || pass.now - lastTick_ < kIdleInterval) {
    return;
  }
  lastTick_ = pass.now;

  const int ownPid = services_.process.processIdentifier();
  std::vector<int32_t> pids;
  for (const auto& app : services_.workspace.runningApplications()) {
    if (app.activationPolicy == platform::ActivationPolicy::regular && !app.isTerminated &&
        app.processIdentifier != ownPid)
      pids.push_back(app.processIdentifier);
  }
  const std::set<int32_t> live(pids.begin(), pids.end());
  keepPids(records_, live);
  keepPids(observations_, live);
  keepPids(failedFrames_, live);

  for (auto& [pid, bounds] : listBounds_) bounds.clear();
  if (auto list = services_.windowList.copyWindowInfo(platform::WindowListOption::onScreenOnly |
                                                      platform::WindowListOption::excludeDesktopElements)) {
    for (const auto& info : *list) {
      if (info.layer != 0) continue;  // an entry without a layer is not at layer 0
      if (info.alpha && !(*info.alpha > 0)) continue;
      if (!info.ownerPID || !info.bounds) continue;
      listBounds_[*info.ownerPID].push_back(*info.bounds);
    }
  }

  std::optional<int32_t> frontmost;
  if (pass.drag) {
    if (auto app = services_.workspace.frontmostApplication()) frontmost = app->processIdentifier;
  }
  for (int32_t pid : pids) {
    // A drag pass looks only at the window under the user's hand.
    if (pass.drag && frontmost != pid) continue;
    auto bounds = listBounds_.find(pid);
    const std::vector<Rect>* listed =
        bounds != listBounds_.end() && !bounds->second.empty() ? &bounds->second : nullptr;
    const bool hasRecord = std::any_of(records_.begin(), records_.end(),
                                       [pid](const auto& entry) { return entry.first.pid == pid; });
    if (!listed && !hasRecord) continue;
    passApplication(pass, pid, listed);
  }
}

void WindowSpaceManager::passApplication(const Pass& pass, int32_t pid, const std::vector<Rect>* listBounds) {
  const AXElement application = access_.applicationElement(pid, kMessagingTimeout);
  auto windows = access_.windows(application, kMessagingTimeout);
  if (!windows) return;

  // Records of windows the application no longer lists go.
  std::erase_if(records_, [&](const auto& entry) {
    if (entry.first.pid != pid) return false;
    return std::none_of(windows->begin(), windows->end(),
                        [&](const AXElement& window) { return window.hash() == entry.first.hash; });
  });
  if (windows->size() > kMaximumWindows) return;

  AppPass app;
  app.pid = pid;
  app.listBounds = listBounds;
  for (const AXElement& window : *windows) {
    if (auto frame = access_.readFrame(window)) app.framed.push_back({window, *frame});
  }
  if (pass.drag) app.focused = access_.focusedWindow(application, kMessagingTimeout);
  for (const FramedWindow& window : app.framed) windowStep(pass, app, window);
}

void WindowSpaceManager::windowStep(const Pass& pass, const AppPass& app, const FramedWindow& window) {
  if (pass.drag && !(app.focused && *app.focused == window.element)) return;
  const Key key{app.pid, window.element.hash()};
  if (!access_.isAdjustableWindow(window.element)) return;

  // Exactly one window-list entry and exactly one window of the application at this place: two
  // windows on top of each other, or one listed twice, are left alone.
  const auto near = [&](const Rect& other) { return within(other, window.frame, kSamePlaceDistance); };
  if (!app.listBounds || std::count_if(app.listBounds->begin(), app.listBounds->end(), near) != 1) return;
  if (std::count_if(app.framed.begin(), app.framed.end(),
                    [&](const FramedWindow& other) { return near(other.frame); }) != 1)
    return;

  if (auto record = records_.find(key); record != records_.end()) {
    // A copy: the step may drop or replace the record.
    const Record stored = record->second;
    recordedStep(pass, key, stored, window);
  } else {
    unrecordedStep(pass, key, window);
  }
}

void WindowSpaceManager::recordedStep(const Pass& pass, const Key& key, const Record& record,
                                      const FramedWindow& window) {
  // Another window now has the same key.
  if (!(record.element == window.element)) return;
  if (!pass.drag && pass.now < record.settleUntil) return;

  if (!(window.frame == record.applied) &&
      !WindowSpaceGeometry::nearlyEqualRects(window.frame, record.requested)) {
    // The user moved or resized it: judge it afresh from where it is now.
    records_.erase(key);
    observations_[key] = {record.applied, pass.now, false};
    failedFrames_.erase(key);
    unrecordedStep(pass, key, window);
    return;
  }

  // Recorded windows follow the strips from their original frame, and go back to it when no strip
  // governs them any more.
  const Rect target =
      WindowSpaceGeometry::adjustedFrame(record.original, strips_, record.moving).value_or(record.original);
  if (target == record.requested) return;
  if (auto result = access_.writeFrame(window.element, target)) {
    if (target == record.original) {
      records_.erase(key);
    } else {
      records_[key] = {window.element, record.original, *result,
                       target,         record.moving,   pass.now + kSettleTime};
    }
  } else {
    // The same request is not repeated until the target changes.
    records_[key].requested = target;
  }
}

void WindowSpaceManager::unrecordedStep(const Pass& pass, const Key& key, const FramedWindow& window) {
  if (auto failed = failedFrames_.find(key); failed != failedFrames_.end() && failed->second == window.frame)
    return;
  auto observed = observations_.find(key);
  if (observed != observations_.end() && observed->second.frame == window.frame) {
    // A frame that stays put is adjusted once it has been stable long enough; never under the button.
    if (pass.drag || pass.now - observed->second.since < kStableTime) return;
    adjust(pass, key, window, observed->second.moving);
    return;
  }
  const bool hadObservation = observed != observations_.end();
  const bool moving = hadObservation && observed->second.frame.size == window.frame.size;
  observations_[key] = {window.frame, pass.now, moving};
  // A window being dragged is adjusted at once; otherwise wait for the frame to stay put.
  if (pass.drag && hadObservation) adjust(pass, key, window, moving);
}

void WindowSpaceManager::adjust(const Pass& pass, const Key& key, const FramedWindow& window, bool moving) {
  const auto target = WindowSpaceGeometry::adjustedFrame(window.frame, strips_, moving);
  if (!target) return;
  if (auto minimum = access_.sizeAttribute(window.element, platform::ax::kMinSize)) {
    // A window that cannot shrink that far is left alone, and not counted as refused.
    if (minimum->width > target->size.width || minimum->height > target->size.height) return;
  }
  if (auto result = access_.writeFrame(window.element, *target)) {
    records_[key] = {window.element, window.frame, *result, *target, moving, pass.now + kSettleTime};
  } else {
    failedFrames_[key] = window.frame;
  }
}

void WindowSpaceManager::restoreAllWindows() {
  if (enabled_ && access_.isAccessibilityTrusted()) {
    for (const auto& [key, record] : records_) {
      if (!access_.isAdjustableWindow(record.element)) continue;
      const auto frame = access_.readFrame(record.element);
      // A window the user has moved since stays where it is.
      if (!frame ||
          !(*frame == record.applied || WindowSpaceGeometry::nearlyEqualRects(*frame, record.requested)))
        continue;
      access_.writeFrame(record.element, record.original);
    }
    records_.clear();
    observations_.clear();
    failedFrames_.clear();
  } else {
    records_.clear();
  }
}

void WindowSpaceManager::resetWindowSpace() {
  if (enabled_) {
    restoreAllWindows();
    enabled_ = false;
  }
  records_.clear();
  observations_.clear();
  failedFrames_.clear();
  strips_.clear();
}

}  // namespace velmora
