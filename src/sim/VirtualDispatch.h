#pragma once

// Dispatch on a virtual clock for tests. Nothing runs by itself: the test drives the clock, and every
// queue (main, serial, global) is an executor drained on the test's own thread, one block at a time, in
// the order of due time, then submission. Time moves only through advance and sleepFor, so deadlines,
// timeouts and polls are crossed instantly and exactly.
//
// The main-thread test is true on the test thread outside any block and inside main-queue blocks and
// timer ticks; it is false inside a block of any other queue, and on every other thread.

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

class VirtualDispatch final : public platform::Dispatch {
 public:
  // The clocks start at an uptime of `startUptime` seconds and a wall time of `startWall` seconds since
  // 1970 (a machine that has been up a while, so that "0 = never" in the code under test stays apart).
  explicit VirtualDispatch(double startUptime = 1000.0, double startWall = 1'700'000'000.0);
  ~VirtualDispatch() override;
  VirtualDispatch(const VirtualDispatch&) = delete;
  VirtualDispatch& operator=(const VirtualDispatch&) = delete;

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
  // Moves both clocks forward; runs nothing.
  void sleepFor(double seconds) override;

  // Driving the clock. These run blocks and must not be called from inside one (std::logic_error).
  //
  // Runs every block and timer tick due up to now + seconds, in time order, with the clock set to each
  // one's due time as it runs; then the clock stands at now + seconds (or later, when a block slept).
  void advance(double seconds);
  // Runs everything due by now, including what those blocks submit for now. No time passes, except
  // through sleeps inside the blocks (and what those make due runs too). Returns how many ran.
  std::size_t runUntilIdle();
  // Runs the one block or tick that is next among those due by now; false when there is none.
  bool runOne();
  // The same, restricted to one queue. For the main queue this includes the timer ticks.
  bool runOne(const platform::Queue& queue);
  std::size_t runUntilIdle(const platform::Queue& queue);

  // When the next block or tick that can run in the current mode is due; nullopt when nothing is.
  std::optional<double> nextDueTime() const;
  // How many valid repeating timers fire every `interval` seconds: what runs on the run loop, as a
  // test sees whether a feature scheduled its tick.
  std::size_t repeatingTimerCount(double interval) const;
  // Blocks waiting on `queue` (due or not), not counting timers.
  std::size_t pendingCount(const platform::Queue& queue) const;

 private:
  class VirtualQueue;
  class DrivingScope;
  struct Next {
    WorkSchedule::Key key;
    std::shared_ptr<SimTimer> timer;  // set for a timer tick
  };

  void submit(std::uint64_t queueId, double delay, std::function<void()> block);
  std::optional<Next> findNext(Nanos limit, std::optional<std::uint64_t> queueId,
                               TimerList::Released& released) const;
  bool runNext(std::optional<Nanos> limit, std::optional<std::uint64_t> queueId);
  std::size_t drain(std::optional<std::uint64_t> queueId);
  std::uint64_t idOf(const platform::Queue& queue) const;

  const std::thread::id testThread_;
  const Nanos wallOffset_;  // wall time minus uptime

  mutable std::mutex mutex_;
  Nanos now_;
  std::uint64_t nextSequence_ = 1;
  std::uint64_t nextQueueId_;
  platform::RunLoopMode mode_ = platform::RunLoopMode::defaultMode;
  WorkSchedule work_;
  mutable TimerList timers_;
  bool driving_ = false;
  bool inBackgroundBlock_ = false;

  std::unique_ptr<VirtualQueue> main_;
  std::vector<std::unique_ptr<VirtualQueue>> globals_;
};

}  // namespace velmora::sim
