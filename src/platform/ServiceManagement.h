#pragma once

// SMAppService.mainApp: this application's own login item, which opens it when the user logs in.
// Main thread only.

#include <optional>

#include "base/Error.h"

namespace velmora::platform {

// SMAppService.Status.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class ServiceManagement {
 public:
  virtual ~ServiceManagement() = default;

  // SMAppService.mainApp.status, asked afresh each time.
  virtual LoginItemStatus mainAppStatus() = 0;
  // register() and unregister(): nullopt when done, otherwise the error they throw. A registration the
  // user still has to approve succeeds with the status requiresApproval.
  virtual std::optional<Error> registerMainApp() = 0;
  virtual std::optional<Error> unregisterMainApp() = 0;
  // SMAppService.openSystemSettingsLoginItems(): System Settings opens at its Login Items pane.
  virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace velmora::platform
