#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "sim/BoundedLog.h"
#include "sim/ProcessTable.h"

namespace velmora::sim {

// The notification centre of the simulated workspace. A notification posted from any thread is
// delivered later on the main queue, to the observers of its name registered at that moment, in
// registration order; so on the virtual clock it arrives when the test drains the main queue. Made with
// std::make_shared: deliveries still queued when it is gone are dropped.
class SimWorkspaceNotificationCenter : public std::enable_shared_from_this<SimWorkspaceNotificationCenter> {
 public:
  explicit SimWorkspaceNotificationCenter(platform::Dispatch& dispatch);

  platform::Workspace::ObserverToken addObserver(
      std::string name, std::function<void(const platform::WorkspaceNotification&)> block);
  void removeObserver(platform::Workspace::ObserverToken token);

  void post(platform::WorkspaceNotification notification);

  // Everything posted, in order, delivered or not.
  std::vector<platform::WorkspaceNotification> posted() const;
  std::size_t observerCount() const;

 private:
  struct Observer {
    std::string name;
    std::shared_ptr<std::function<void(const platform::WorkspaceNotification&)>> block;
  };

  void deliver(const platform::WorkspaceNotification& notification);

  platform::Dispatch& dispatch_;
  mutable std::mutex mutex_;
  platform::Workspace::ObserverToken nextToken_ = 1;
  std::map<platform::Workspace::ObserverToken, Observer> observers_;  // tokens rise: registration order
  BoundedLog<platform::WorkspaceNotification> posted_;
};

// Posts to `center` the launch, termination, activation, hide and unhide of every process of the
// table, whoever caused them, for as long as the centre exists.
void followProcessChanges(ProcessTable& processes,
                          const std::shared_ptr<SimWorkspaceNotificationCenter>& center);

}  // namespace velmora::sim
