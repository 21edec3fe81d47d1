#pragma once

// The repeating main-loop timer every controller runs: the run loop keeps the timer and its block, so
// the block holds its owner weakly and a tick after the owner went does nothing.

#include <functional>
#include <memory>

#include "platform/Dispatch.h"

namespace velmora {

// `tick` is a member function of `Owner` or anything callable with an `Owner&`.
template <typename Owner, typename Tick>
std::shared_ptr<platform::Timer> scheduleRepeatingTimer(platform::Dispatch& dispatch, double interval,
                                                        double tolerance, platform::RunLoopMode mode,
                                                        std::weak_ptr<Owner> owner, Tick tick) {
  auto timer = dispatch.scheduleTimer(interval, true, mode, [owner = std::move(owner), tick] {
    if (auto self = owner.lock()) std::invoke(tick, *self);
  });
  timer->setTolerance(tolerance);
  return timer;
}

}  // namespace velmora
