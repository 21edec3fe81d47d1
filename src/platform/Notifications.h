#pragma once

#include <optional>
#include <string>

namespace velmora::platform {

// NSDistributedNotificationCenter.default: notifications to other processes (the Dock).
class Notifications {
 public:
  virtual ~Notifications() = default;

  // postNotificationName(_:object:userInfo:deliverImmediately:) without user information.
  virtual void postDistributedNotification(const std::string& name, const std::optional<std::string>& object,
                                           bool deliverImmediately) = 0;
};

}  // namespace velmora::platform
