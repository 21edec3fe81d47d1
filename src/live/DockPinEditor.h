#pragma once

// Applies planned pin edits to the Dock: a fresh snapshot of its domain, the plan, a check that the
// Dock process is the system's own and that nothing changed meanwhile, one write of one pin array, the
// hang-up signal that makes the Dock reload, and polls of the main queue until a new Dock process shows
// exactly the written array. One edit at a time; everything on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Error.h"
#include "base/PlistValue.h"
#include "base/Url.h"
#include "model/DockPinPlan.h"
#include "model/DockPinSection.h"
#include "platform/Services.h"

namespace velmora {

// Timing of the reload check: the first poll after the signal, the interval, the deadline.
inline constexpr double kPinReloadFirstCheck = 0.2;
inline constexpr double kPinReloadCheckInterval = 0.15;
inline constexpr double kPinReloadDeadline = 5.0;

class DockPinEditor {
 public:
  // Called exactly once on the main thread: nothing on success, else the error whose description is
  // the sentence to show.
  using Completion = std::function<void(std::optional<Error>)>;

  explicit DockPinEditor(const platform::Services& services,
                         DockPinPlan::RandomBits randomBits = DockPinPlan::systemRandomBits());

  // True from the write of the preferences until the reload is confirmed or the edit has failed.
  bool busy() const;

  void movePin(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
               const std::optional<std::string>& destinationID, DockPinSection section,
               Completion completion);
  void removePinFromPreferences(const std::string& pinID, DockPinSection section, Completion completion);
  // Only "showas", "arrangement" and "displayas"; any other key returns at once and the completion is
  // never called.
  void setStackOption(const std::string& pinID, const std::string& key, int64_t value, Completion completion);

  // The whole Dock domain after a synchronize; nothing when it cannot be synchronized.
  std::optional<PlistValue::Dictionary> readPreferences();

 private:
  struct Core;
  using Plan = std::function<DockPinPlanResult(const PlistValue::Dictionary&)>;

  void applyEdit(const Plan& plan, Completion completion);
  // Each scheduled poll holds the core and the completion, so that a started reload always ends.
  static void confirmDockReload(std::shared_ptr<Core> core, DockPinSection section, int oldProcess,
                                PlistValue::Array replacement, double deadline, Completion completion);

  std::shared_ptr<Core> core_;
};

}  // namespace velmora
