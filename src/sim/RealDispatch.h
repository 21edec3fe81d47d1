#pragma once

// Dispatch on real time for the program. The main queue and the timers belong to a run loop on the
// thread that created this object; `run` (or `runFor`) services it there until `stop`. The serial queues
// and the global ones (each serial here) share a pool of threads, started as the work needs them. Every
// operation is safe from any thread. An idle run loop or thread waits on a condition variable until its
// next deadline; nothing polls. Timers honour their tolerance: the run loop sleeps until the last
// moment that fires none of them later than its tolerance allows, and then fires every timer that is due.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dispatch.h"
#include "sim/DispatchSchedule.h"

namespace velmora::sim {

class RealDispatch final : public platform::Dispatch {
 public:
  RealDispatch();
  // Ends every queue (blocks already due still run; delayed ones are dropped) and waits for the
  // workers; blocks submitted afterwards are ignored.
  ~RealDispatch() override;
  RealDispatch(const RealDispatch&) = delete;
  // What the destructor does, ahead of it: the owner calls this before it tears down what the
  // queues' blocks use, so that no worker is still reading the simulated Mac while it goes away.
  // Calling it again does nothing.
  void shutDown();
  RealDispatch& operator=(const RealDispatch&) = delete;

  platform::Queue& mainQueue() override;
  std::shared_ptr<platform::Queue> makeSerialQueue(std::string label,
                                                   platform::QueuePriority priority) override;
  platform::Queue& globalQueue(platform::QueuePriority priority) override;
  std::shared_ptr<platform::Timer> scheduleTimer(double interval, bool repeats, platform::RunLoopMode mode,
                                                 std::function<void()> block) override;
  platform::RunLoopMode currentRunLoopMode() const override;
  void setCurrentRunLoopMode(platform::RunLoopMode mode) override;
  bool isMainThread() const override;
  double now() const override;
  double wallNow() const override;
  // Waits, but returns early when this object is being destroyed.
  void sleepFor(double seconds) override;

  // Runs the main run loop until `stop` (std::logic_error off the main thread).
  void run();
  // Runs it for at most `seconds`; true when `stop` ended it first.
  bool runFor(double seconds);
  // Makes the running (or the next) `run` return after the block in progress. Any thread.
  void stop();

 private:
  class MainQueue;
  class Worker;
  struct WorkerState;
  struct Workers;

  std::shared_ptr<platform::Queue> makeWorker(std::string label);

  bool runUntil(std::optional<Nanos> deadline);
  void submitMain(double delay, std::function<void()> block);

  const std::thread::id mainThread_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t nextSequence_ = 1;
  platform::RunLoopMode mode_ = platform::RunLoopMode::defaultMode;
  WorkSchedule mainWork_;
  TimerList timers_;
  bool stopRequested_ = false;
  bool closed_ = false;

  std::shared_ptr<Workers> workers_;
  std::unique_ptr<MainQueue> main_;
  std::vector<std::shared_ptr<platform::Queue>> globals_;
};

}  // namespace velmora::sim
