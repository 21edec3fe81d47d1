#pragma once

// Building blocks shared by the virtual and the real dispatch: time in whole nanoseconds (so that
// virtual ticks of 0.12 s land exactly on their grid), an ordered list of pending blocks, and run-loop
// timers. None of these lock; their owner does.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Dispatch.h"

namespace velmora::sim {

using Nanos = std::int64_t;

// The labels the system gives its own queues.
inline constexpr const char* kMainQueueLabel = "com.apple.main-thread";
const char* globalQueueLabel(platform::QueuePriority priority);
// Every priority, in the order of the enumeration (one global queue each).
inline constexpr platform::QueuePriority kAllPriorities[] = {
    platform::QueuePriority::userInteractive, platform::QueuePriority::userInitiated,
    platform::QueuePriority::utility, platform::QueuePriority::background};
// The run loop runs in one concrete mode; `common` is refused with std::invalid_argument.
void requireConcreteMode(platform::RunLoopMode mode);

// Seconds to nanoseconds, rounded; NaN and negative values give 0, huge ones stop at about 300 years
// so that "now + delay" cannot overflow.
Nanos toNanos(double seconds);
double toSeconds(Nanos nanos);

// One block waiting on a queue. `queueId` tells the virtual dispatch which queue it belongs to.
struct PendingWork {
  std::uint64_t queueId = 0;
  std::function<void()> block;
};

// Pending blocks in the order they run: by due time, then first submitted first.
class WorkSchedule {
 public:
  using Key = std::pair<Nanos, std::uint64_t>;  // (due, sequence)

  void push(Nanos due, std::uint64_t sequence, PendingWork work);
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // The earliest entry, optionally only among those of one queue; nullopt when there is none.
  std::optional<Key> earliest() const;
  std::optional<Key> earliestOf(std::uint64_t queueId) const;
  std::size_t countOf(std::uint64_t queueId) const;
  PendingWork take(const Key& key);
  // Empties the schedule; the caller destroys the blocks outside its lock.
  std::vector<PendingWork> takeAll();

 private:
  std::map<Key, PendingWork> entries_;
};

// A run-loop timer. Its fire date and block belong to the owning run loop (guarded by its lock);
// only validity and tolerance are touched from outside.
class SimTimer final : public platform::Timer {
 public:
  SimTimer(Nanos interval, bool repeats, platform::RunLoopMode mode, std::function<void()> block);

  void invalidate() override { valid_ = false; }
  bool isValid() const override { return valid_; }
  void setTolerance(double seconds) override { tolerance_ = seconds > 0 ? seconds : 0; }
  double tolerance() const override { return tolerance_; }

  Nanos interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  platform::RunLoopMode mode() const { return mode_; }
  Nanos fireDate() const { return fireDate_; }
  std::uint64_t sequence() const { return sequence_; }
  void schedule(Nanos fireDate, std::uint64_t sequence) {
    fireDate_ = fireDate;
    sequence_ = sequence;
  }
  // Set while its block runs, so that a run loop nested in the block does not fire it again.
  bool isFiring() const { return firing_; }
  void setFiring(bool firing) { firing_ = firing; }
  // The block, shared so the run loop can call it while an invalidation drops the timer's own copy.
  std::shared_ptr<const std::function<void()>> block() const { return block_; }
  std::shared_ptr<const std::function<void()>> releaseBlock() { return std::move(block_); }

 private:
  const Nanos interval_;
  const bool repeats_;
  const platform::RunLoopMode mode_;
  std::atomic<bool> valid_{true};
  std::atomic<double> tolerance_{0};
  Nanos fireDate_ = 0;
  std::uint64_t sequence_ = 0;
  bool firing_ = false;
  std::shared_ptr<const std::function<void()>> block_;
};

// The timers of one run loop.
class TimerList {
 public:
  using Released = std::vector<std::shared_ptr<const std::function<void()>>>;

  // A timer whose first tick comes one interval after `now` (intervals under 0.1 ms count as 0.1 ms).
  std::shared_ptr<SimTimer> add(double interval, bool repeats, platform::RunLoopMode mode,
                                std::function<void()> block, Nanos now, std::uint64_t sequence);
  // The valid timer, not already firing, that fires first in `current` mode. Invalidated timers are dropped
  // on the way and their blocks handed to `released`, for the caller to destroy outside its lock.
  std::shared_ptr<SimTimer> earliest(platform::RunLoopMode current, Released& released);
  // The latest time a run loop can sleep until without firing any timer of `current` mode later than its
  // tolerance allows (a tolerance counts up to one interval): waking then and firing every timer already
  // due lets timers whose windows overlap share one wake-up, as the system coalesces them.
  std::optional<Nanos> coalescedWake(platform::RunLoopMode current) const;
  // Marks the tick of `timer` as running; its block is returned for the caller to run unlocked.
  std::shared_ptr<const std::function<void()>> startTick(const std::shared_ptr<SimTimer>& timer);
  // After a tick ran at `now`: a repeating valid timer moves to the first grid point after `now`
  // (missed ticks are not replayed); any other is dropped.
  void finishTick(const std::shared_ptr<SimTimer>& timer, Nanos now, std::uint64_t sequence,
                  Released& released);
  Released takeAll();
  // The valid repeating timers that fire every `interval`.
  std::size_t repeatingCount(Nanos interval) const;

 private:
  std::vector<std::shared_ptr<SimTimer>> timers_;
};

// Orders a task and a timer tick that are both runnable: earlier due first, then first scheduled first.
inline bool runsBefore(Nanos dueA, std::uint64_t seqA, Nanos dueB, std::uint64_t seqB) {
  return std::pair(dueA, seqA) < std::pair(dueB, seqB);
}

}  // namespace velmora::sim
