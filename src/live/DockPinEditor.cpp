/*
 * Edits the Dock's pins in its preferences and gets the Dock to load them. Each edit hands
 * applyEdit a planning function, which is run on a fresh snapshot; the result is written after a
 * second snapshot shows the section unchanged, and the Dock is then signalled. confirmDockReload
 * polls until a new Dock process and the written array are seen together. The busy flag in the
 * shared Core covers the time from the write to the outcome, so edits do not overlap. A change is
 * put back when no reload was started, but stays saved when the reload merely could not be
 * confirmed.
 */
#include "live/DockPinEditor.h"

#include <csignal>
#include <cstdlib>

#include "base/PropertyListEquality.h"
#include "live/DockAccess.h"
#include "platform/SystemDock.h"

namespace velmora {

namespace {

constexpr std::string_view kDomain = platform::kDockPreferenceDomain;

constexpr std::string_view kWaitForPrevious = "Wait for the previous Dock change to finish.";
constexpr std::string_view kSettingsUnavailable = "Apple's current Dock settings are unavailable.";
constexpr std::string_view kDockNotIdentified = "Apple's Dock could not be identified safely.";
constexpr std::string_view kDockChanged = "The Dock changed during the drag. Try again.";
constexpr std::string_view kNotSaved = "macOS could not save the Dock change.";
constexpr std::string_view kNotReloaded = "The Dock could not reload its pins. The change was not confirmed.";
constexpr std::string_view kReloadUnconfirmed =
    "The Dock change was saved, but reloading could not be confirmed. Check Apple's Dock before trying "
    "again.";

Error editorError(std::string_view sentence) {
  return Error{std::string(DockPinPlan::kErrorDomain), 2, std::string(sentence)};
}

// Whether the snapshot's array of `section` equals `tiles` as the system compares property lists.
bool sectionHolds(const PlistValue::Dictionary& snapshot, DockPinSection section,
                  const PlistValue::Array& tiles) {
  // A missing section and one that is not an array both count as not holding the tiles, even when
  // tiles is empty.
  auto found = snapshot.find(rawValue(section));
  return found != snapshot.end() && found->second.array() && propertyListEqual(*found->second.array(), tiles);
}

}  // namespace

// State shared between the editor and its queued reload checks. Those hold the shared pointer, so
// a check can finish and clear busy after the editor itself is gone. The services are a reference
// and must outlive both.
struct DockPinEditor::Core {
  const platform::Services& services;
  DockPinPlan::RandomBits randomBits;
  bool busy = false;

  std::optional<PlistValue::Dictionary> snapshot() {
    // Synchronizing first brings in what other processes, the Dock included, have written; the
    // copy could otherwise be stale.
    if (!services.preferences.synchronize(kDomain)) return std::nullopt;
    return services.preferences.copyMultiple(std::nullopt, kDomain);
  }

  bool write(DockPinSection section, const PlistValue::Array& tiles) {
    // This changes the pending value; the synchronize that follows commits it, and its result is
    // what tells whether the write was saved.
    services.preferences.setValue(rawValue(section), PlistValue(tiles), kDomain);
    return services.preferences.synchronize(kDomain);
  }

