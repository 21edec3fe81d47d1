/*
 * Runs queued blocks and timer ticks one at a time on the thread that drives the clock. Submitted
 * blocks and new timers draw numbers from one shared sequence, which settles ties between equal
 * due times. The driving calls hold a DrivingScope and go through runNext, which asks findNext for
 * the earliest item, moves the clock and runs the item. The mutex guards the clock, the schedules
 * and the flags, but is released while a block runs, so that the block can submit more work or
 * read the time.
 */
#include "sim/VirtualDispatch.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::sim {

namespace {

// Fixed, because findNext and runNext compare against it; the global queues and then the serial
// ones are numbered from 2 up.
constexpr std::uint64_t kMainQueueId = 1;

// Runs `fn` when the scope ends, also when a block throws.
template <class F>
class AtExit {
 public:
  explicit AtExit(F fn) : fn_(std::move(fn)) {}
  ~AtExit() { fn_(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  F fn_;
};

}  // namespace

// Stores no work of its own: it forwards each block to the dispatch under its id. It holds a plain
// reference, so no work may be submitted through a queue that outlives its dispatch.
class VirtualDispatch::VirtualQueue final : public platform::Queue {
 public:
  VirtualQueue(VirtualDispatch& owner, std::uint64_t id, std::string label)
      : owner_(owner), id_(id), label_(std::move(label)) {}

  void async(std::function<void()> work) override { owner_.submit(id_, 0, std::move(work)); }
  void asyncAfter(double seconds, std::function<void()> work) override {
    owner_.submit(id_, seconds, std::move(work));
  }
  const std::string& label() const override { return label_; }
  std::uint64_t id() const { return id_; }
  const VirtualDispatch& owner() const { return owner_; }

 private:
  VirtualDispatch& owner_;
  const std::uint64_t id_;
  const std::string label_;
};

// The constructing thread becomes the one isMainThread accepts. With the default arguments the
// wall offset is 1,699,999,000 seconds, so after advance(5) now gives 1005 and wallNow gives
// 1,700,000,005.
VirtualDispatch::VirtualDispatch(double startUptime, double startWall)
    : testThread_(std::this_thread::get_id()),
      wallOffset_(toNanos(startWall) - toNanos(startUptime)),
      now_(toNanos(startUptime)),
      nextQueueId_(kMainQueueId + 1) {
  main_ = std::make_unique<VirtualQueue>(*this, kMainQueueId, kMainQueueLabel);
  // globalQueue uses the priority's enum value as an index into this vector, so kAllPriorities
  // must list the priorities in the order of their values, starting at 0.
  for (auto priority : kAllPriorities) {
    globals_.push_back(std::make_unique<VirtualQueue>(*this, nextQueueId_++, globalQueueLabel(priority)));
  }
}

VirtualDispatch::~VirtualDispatch() {
  std::vector<PendingWork> work;
  TimerList::Released blocks;
  {
    std::lock_guard lock(mutex_);
    work = work_.takeAll();
    blocks = timers_.takeAll();
  }
  // Blocks are destroyed here, outside the lock, in case their captures call back into dispatch.
}

platform::Queue& VirtualDispatch::mainQueue() {
  return *main_;
}

std::shared_ptr<platform::Queue> VirtualDispatch::makeSerialQueue(std::string label,
                                                                  platform::QueuePriority) {
  std::lock_guard lock(mutex_);
  return std::make_shared<VirtualQueue>(*this, nextQueueId_++, std::move(label));
}

platform::Queue& VirtualDispatch::globalQueue(platform::QueuePriority priority) {
  return *globals_[static_cast<std::size_t>(priority)];
}

std::shared_ptr<platform::Timer> VirtualDispatch::scheduleTimer(double interval, bool repeats,
                                                                platform::RunLoopMode mode,
                                                                std::function<void()> block) {
  std::lock_guard lock(mutex_);
  return timers_.add(interval, repeats, mode, std::move(block), now_, nextSequence_++);
}

platform::RunLoopMode VirtualDispatch::currentRunLoopMode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void VirtualDispatch::setCurrentRunLoopMode(platform::RunLoopMode mode) {
  requireConcreteMode(mode);
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

bool VirtualDispatch::isMainThread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == testThread_ && !inBackgroundBlock_;
}

double VirtualDispatch::now() const {
  std::lock_guard lock(mutex_);
  return toSeconds(now_);
}

double VirtualDispatch::wallNow() const {
  std::lock_guard lock(mutex_);
  return toSeconds(now_ + wallOffset_);
}

void VirtualDispatch::sleepFor(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += toNanos(seconds);
}

// A plain async has delay 0 and is due at the current time. Submitted by a block running at 1002,
// it gets due time 1002 and a higher sequence number, so it runs after the blocks already waiting
// for 1002.
void VirtualDispatch::submit(std::uint64_t queueId, double delay, std::function<void()> block) {
  std::lock_guard lock(mutex_);
  work_.push(now_ + toNanos(delay), nextSequence_++, PendingWork{queueId, std::move(block)});
}

// Without a queue id the search covers all queues. Timers count as main-queue work, so they are
// left out when another queue is asked for. The limit is inclusive. What the timer list lets go of
// is handed over in `released`, for the caller to destroy after unlocking.
std::optional<VirtualDispatch::Next> VirtualDispatch::findNext(Nanos limit,
                                                               std::optional<std::uint64_t> queueId,
                                                               TimerList::Released& released) const {
  std::optional<Next> next;
  auto key = queueId ? work_.earliestOf(*queueId) : work_.earliest();
  if (key && key->first <= limit) next = Next{*key, nullptr};
  if (!queueId || *queueId == kMainQueueId) {
    auto timer = timers_.earliest(mode_, released);
    if (timer && timer->fireDate() <= limit &&
        (!next || runsBefore(timer->fireDate(), timer->sequence(), next->key.first, next->key.second))) {
      next = Next{{timer->fireDate(), timer->sequence()}, timer};
    }
  }
  return next;
}

bool VirtualDispatch::runNext(std::optional<Nanos> limit, std::optional<std::uint64_t> queueId) {
  TimerList::Released released;  // destroyed last, after the lock is given back
  std::shared_ptr<SimTimer> timer;
  std::shared_ptr<const std::function<void()>> tick;
  PendingWork work;
  {
    std::lock_guard lock(mutex_);
    // Without a limit the current time is read afresh on each call, so work that became due
    // because the previous block slept is found too.
    auto next = findNext(limit.value_or(now_), queueId, released);
    if (!next) return false;
    // The clock never goes back: if a block slept until 1010, an item due at 1005 runs with the
    // clock at 1010.
    now_ = std::max(now_, next->key.first);
    if (next->timer) {
      timer = next->timer;
      // The shared pointer keeps the callable alive for the whole tick, even if the tick drops
      // other references to it.
      tick = timers_.startTick(timer);
    } else {
      work = work_.take(next->key);
      inBackgroundBlock_ = work.queueId != kMainQueueId;
    }
  }
  // Runs before the locals above are destroyed, so captures are released with the lock free and
  // the background flag cleared. The number given to finishTick is drawn after the tick and is
  // therefore higher than those of the blocks the tick submitted.
  AtExit finish([&] {
    std::lock_guard lock(mutex_);
    inBackgroundBlock_ = false;
    if (timer) timers_.finishTick(timer, now_, nextSequence_++, released);
  });
  if (tick) {
    (*tick)();
  } else if (work.block) {
    work.block();
  }
  // An empty block is taken off the schedule without a call, yet still counts as one that ran.
  return true;
}

// Marks the clock as being driven; driving it again from inside a block is a mistake in the test.
class VirtualDispatch::DrivingScope {
 public:
  explicit DrivingScope(VirtualDispatch& dispatch) : dispatch_(dispatch) {
    std::lock_guard lock(dispatch_.mutex_);
    // When the constructor throws, this object's destructor does not run, so the flag of the outer
    // scope stays set.
    if (dispatch_.driving_) throw std::logic_error("the virtual clock cannot be driven from inside a block");
    dispatch_.driving_ = true;
  }
  ~DrivingScope() {
    std::lock_guard lock(dispatch_.mutex_);
    dispatch_.driving_ = false;
  }
  DrivingScope(const DrivingScope&) = delete;
  DrivingScope& operator=(const DrivingScope&) = delete;

