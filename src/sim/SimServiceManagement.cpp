/*
 * Plays the login item service in memory: one mutex guards a status that the program changes by
 * registering and unregistering, and that a test steers through the setters.
 */
#include "sim/SimServiceManagement.h"

#include "base/Url.h"

namespace velmora::sim {

using platform::LoginItemStatus;

const char* const SimServiceManagement::kLoginItemsPane =
    "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

LoginItemStatus SimServiceManagement::mainAppStatus() {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<Error> SimServiceManagement::registerMainApp() {
  std::lock_guard lock(mutex_);
  // A set failure returns before anything changes, so a failed attempt neither counts nor moves
  // the status; it repeats until setFailure replaces it.
  if (failure_) return failure_;
  ++registrations_;
  status_ = needsApproval_ ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return std::nullopt;
}

std::optional<Error> SimServiceManagement::unregisterMainApp() {
  std::lock_guard lock(mutex_);
  if (failure_) return failure_;
  status_ = LoginItemStatus::notRegistered;
  return std::nullopt;
}

void SimServiceManagement::openSystemSettingsLoginItems() {
  // No lock is taken, as nothing the mutex guards is read here.
  if (auto pane = Url::parse(kLoginItemsPane)) workspace_.open(*pane);
}

void SimServiceManagement::setStatus(LoginItemStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void SimServiceManagement::setRegistrationNeedsApproval(bool needsApproval) {
  std::lock_guard lock(mutex_);
  needsApproval_ = needsApproval;
}

void SimServiceManagement::approve() {
  std::lock_guard lock(mutex_);
  // Only a waiting item becomes enabled; one in notRegistered stays there.
  if (status_ == LoginItemStatus::requiresApproval) status_ = LoginItemStatus::enabled;
}

void SimServiceManagement::setFailure(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

int SimServiceManagement::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

}  // namespace velmora::sim
