/*
 * Keeps a per-thread stack of group durations, with the innermost group on top.
 */
#include "kit/Animation.h"

namespace velmora::kit {

namespace {

thread_local std::vector<double> groupDurations;

}  // namespace

void AnimationContext::runAnimationGroup(double duration, const std::function<void()>& changes) {
  groupDurations.push_back(duration);
  // Popping in a destructor keeps the stack balanced even when changes throws.
  struct Pop {
    ~Pop() { groupDurations.pop_back(); }
  } pop;
  if (changes) changes();
}

std::optional<double> AnimationContext::currentDuration() {
  if (groupDurations.empty()) return std::nullopt;
  return groupDurations.back();
}

}  // namespace velmora::kit