 private:
  VirtualDispatch& dispatch_;
};

// The target is fixed before anything runs, but work submitted on the way is included. From 1000,
// advance(10) runs a block at 1003, and if that one calls asyncAfter(5), the new block runs at
// 1008 in the same call.
void VirtualDispatch::advance(double seconds) {
  DrivingScope driving(*this);
  Nanos target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + toNanos(seconds);
  }
  while (runNext(target, std::nullopt)) {
  }
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, target);
}

// Stops only when nothing is due, so a block that keeps submitting itself without a delay keeps
// this loop going.
std::size_t VirtualDispatch::drain(std::optional<std::uint64_t> queueId) {
  DrivingScope driving(*this);
  std::size_t count = 0;
  while (runNext(std::nullopt, queueId)) ++count;
  return count;
}

std::size_t VirtualDispatch::runUntilIdle() {
  return drain(std::nullopt);
}

std::size_t VirtualDispatch::runUntilIdle(const platform::Queue& queue) {
  return drain(idOf(queue));
}

bool VirtualDispatch::runOne() {
  DrivingScope driving(*this);
  return runNext(std::nullopt, std::nullopt);
}

bool VirtualDispatch::runOne(const platform::Queue& queue) {
  const auto id = idOf(queue);
  DrivingScope driving(*this);
  return runNext(std::nullopt, id);
}

std::optional<double> VirtualDispatch::nextDueTime() const {
  // Declared before the lock so that it is destroyed after the unlock.
  TimerList::Released released;
  std::lock_guard lock(mutex_);
  std::optional<Nanos> due;
  if (auto key = work_.earliest()) due = key->first;
  if (auto timer = timers_.earliest(mode_, released)) {
    due = due ? std::min(*due, timer->fireDate()) : timer->fireDate();
  }
  if (!due) return std::nullopt;
  return toSeconds(*due);
}

std::size_t VirtualDispatch::repeatingTimerCount(double interval) const {
  std::lock_guard lock(mutex_);
  return timers_.repeatingCount(toNanos(interval));
}

std::size_t VirtualDispatch::pendingCount(const platform::Queue& queue) const {
  const auto id = idOf(queue);
  std::lock_guard lock(mutex_);
  return work_.countOf(id);
}

// Ids are unique only within one dispatch, and each main queue has id 1, so the owner is compared
// as well as the type.
std::uint64_t VirtualDispatch::idOf(const platform::Queue& queue) const {
  auto* ours = dynamic_cast<const VirtualQueue*>(&queue);
  if (!ours || &ours->owner() != this) throw std::invalid_argument("not a queue of this dispatch");
  return ours->id();
}

}  // namespace velmora::sim
