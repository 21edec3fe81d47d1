/*
 * Holds the list of displays, converts between the two global coordinate systems and announces
 * changes of the list. The displays and the observers have separate mutexes, and setDisplays
 * stores the new list before it queues the notification, so an observer that reads the screens
 * sees that list or a later one.
 */
#include "sim/SimScreens.h"

namespace velmora::sim {

SimScreens::SimScreens(platform::Dispatch& dispatch, std::vector<SimDisplay> displays)
    : dispatch_(dispatch), displays_(std::move(displays)) {}

std::vector<SimDisplay> SimScreens::displaysOfScene(const std::vector<SceneDisplay>& displays) {
  std::vector<SimDisplay> result;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    result.push_back({displays[i], static_cast<std::uint32_t>(i + 1)});
  }
  return result;
}

std::vector<platform::Screen> SimScreens::screens() {
  std::lock_guard lock(mutex_);
  std::vector<platform::Screen> screens;
  screens.reserve(displays_.size());
  for (const auto& display : displays_) {
    screens.push_back(
        {display.frame, display.visibleFrame, display.name, display.screenNumber, display.scale});
  }
  return screens;
}

std::optional<std::string> SimScreens::displayUUIDString(std::uint32_t displayID) {
  std::lock_guard lock(mutex_);
  for (const auto& display : displays_) {
    // A display without a screen number matches no ID, since an empty optional never equals a
    // value.
    if (display.screenNumber == displayID) return display.uuid;
  }
  return std::nullopt;
}

platform::Screens::ObserverToken SimScreens::addScreenParametersObserver(std::function<void()> block) {
  std::lock_guard lock(observers_->mutex);
  const ObserverToken token = observers_->nextToken++;
  // Held by shared_ptr so that a block already being called outlives its removal from the map.
  observers_->blocks.emplace(token, std::make_shared<std::function<void()>>(std::move(block)));
  return token;
}

void SimScreens::removeObserver(ObserverToken token) {
  std::lock_guard lock(observers_->mutex);
  observers_->blocks.erase(token);
}

void SimScreens::setDisplays(std::vector<SimDisplay> displays) {
  {
    std::lock_guard lock(mutex_);
    displays_ = std::move(displays);
  }
  std::vector<ObserverToken> tokens;
  {
    std::lock_guard lock(observers_->mutex);
    // Only observers present now are noted; one added before the queued block runs is not told of
    // this change.
    for (const auto& entry : observers_->blocks) tokens.push_back(entry.first);
  }
  // As on the platform, the notification comes later on the main thread; an observer removed by
  // then is not called.
  dispatch_.mainQueue().async([weak = std::weak_ptr(observers_), tokens] {
    for (ObserverToken token : tokens) {
      // Locked again for each token, because a block may destroy the screens, after which the
      // remaining observers are skipped.
      auto observers = weak.lock();
      if (!observers) return;
      std::shared_ptr<std::function<void()>> block;
      {
        std::lock_guard lock(observers->mutex);
        auto it = observers->blocks.find(token);
        if (it == observers->blocks.end()) continue;
        // Copied out so that the mutex is free during the call, and the block may itself add or
        // remove observers.
        block = it->second;
      }
      if (*block) (*block)();
    }
  });
}

std::vector<SimDisplay> SimScreens::displays() const {
  std::lock_guard lock(mutex_);
  return displays_;
}

Rect SimScreens::primaryFrame() const {
  std::lock_guard lock(mutex_);
  return displays_.empty() ? Rect() : displays_.front().frame;
}

Rect SimScreens::topLeftFromBottomLeft(const Rect& rect) const {
  const Rect r = rect.standardized();
  // Flipping about the first display's top edge: with maxY 900, a rectangle from y 0 to 80 moves
  // to 820. The same formula undoes it, 900 - 900 = 0, so both directions share it.
  return Rect(r.minX(), primaryFrame().maxY() - r.maxY(), r.width(), r.height());
}

Rect SimScreens::bottomLeftFromTopLeft(const Rect& rect) const {
  const Rect r = rect.standardized();
  return Rect(r.minX(), primaryFrame().maxY() - r.maxY(), r.width(), r.height());
}

}  // namespace velmora::sim
