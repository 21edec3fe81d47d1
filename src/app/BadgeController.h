#pragma once

// The 0.5 s badge tick: the Dock's badges of the app entries the bars show, read on the badge
// reader's queue, kept, and handed to every bar when they differ from the kept ones; new bars get the
// kept ones. A press of an app's tile through the Dock goes through the same reader, so it runs after
// any scan queued before it. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "app/Diagnostics.h"
#include "live/DockBadgeReader.h"
#include "live/DockBadgeSnapshot.h"
#include "live/NativeDockActivation.h"
#include "model/CanonicalPath.h"
#include "model/DockEntry.h"
#include "platform/Services.h"

namespace velmora {

class VelmoraSurface;

class BadgeController final : public std::enable_shared_from_this<BadgeController> {
  struct PassKey {};

 public:
  static constexpr double kBadgeInterval = 0.5;
  static constexpr double kBadgeTolerance = 0.1;

  // `bars` and `entries` are the delegate's own (the bars of the moment and the entries they show);
  // they and `services` outlive the controller.
  static std::shared_ptr<BadgeController> make(platform::Services& services,
                                               const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                                               const std::vector<DockEntry>& entries);
  BadgeController(PassKey, platform::Services& services,
                  const std::vector<std::shared_ptr<VelmoraSurface>>& bars,
                  const std::vector<DockEntry>& entries);
  BadgeController(const BadgeController&) = delete;
  BadgeController& operator=(const BadgeController&) = delete;

  // The tick scheduled (in every run-loop mode), then a read at once.
  void start();
  void stop();
  // A read now (the permission state changed: the Dock may just have become readable); nothing
  // unless started, nor while the bars show no entries.
  void read();
  // New bars: they get the badges kept.
  void barsRebuilt();
  // Presses the entry's app tile in the Dock (DockBadgeReader::activateThroughNativeDock).
  void activateThroughNativeDock(const DockEntry& entry,
                                 std::function<void(NativeDockActivationResult)> completion);

  // "badgeReadStatus" and "badgeLabels" (the text badges of the entries shown, by entry id).
  void addDiagnostics(DiagnosticsKeys& keys);

 private:
  void apply(DockBadgeSnapshot snapshot);

  platform::Services& services_;
  const std::vector<std::shared_ptr<VelmoraSurface>>& bars_;
  const std::vector<DockEntry>& entries_;
  DockBadgeReader reader_;
  std::shared_ptr<platform::Timer> badgeTimer_;
  bool running_ = false;
  DockBadgeSnapshot snapshot_ = notReadBadgeSnapshot();
  CanonicalPathMemo labelPaths_;  // the diagnostics' labels ask for the same paths on every write
};

}  // namespace velmora
