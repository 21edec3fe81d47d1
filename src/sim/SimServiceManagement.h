#pragma once

#include <mutex>
#include <optional>

#include "base/Error.h"
#include "platform/ServiceManagement.h"
#include "sim/SimWorkspace.h"

namespace velmora::sim {

// The application's login item on the simulated Mac. It starts unregistered; a registration is
// enabled at once unless the test asks that the user approve it first (it then waits in
// requiresApproval until `approve`). Either call can be made to fail. The Login Items pane opens
// through the workspace, where the open is recorded with the other System Settings addresses.
class SimServiceManagement final : public platform::ServiceManagement {
 public:
  // "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"
  static const char* const kLoginItemsPane;

  explicit SimServiceManagement(SimWorkspace& workspace) : workspace_(workspace) {}

  platform::LoginItemStatus mainAppStatus() override;
  std::optional<Error> registerMainApp() override;
  std::optional<Error> unregisterMainApp() override;
  void openSystemSettingsLoginItems() override;

  void setStatus(platform::LoginItemStatus status);
  // From now on a registration waits for the user's approval in System Settings.
  void setRegistrationNeedsApproval(bool needsApproval);
  // The user approves the waiting login item.
  void approve();
  // The next register() or unregister() fails with `error`; nullopt lets them succeed again.
  void setFailure(std::optional<Error> error);
  int registrations() const;

 private:
  SimWorkspace& workspace_;
  mutable std::mutex mutex_;
  platform::LoginItemStatus status_ = platform::LoginItemStatus::notRegistered;
  bool needsApproval_ = false;
  std::optional<Error> failure_;
  int registrations_ = 0;
};

}  // namespace velmora::sim
