#pragma once

// Grand Central Dispatch and the main run loop, as the program uses them: the main queue, labelled
// serial queues, delayed work, run-loop timers with modes, the main-thread test and the two clocks.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace velmora::platform {

// Quality of service of a queue.
enum class QueuePriority { userInteractive, userInitiated, utility, background };

// Run-loop modes. A timer is scheduled for one mode; the run loop is always running in one concrete
// mode (defaultMode, eventTracking while a menu or drag is tracked, modalPanel while an alert runs).
// `common` is the set of all three: a timer scheduled for it fires in every mode, while a timer
// scheduled for defaultMode waits until the run loop is back in the default mode.
enum class RunLoopMode { defaultMode, eventTracking, modalPanel, common };

// True when a timer scheduled for `timerMode` fires while the run loop runs in `current`.
constexpr bool timerFiresInMode(RunLoopMode timerMode, RunLoopMode current) {
  return timerMode == RunLoopMode::common || timerMode == current;
}

// A dispatch queue. Work submitted to a serial queue runs one block at a time, in submission order
// (delayed work joins the queue when it becomes due). Blocks never run inline in async.
class Queue {
 public:
  virtual ~Queue() = default;
  virtual void async(std::function<void()> work) = 0;
  // Runs `work` once `seconds` of the monotonic clock have passed (a negative delay counts as none).
  virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
  virtual const std::string& label() const = 0;
};

// A timer on the main run loop. The run loop keeps the timer (and its block) until it is invalidated
// or, for a one-shot timer, has fired; dropping the last handle does not stop it.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
  // How late the timer may fire to save energy; never makes it fire early.
  virtual void setTolerance(double seconds) = 0;
  virtual double tolerance() const = 0;
};

class Dispatch {
 public:
  virtual ~Dispatch() = default;

  virtual Queue& mainQueue() = 0;
  virtual std::shared_ptr<Queue> makeSerialQueue(std::string label, QueuePriority priority) = 0;
  // The shared queue of a quality of service (concurrent on a Mac; work on it must not rely on order).
  virtual Queue& globalQueue(QueuePriority priority) = 0;

  // Schedules a timer on the main run loop for `mode`; the block runs on the main thread. A repeating
  // timer's first tick comes one interval after scheduling; a tick missed (for instance while the run
  // loop was in another mode) fires once when possible, and the next one stays on the interval's grid.
  virtual std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                                               std::function<void()> block) = 0;

  // The concrete mode the main run loop is running in. The toolkit sets it while it tracks a menu or a
  // drag (eventTracking) or runs an alert (modalPanel), and puts back the previous mode afterwards.
  // `common` is not a mode the run loop can run in and is refused (std::invalid_argument).
  virtual RunLoopMode currentRunLoopMode() const = 0;
  virtual void setCurrentRunLoopMode(RunLoopMode mode) = 0;

  virtual bool isMainThread() const = 0;
  // Seconds of system uptime: monotonic, for deadlines and intervals.
  virtual double now() const = 0;
  // Seconds since 1970 (the wall clock).
  virtual double wallNow() const = 0;
  // Blocks the calling thread; only background queues may do this.
  virtual void sleepFor(double seconds) = 0;
};

// Main-thread-only code entered from another thread is a programming error, not a failure to report.
inline void requireMainThread(Dispatch& dispatch) {
  if (!dispatch.isMainThread()) std::abort();
}

}  // namespace velmora::platform
