/*
 * Polls the Dock's minimized windows, its live items and the full-screen windows on one repeating
 * timer. Each tick starts three reads whose completions hold the poller weakly and arrive
 * independently. Window and item results go to the owner through hooks, while full-screen frames
 * are turned directly into a flag on each bar.
 */
#include "app/NativeStatePoller.h"

#include <utility>

#include "app/RepeatingTimer.h"
#include "app/SpacingRules.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

std::shared_ptr<NativeStatePoller> NativeStatePoller::make(
    platform::Services& services, const std::vector<std::shared_ptr<VelmoraSurface>>& bars, Hooks hooks) {
  return std::make_shared<NativeStatePoller>(PassKey{}, services, bars, std::move(hooks));
}

NativeStatePoller::NativeStatePoller(PassKey, platform::Services& services,
                                     const std::vector<std::shared_ptr<VelmoraSurface>>& bars, Hooks hooks)
    : services_(services),
      bars_(bars),
      hooks_(std::move(hooks)),
      windows_(services),
      items_(services),
      workspaceVisibility_(services) {}

void NativeStatePoller::start() {
  running_ = true;
  pollTimer_ =
      scheduleRepeatingTimer(services_.dispatch, kPollInterval, kPollTolerance, platform::RunLoopMode::common,
                             weak_from_this(), &NativeStatePoller::tick);
  readWindows();
}

// A read already under way is not cancelled, so its completion can still call a hook after this.
// The flag makes later direct calls of readWindows() do nothing.
void NativeStatePoller::stop() {
  running_ = false;
  if (pollTimer_) pollTimer_->invalidate();
}

void NativeStatePoller::tick() {
  readWindows();
  // Unlike the window read, this one reports each completion, changed or not, and leaves the
  // decision to the hook.
  items_.refreshNativeItems([weak = weak_from_this()](bool changed) {
    if (auto self = weak.lock()) self->hooks_.itemsChanged(changed);
  });
  workspaceVisibility_.scanFullScreenWindows([weak = weak_from_this()](std::vector<Rect> frames) {
    if (auto self = weak.lock()) self->applyFullScreenFrames(frames);
  });
}

void NativeStatePoller::readWindows() {
  if (!running_) return;
  windows_.refreshNativeWindows([weak = weak_from_this()](bool changed) {
    auto self = weak.lock();
    if (self && changed) self->hooks_.windowsChanged();
  });
}

void NativeStatePoller::applyFullScreenFrames(const std::vector<Rect>& frames) {
  const std::vector<platform::Screen> screens = services_.screens.screens();
  // Without a screen there is no reference height, and front() would be undefined; the bars keep
  // their previous flags.
  if (screens.empty()) return;
  // The first screen is the primary one, and its top edge relates the scan's top-left-origin
  // frames to the screens' bottom-left-origin ones. The flag is assigned for each bar, so it also
  // clears once no frame covers that display.
  const double top = screens.front().frame.maxY();
  for (const auto& surface : bars_)
    surface->fullScreenOnDisplay = fullScreenCovers(surface->screenFrame(), frames, top);
}

}  // namespace velmora
