/*
 * Polls the Dock's badges on a repeating timer and passes a snapshot to the bars when it differs
 * from the one kept. A tick runs read(), which gives the entries to the reader, and the reader's
 * completion ends in apply(), which compares, stores and forwards. The kept snapshot also serves
 * bars built later and the diagnostics, so neither needs another scan.
 */
#include "app/BadgeController.h"

#include <optional>
#include <string>
#include <utility>

#include "app/RepeatingTimer.h"
#include "ui/VelmoraSurface.h"

namespace velmora {

std::shared_ptr<BadgeController> BadgeController::make(
    platform::Services& services, const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
    const std::vector<DockEntry>& entries) {
  // The object must be owned by a shared_ptr: without one, weak_from_this() is empty, and neither
  // the timer nor a read's completion could reach the controller.
  return std::make_shared<BadgeController>(PassKey{}, services, bars, entries);
}

BadgeController::BadgeController(PassKey, platform::Services& services,
                                 const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                                 const std::vector<DockEntry>& entries)
    : services_(services), bars_(bars), entries_(entries), reader_(services) {}

void BadgeController::start() {
  running_ = true;
  badgeTimer_ =
      scheduleRepeatingTimer(services_.dispatch, kBadgeInterval, kBadgeTolerance,
                             platform::RunLoopMode::common, weak_from_this(), &BadgeController::read);
  read();
}

// Prevents further reads only. apply() does not test running_, so a read already under way still
// updates the bars when it completes.
void BadgeController::stop() {
  running_ = false;
  if (badgeTimer_) badgeTimer_->invalidate();
}

void BadgeController::read() {
  if (!running_ || entries_.empty()) return;
  reader_.refreshBadges(entries_, [weak = weak_from_this()](DockBadgeSnapshot snapshot) {
    if (auto self = weak.lock()) self->apply(std::move(snapshot));
  });
}

void BadgeController::apply(DockBadgeSnapshot snapshot) {
  if (snapshot == snapshot_) return;
  snapshot_ = std::move(snapshot);
  // Iterates over a copy because bars_ refers to the delegate's own vector: if a bar's update
  // changed that vector, the loop would otherwise run on invalid iterators.
  for (const auto& surface : std::vector(bars_)) surface->applyBadges(snapshot_);
}

void BadgeController::barsRebuilt() {
  for (const auto& surface : bars_) surface->applyBadges(snapshot_);
}

void BadgeController::activateThroughNativeDock(const DockEntry& entry,
                                                std::function<void(NativeDockActivationResult)> completion) {
  reader_.activateThroughNativeDock(entry, std::move(completion));
}

void BadgeController::addDiagnostics(DiagnosticsKeys& keys) {
  addBadgeDiagnostics(
      keys, snapshot_.status,
      collectBadgeLabels(entries_, [this](const DockEntry& entry) -> std::optional<std::string> {
        DockBadgeValue value = badgeValueForEntry(entry, snapshot_, services_.files, labelPaths_);
        if (!value.isText()) return std::nullopt;
        return value.string();
      }));
}

}  // namespace velmora
