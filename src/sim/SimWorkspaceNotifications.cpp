/*
 * Keeps observers by token and a log of posts behind one mutex, and translates process-table
 * changes into named notifications. A post is logged at once, and its delivery is queued. Delivery
 * collects the matching tokens first and looks each one up again just before its call. Blocks run
 * with the mutex released, so they may add or remove observers or post again without a deadlock.
 */
#include "sim/SimWorkspaceNotifications.h"

namespace velmora::sim {

SimWorkspaceNotificationCenter::SimWorkspaceNotificationCenter(platform::Dispatch& dispatch)
    : dispatch_(dispatch) {}

platform::Workspace::ObserverToken SimWorkspaceNotificationCenter::addObserver(
    std::string name, std::function<void(const platform::WorkspaceNotification&)> block) {
  std::lock_guard lock(mutex_);
  auto token = nextToken_++;
  observers_.emplace(token, Observer{std::move(name), std::make_shared<decltype(block)>(std::move(block))});
  return token;
}

void SimWorkspaceNotificationCenter::removeObserver(platform::Workspace::ObserverToken token) {
  std::lock_guard lock(mutex_);
  observers_.erase(token);
}

void SimWorkspaceNotificationCenter::post(platform::WorkspaceNotification notification) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(notification);
  }
  // The queued block holds the centre weakly. For a centre that no shared_ptr owns,
  // weak_from_this() is empty, so its posts would be logged but not delivered.
  dispatch_.mainQueue().async([weak = weak_from_this(), notification = std::move(notification)] {
    if (auto self = weak.lock()) self->deliver(notification);
  });
}

void SimWorkspaceNotificationCenter::deliver(const platform::WorkspaceNotification& notification) {
  // Tokens are collected rather than iterators, because a block may change the map. An observer
  // added during this delivery is not in the list and misses this notification.
  std::vector<platform::Workspace::ObserverToken> tokens;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [token, observer] : observers_) {
      if (observer.name == notification.name) tokens.push_back(token);
    }
  }
  for (auto token : tokens) {
    std::shared_ptr<std::function<void(const platform::WorkspaceNotification&)>> block;
    {
      // An observer removed by an earlier one of this delivery is not called.
      std::lock_guard lock(mutex_);
      auto it = observers_.find(token);
      if (it == observers_.end()) continue;
      // Sharing the function keeps it alive through the call even when the block removes its own
      // observer.
      block = it->second.block;
    }
    (*block)(notification);
  }
}

std::vector<platform::WorkspaceNotification> SimWorkspaceNotificationCenter::posted() const {
  std::lock_guard lock(mutex_);
  return posted_.entries();
}

std::size_t SimWorkspaceNotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

void followProcessChanges(ProcessTable& processes,
                          const std::shared_ptr<SimWorkspaceNotificationCenter>& center) {
  // This observer is not taken off the table when the centre goes; from then on the failed lock
  // makes it do nothing.
  processes.addObserver([weak = std::weak_ptr(center)](const ProcessTable::Change& change) {
    auto self = weak.lock();
    if (!self) return;
    namespace names = platform::WorkspaceNotificationName;
    const char* name = names::didLaunchApplication;
    switch (change.kind) {
      case ProcessTable::Change::Kind::launched:
        name = names::didLaunchApplication;
        break;
      case ProcessTable::Change::Kind::terminated:
        name = names::didTerminateApplication;
        break;
      case ProcessTable::Change::Kind::activated:
        name = names::didActivateApplication;
        break;
      case ProcessTable::Change::Kind::hidden:
        name = names::didHideApplication;
        break;
      case ProcessTable::Change::Kind::unhidden:
        name = names::didUnhideApplication;
        break;
    }
    self->post({name, change.application});
  });
}

}  // namespace velmora::sim
