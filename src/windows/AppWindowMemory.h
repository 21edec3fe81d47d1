#pragma once

// Remember App Window Positions: while it is on, the positions of other applications' standard
// windows and the displays they were on are kept per application, and when an application is
// launched again its new windows are moved back once. The entry points belong to the main thread;
// the Accessibility reads and writes and the store run in passes on the service's own serial queue,
// behind a generation counter that makes the work of an older generation harmless.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/DiagnosticsKeys.h"
#include "base/Geometry.h"
#include "platform/Services.h"
#include "windows/AppPlacementGeometry.h"
#include "windows/AppWindowReads.h"
#include "windows/AppWindowRecords.h"

namespace velmora {

class AppWindowMemory {
 public:
  static constexpr const char* kQueueLabel = "Velmora.AppWindowMemory";
  // A pass is scheduled at the latest this long after the last one (seconds) when nothing changed.
  static constexpr double kIdleInterval = 1.5;
  // A restore is given up this long after the launch was noticed; the windows must stay the same
  // this long before they are moved; a button held within this long of the launch only delays it.
  static constexpr double kRestoreDeadline = 10;
  static constexpr double kSettleTime = 0.5;
  static constexpr double kButtonGrace = 0.4;
  // Seconds from 1970 (the wall clock) to the stored times' origin, 2001-01-01.
  static constexpr double kReferenceDateOffset = 978'307'200;

  using SavedApp = SavedAppWindows;
  using LiveWindow = LiveAppWindow;
  // A restore that waits for a newly launched process. Times are monotonic.
  struct Pending {
    int32_t pid = 0;
    std::vector<RememberedAppWindow> saved;
    double deadline = 0;
    double started = 0;
    uint32_t dragCount = 0;
    std::vector<std::pair<platform::AXElement, Rect>> observed;
    double stableSince = -std::numeric_limits<double>::infinity();
  };

  // `settings` holds the history under RememberedAppWindowsFormat::kKey. Both must outlive the
  // service's queued work.
  AppWindowMemory(platform::Services& services, platform::UserDefaults& settings);
  ~AppWindowMemory();
  AppWindowMemory(const AppWindowMemory&) = delete;
  AppWindowMemory& operator=(const AppWindowMemory&) = delete;

  void setWindowMemoryEnabled(bool on);
  // Every screen of the screen list, in order, with its identifier and its frame and visible frame
  // in top-left-origin points.
  static std::vector<PlacementDisplay> placementDisplays(
      platform::Screens& screens,
      const std::function<std::string(const platform::Screen&)>& displayIdentifier);
  // The regular, live running applications with a bundle identifier, but Finder and `excluding`.
  static std::vector<PlacementAppTarget> runningAppTargets(platform::Workspace& workspace,
                                                           const std::optional<std::string>& excluding);
  // Schedules a pass when the service is on and trusted, none is in flight, and the running
  // processes changed, restores are pending or the last pass is kIdleInterval old. The targets and
  // displays are gathered only when they are looked at: most ticks of a service that is off or
  // waiting need neither.
  void refreshPlacements(const std::function<std::vector<PlacementAppTarget>()>& targets,
                         const std::function<std::vector<PlacementDisplay>()>& displays, bool mouseDown);
  // At quit: off, without writing anything.
  void disableWindowMemory();
  // Off, then the history erased in memory and in the store; `completion` runs on the main thread
  // once it is gone.
  void clearAndTurnOff(std::function<void()> completion);

  const std::string& status() const { return status_; }
  bool enabled() const { return enabled_; }
  int savedAppCount() const { return savedAppCount_; }
  int restoredWindowCount() const { return restoredWindowCount_; }
  bool inFlight() const { return inFlight_; }

  // "windowMemoryStatus", "windowMemoryEnabled", "windowMemorySavedApps" and
  // "windowMemoryRestoredWindows".
  void addDiagnostics(DiagnosticsKeys& keys) const;

 private:
  // What the queue owns, with the two fields that cross under the lock; the queue's blocks keep it
  // alive.
  struct Queued;
  struct PassResult {
    int64_t generation = 0;
    int savedApps = 0;
    int restored = 0;
    bool restoringNow = false;
  };

  void applyPassResult(const PassResult& result);
  void didClearSavedWindows(const std::function<void()>& completion);

  platform::Services& services_;
  const std::shared_ptr<platform::Queue> queue_;
  const std::shared_ptr<Queued> queued_;
  bool inFlight_ = false;
  bool lastTrusted_ = false;
  double lastRequest_ = -std::numeric_limits<double>::infinity();
  std::string lastProcessSignature_;
  bool restoring_ = false;
  int savedAppCount_ = 0;
  int restoredWindowCount_ = 0;
  std::string status_ = "disabled";
  bool enabled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
