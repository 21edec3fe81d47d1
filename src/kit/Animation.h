#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::kit {

// CAKeyframeAnimation of a numeric key path ("transform.translation.y", ...): the values it passes
// through, evenly spaced over the duration. It changes only what is shown, never the layer's model.
struct KeyframeAnimation {
  std::string keyPath;
  std::vector<double> values;
  double duration = 0;

  friend bool operator==(const KeyframeAnimation&, const KeyframeAnimation&) = default;
};

// NSAnimationContext: changes made inside a group are animated together over its duration. Model
// values change at once, which is what the program and its tests read; the group's duration is what
// the changes are shown with.
class AnimationContext {
 public:
  // Runs `changes` at once inside a group of `duration` seconds. Groups nest.
  static void runAnimationGroup(double duration, const std::function<void()>& changes);
  // The duration of the innermost group being run on this thread, if any.
  static std::optional<double> currentDuration();
};

}  // namespace velmora::kit
