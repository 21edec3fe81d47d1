#pragma once

// Full-screen windows of other applications, per display: a cheap pass over the on-screen window
// list on the main thread picks the windows that cover a whole display, and an Accessibility pass on
// a private queue keeps those their application reports as full screen. At most one scan is queued
// or running; one asked for meanwhile is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/Geometry.h"
#include "platform/Services.h"

namespace velmora {

class WorkspaceVisibility {
 public:
  static constexpr const char* kQueueLabel = "Velmora.WorkspaceVisibility";
  // The Accessibility pass's budget and messaging timeouts, in seconds, and how many windows of one
  // application it looks at.
  static constexpr double kBudget = 0.5;
  static constexpr double kApplicationTimeout = 0.035;
  static constexpr double kWindowTimeout = 0.025;
  static constexpr std::size_t kMaximumWindows = 20;
  // A window-list entry this close to a display frame on every measure covers the display.
  static constexpr double kCoverTolerance = 3;

  // A window covering a display, from the window list.
  struct Candidate {
    int32_t pid = 0;
    Rect bounds;
  };
  // The frames of the confirmed full-screen windows, top-left-origin global points.
  using Completion = std::function<void(std::vector<Rect>)>;

  explicit WorkspaceVisibility(platform::Services& services);

  // Main thread. The completion runs exactly once per accepted scan, on the main thread: at once when
  // there is no trust, no screen or no window list, otherwise from the main queue.
  void scanFullScreenWindows(Completion completion);

  bool inFlight() const { return inFlight_; }

 private:
  // Runs on the queue.
  static void verifyFullScreenWindows(platform::Services& services, std::vector<Candidate> candidates,
                                      std::vector<Rect>& confirmed);

  platform::Services& services_;
  const std::shared_ptr<platform::Queue> queue_;
  bool inFlight_ = false;
  // The queue's work finds this gone once the object is.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
