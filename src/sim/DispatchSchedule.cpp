#include "sim/DispatchSchedule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora::sim {

namespace {
constexpr double kLongestDelaySeconds = 1e10;      // about 300 years
constexpr Nanos kShortestTimerInterval = 100'000;  // 0.1 ms, as run-loop timers clamp it

// A valid timer, not already firing, that fires in `current` mode.
bool mayFire(const SimTimer& timer, platform::RunLoopMode current) {
  return timer.isValid() && !timer.isFiring() && platform::timerFiresInMode(timer.mode(), current);
}

}  // namespace

const char* globalQueueLabel(platform::QueuePriority priority) {
  switch (priority) {
    case platform::QueuePriority::userInteractive:
      return "com.apple.root.user-interactive-qos";
    case platform::QueuePriority::userInitiated:
      return "com.apple.root.user-initiated-qos";
    case platform::QueuePriority::utility:
      return "com.apple.root.utility-qos";
    case platform::QueuePriority::background:
      return "com.apple.root.background-qos";
  }
  // Reached only for a value outside the cases above.
  return "com.apple.root.default-qos";
}

void requireConcreteMode(platform::RunLoopMode mode) {
  if (mode == platform::RunLoopMode::common) {
    throw std::invalid_argument("the run loop cannot run in the common modes");
  }
}

Nanos toNanos(double seconds) {
  // Written as a negation because every comparison with NaN is false, so NaN ends here together
  // with zero and negative values.
  if (!(seconds > 0)) return 0;
  return static_cast<Nanos>(std::llround(std::min(seconds, kLongestDelaySeconds) * 1e9));
}

double toSeconds(Nanos nanos) {
  return static_cast<double>(nanos) / 1e9;
}

void WorkSchedule::push(Nanos due, std::uint64_t sequence, PendingWork work) {
  // A key that is already present keeps its first block and the new one is not stored, so entries
  // with the same due time need different sequence numbers.
  entries_.emplace(Key{due, sequence}, std::move(work));
}

std::optional<WorkSchedule::Key> WorkSchedule::earliest() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.begin()->first;
}

std::optional<WorkSchedule::Key> WorkSchedule::earliestOf(std::uint64_t queueId) const {
  // The map is walked in key order, so the first match is also the earliest of that queue. The
  // cost grows with the entries of other queues ahead of it.
  for (const auto& [key, work] : entries_) {
    if (work.queueId == queueId) return key;
  }
  return std::nullopt;
}

std::size_t WorkSchedule::countOf(std::uint64_t queueId) const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.second.queueId == queueId; }));
}

PendingWork WorkSchedule::take(const Key& key) {
  // The key must be present, as one just returned by earliest is: an absent key gives an empty
  // node, which has no mapped value to move from.
  auto node = entries_.extract(key);
  return std::move(node.mapped());
}

std::vector<PendingWork> WorkSchedule::takeAll() {
  std::vector<PendingWork> all;
  all.reserve(entries_.size());
  for (auto& [key, work] : entries_) all.push_back(std::move(work));
  entries_.clear();
  return all;
}

SimTimer::SimTimer(Nanos interval, bool repeats, platform::RunLoopMode mode, std::function<void()> block)
    : interval_(interval),
      repeats_(repeats),
      mode_(mode),
      block_(std::make_shared<const std::function<void()>>(std::move(block))) {}

std::shared_ptr<SimTimer> TimerList::add(double interval, bool repeats, platform::RunLoopMode mode,
                                         std::function<void()> block, Nanos now, std::uint64_t sequence) {
  // The lower bound also keeps the interval above zero, which finishTick relies on when it divides
  // by it. An interval of 0 becomes 100,000 ns.
  const Nanos step = std::max(toNanos(interval), kShortestTimerInterval);
  auto timer = std::make_shared<SimTimer>(step, repeats, mode, std::move(block));
  timer->schedule(now + step, sequence);
  timers_.push_back(timer);
  return timer;
}

std::shared_ptr<SimTimer> TimerList::earliest(platform::RunLoopMode current, Released& released) {
  std::shared_ptr<SimTimer> first;
  for (auto it = timers_.begin(); it != timers_.end();) {
    const auto& timer = *it;
    if (!timer->isValid()) {
      // The block is taken out before the erase, which may destroy the timer. If its tick is still
      // running, the pointer from startTick keeps the block alive.
      released.push_back(timer->releaseBlock());
      it = timers_.erase(it);
      continue;
    }
    if (mayFire(*timer, current) &&
        (!first || runsBefore(timer->fireDate(), timer->sequence(), first->fireDate(), first->sequence()))) {
      first = timer;
    }
    ++it;
  }
  return first;
}

std::optional<Nanos> TimerList::coalescedWake(platform::RunLoopMode current) const {
  std::optional<Nanos> wake;
  for (const auto& timer : timers_) {
    if (!mayFire(*timer, current)) continue;
    // Each timer may wait until its due time plus its tolerance, and the smallest such limit wins.
    // With one timer due at 100 with tolerance 30 and another due at 120 with none, the limits are
    // 130 and 120, so a wake at 120 serves both.
    const Nanos latest = timer->fireDate() + std::min(toNanos(timer->tolerance()), timer->interval());
    if (!wake || latest < *wake) wake = latest;
  }
  return wake;
}

std::size_t TimerList::repeatingCount(Nanos interval) const {
  return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [&](const auto& timer) {
    return timer->isValid() && timer->repeats() && timer->interval() == interval;
  }));
}

std::shared_ptr<const std::function<void()>> TimerList::startTick(const std::shared_ptr<SimTimer>& timer) {
  timer->setFiring(true);
  return timer->block();
}

void TimerList::finishTick(const std::shared_ptr<SimTimer>& timer, Nanos now, std::uint64_t sequence,
                           Released& released) {
  timer->setFiring(false);
  if (timer->repeats() && timer->isValid()) {
    // Counts from the old fire date, so late ticks do not shift the grid. With a fire date of 100,
    // an interval of 50 and `now` at 230, two ticks were missed and the next is at 250; at exactly
    // 200 it is also 250.
    const Nanos missed = now >= timer->fireDate() ? (now - timer->fireDate()) / timer->interval() : 0;
    timer->schedule(timer->fireDate() + (missed + 1) * timer->interval(), sequence);
    return;
  }
  timer->invalidate();
  auto it = std::find(timers_.begin(), timers_.end(), timer);
  // The timer may be gone already: if the block invalidated it and then ran a nested loop,
  // earliest has dropped it and handed over its block.
  if (it != timers_.end()) {
    released.push_back(timer->releaseBlock());
    timers_.erase(it);
  }
}

TimerList::Released TimerList::takeAll() {
  Released released;
  for (auto& timer : timers_) {
    // Others may still hold the timer, and this is how they learn that it will not fire again.
    timer->invalidate();
    released.push_back(timer->releaseBlock());
  }
  timers_.clear();
  return released;
}

}  // namespace velmora::sim
