/*
 * Captures the Dock's artwork on a repeating tick and distributes it, with the current windows and
 * items, to the bars. A refresh either starts an asynchronous read, whose completion stores the
 * artwork and status, or drops the artwork when the setting is off. Both ways lead through one
 * status setter that updates the bars before it tells the owner. Invalidating the reads comes
 * before dropping the artwork wherever older captures must not count.
 */
#include "app/NativeArtworkController.h"

#include <algorithm>
#include <utility>

#include "app/LaunchRules.h"
#include "app/RepeatingTimer.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

std::shared_ptr<NativeArtworkController> NativeArtworkController::make(platform::Services& services,
                                                                       Hooks hooks) {
  return std::make_shared<NativeArtworkController>(PassKey{}, services, std::move(hooks));
}

NativeArtworkController::NativeArtworkController(PassKey, platform::Services& services, Hooks hooks)
    : services_(services), hooks_(std::move(hooks)), reader_(services) {}

// Callable only on an object held by a shared_ptr, since the timer gets a weak reference. The
// running flag is set first because refresh() returns at once without it.
void NativeArtworkController::start() {
  running_ = true;
  captureTimer_ = scheduleRepeatingTimer(services_.dispatch, kCaptureInterval, kCaptureTolerance,
                                         platform::RunLoopMode::common, weak_from_this(),
                                         &NativeArtworkController::refresh);
  refresh();
}

void NativeArtworkController::stop() {
  running_ = false;
  if (captureTimer_) captureTimer_->invalidate();
  // A capture under way arrives as "access-unavailable"; the bars go, and so does their artwork.
  reader_.invalidateArtworkReads();
  artwork_.reset();
}

// The hold is tested on each call, so a tick during a drag is skipped, not queued; the next tick
// after it captures again.
void NativeArtworkController::refresh() {
  if (!running_ || hooks_.captureHeld()) return;
  if (services_.userDefaults.boolForKey(SettingKey::nativeArtwork)) {
    reader_.readNativeArtwork(
        hooks_.orientation(),
        [weak = weak_from_this()](std::optional<NativeDockArtwork> artwork, NativeArtworkStatus status) {
          if (auto self = weak.lock()) self->apply(std::move(artwork), status);
        });
    return;
  }
  artwork_.reset();
  setStatus(NativeArtworkStatus::disabled);
}

void NativeArtworkController::settingChanged() {
  reader_.invalidateArtworkReads();
  refresh();
}

// The bars are not touched here. The next applyToBars() finds the artwork different from its last
// inputs and hands over the change.
void NativeArtworkController::forget() {
  reader_.invalidateArtworkReads();
  artwork_.reset();
}

void NativeArtworkController::apply(std::optional<NativeDockArtwork> artwork, NativeArtworkStatus status) {
  artwork_ = std::move(artwork);
  setStatus(status);
  hooks_.writeDiagnostics();
}

void NativeArtworkController::setStatus(NativeArtworkStatus status) {
  // The new status is stored before the bars and the hook run, so whoever asks status() from there
  // gets the new value, while the hook still receives the old one.
  const NativeArtworkStatus previous = std::exchange(status_, status);
  applyToBars(hooks_.relayoutAllowed());
  hooks_.statusChanged(previous);
}

void NativeArtworkController::applyToBars(bool allowRelayout) {
  const std::vector<NativeDockWindow>& windows = hooks_.windows();
  const std::vector<NativeDockItem>& items = hooks_.items();
  // Number 0 means nothing was handed over yet, so even empty inputs get number 1 the first time.
  // Equal inputs keep their number on later ticks; one added item moves it from 1 to 2.
  if (inputsNumber_ == 0 || inputs_.artwork != artwork_ || inputs_.windows != windows ||
      inputs_.items != items) {
    inputs_ = {artwork_, windows, items};
    ++inputsNumber_;
  }
  // Iterates over a copy, which also keeps the surfaces alive, so a change to the owner's list
  // during an update cannot invalidate the loop.
  for (const auto& surface : std::vector(hooks_.bars())) {
    surface->updateNativeArtwork(artwork_, windows, items, allowRelayout, inputsNumber_);
  }
}

void NativeArtworkController::addDiagnostics(DiagnosticsKeys& keys) const {
  const std::vector<std::shared_ptr<VelmoraSurface>>& bars = hooks_.bars();
  addNativeArtworkDiagnostics(
      keys, status_, static_cast<int>(std::count_if(bars.begin(), bars.end(), [](const auto& surface) {
        return surface->usesNativeArtwork();
      })));
}

}  // namespace velmora
