/*
 * Appends each posted notification to an in-memory log and delivers it to no one. Posting,
 * listing, counting and clearing lock the same mutex, so code under test may post on one thread
 * while another inspects the log.
 */
#include "sim/SimNotifications.h"

#include <algorithm>

namespace velmora::sim {

void SimNotifications::postDistributedNotification(const std::string& name,
                                                   const std::optional<std::string>& object,
                                                   bool deliverImmediately) {
  std::lock_guard lock(mutex_);
  posted_.push_back({name, object, deliverImmediately});
}

std::vector<SimNotifications::Posted> SimNotifications::posted() const {
  std::lock_guard lock(mutex_);
  // Returned by value, so the caller's list stays as it was while later posts go on.
  return posted_.entries();
}

int SimNotifications::count(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(posted_.begin(), posted_.end(),
                                        [&](const Posted& posted) { return posted.name == name; }));
}

void SimNotifications::clear() {
  std::lock_guard lock(mutex_);
  posted_.clear();
}

}  // namespace velmora::sim