  DockPinPlan::FileAccess fileAccess() { return {services.files, services.launchServices}; }
};

DockPinEditor::DockPinEditor(const platform::Services& services, DockPinPlan::RandomBits randomBits)
    : core_(std::make_shared<Core>(Core{services, std::move(randomBits)})) {}

bool DockPinEditor::busy() const {
  return core_->busy;
}

std::optional<PlistValue::Dictionary> DockPinEditor::readPreferences() {
  return core_->snapshot();
}

void DockPinEditor::movePin(const std::optional<std::string>& draggedID, const std::optional<Url>& url,
                            const std::optional<std::string>& destinationID, DockPinSection section,
                            Completion completion) {
  Core& core = *core_;
  applyEdit(
      [&](const PlistValue::Dictionary& snapshot) {
        // Drawn once per request, against the snapshot this request writes.
        const uint32_t guid = DockPinPlan::randomPinGUID(core.randomBits);
        return DockPinPlan::moveEdit(snapshot, draggedID, url, destinationID, section, guid,
                                     core.fileAccess());
      },
      std::move(completion));
}

void DockPinEditor::removePinFromPreferences(const std::string& pinID, DockPinSection section,
                                             Completion completion) {
  Core& core = *core_;
  applyEdit(
      [&](const PlistValue::Dictionary& snapshot) {
        return DockPinPlan::removalEdit(snapshot, pinID, section, core.fileAccess());
      },
      std::move(completion));
}

void DockPinEditor::setStackOption(const std::string& pinID, const std::string& key, int64_t value,
                                   Completion completion) {
  if (key != "showas" && key != "arrangement" && key != "displayas") return;
  Core& core = *core_;
  applyEdit(
      [&](const PlistValue::Dictionary& snapshot) {
        return DockPinPlan::stackOptionEdit(snapshot, pinID, key, value, core.fileAccess());
      },
      std::move(completion));
}

// The common path of all edits: plan, check, write, signal. The checks that can refuse come before
// the write, so an early return leaves the preferences as they were.
void DockPinEditor::applyEdit(const Plan& plan, Completion completion) {
  Core& core = *core_;
  const platform::Services& services = core.services;
  platform::requireMainThread(services.dispatch);
  // A second request is refused, not queued; the caller has to ask again once the first has
  // completed.
  if (core.busy) return completion(editorError(kWaitForPrevious));

  std::optional<PlistValue::Dictionary> snapshot = core.snapshot();
  if (!snapshot) return completion(editorError(kSettingsUnavailable));
  DockPinPlanResult planned = plan(*snapshot);
  if (auto* error = std::get_if<Error>(&planned)) return completion(*error);
  const DockPinEdit& edit = std::get<DockPinEdit>(planned);
  // An edit that changes nothing succeeds here without a write or a signal, which spares the Dock
  // a needless restart.
  if (!DockPinPlan::pinArraysDiffer(edit)) return completion(std::nullopt);

  // Only the system's own Dock is signalled: the first one listed, at the system's bundle path.
  std::optional<platform::RunningApplication> dock =
      findDockApplication(services.workspace, DockProcessRule::firstListed);
  if (!dock || !isAtDockBundlePath(*dock)) return completion(editorError(kDockNotIdentified));

  std::optional<PlistValue::Dictionary> second = core.snapshot();
  // Another process may have changed the pins since the plan was made, and writing the replacement
  // would then discard that change. Only the edited section is compared, so changes to other
  // settings do not stop the edit; pins locked in the meantime do.
  if (!second || !sectionHolds(*second, edit.section, edit.original) || DockPinPlan::pinsLocked(*second))
    return completion(editorError(kDockChanged));

  // Set after the last refusal, so the returns above need not clear it. From here on, each way out
  // has to.
  core.busy = true;
  if (!core.write(edit.section, edit.replacement)) {
    // Put the old array back in the pending layer, unsynchronized, so that a change reported as failed
    // cannot reach the disk with some later synchronize.
    services.preferences.setValue(rawValue(edit.section), PlistValue(edit.original), kDomain);
    core.busy = false;
    return completion(editorError(kNotSaved));
  }

  // A terminated process is not signalled, as its identifier may have been given to another one. A
  // result of 0 means that the signal was sent, not that the Dock has reloaded, hence the polling.
  if (!dock->isTerminated && services.process.kill(dock->processIdentifier, SIGHUP) == 0) {
    const double deadline = services.dispatch.now() + kPinReloadDeadline;
    services.dispatch.mainQueue().asyncAfter(
        kPinReloadFirstCheck, [core = core_, section = edit.section, pid = dock->processIdentifier,
                               replacement = edit.replacement, deadline, completion = std::move(completion)] {
          confirmDockReload(core, section, pid, replacement, deadline, completion);
        });
    // The flag stays set on this return; confirmDockReload clears it when it reaches an outcome.
    return;
  }

  // No reload is coming: take the change back, unless someone has changed the array again since.
  if (std::optional<PlistValue::Dictionary> now = core.snapshot();
      now && sectionHolds(*now, edit.section, edit.replacement))
    core.write(edit.section, edit.original);
  // Cleared before the completion runs, so the completion may start the next edit at once.
  core.busy = false;
  completion(editorError(kNotReloaded));
}

// One check of the reload, repeated until it succeeds or the deadline passes. The old process
// still listed, no Dock listed at all and an unreadable snapshot all mean "not yet".
void DockPinEditor::confirmDockReload(std::shared_ptr<Core> core, DockPinSection section, int oldProcess,
                                      PlistValue::Array replacement, double deadline, Completion completion) {
  const platform::Services& services = core->services;
  std::optional<platform::RunningApplication> dock =
      findDockApplication(services.workspace, DockProcessRule::firstListed);
  std::optional<PlistValue::Dictionary> snapshot = core->snapshot();
  // Only a new Dock process together with the written array counts as the reload.
  if (dock && dock->processIdentifier != oldProcess && snapshot &&
      sectionHolds(*snapshot, section, replacement)) {
    core->busy = false;
    return completion(std::nullopt);
  }
  // Tested after the success condition, so a reload first seen at or past the deadline is still
  // reported as a success.
  if (services.dispatch.now() >= deadline) {
    // The change is saved; only its reload is in doubt, so nothing is put back.
    core->busy = false;
    return completion(editorError(kReloadUnconfirmed));
  }
  // The array and completion are moved from one check to the next, not copied each time, which is
  // why the lambda is mutable. Deadline and old process pass through unchanged, so repeated checks
  // do not extend the wait.
  services.dispatch.mainQueue().asyncAfter(
      kPinReloadCheckInterval, [core, section, oldProcess, replacement = std::move(replacement), deadline,
                                completion = std::move(completion)]() mutable {
        confirmDockReload(std::move(core), section, oldProcess, std::move(replacement), deadline,
                          std::move(completion));
      });
}

}  // namespace velmora
