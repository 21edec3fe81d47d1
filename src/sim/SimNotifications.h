#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notifications.h"
#include "sim/BoundedLog.h"

namespace velmora::sim {

// The distributed notification centre of the simulated Mac: it records what was posted, in order.
class SimNotifications final : public platform::Notifications {
 public:
  struct Posted {
    std::string name;
    std::optional<std::string> object;
    bool deliverImmediately = false;
    friend bool operator==(const Posted&, const Posted&) = default;
  };

  void postDistributedNotification(const std::string& name, const std::optional<std::string>& object,
                                   bool deliverImmediately) override;

  std::vector<Posted> posted() const;
  // How many notifications of that name were posted.
  int count(std::string_view name) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  BoundedLog<Posted> posted_;
};

}  // namespace velmora::sim
