#include "sim/RealDispatch.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <utility>

namespace velmora::sim {

namespace {

Nanos steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::steady_clock::time_point steadyTime(Nanos nanos) {
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(nanos)));
}

}  // namespace

// The blocks of one serial queue. Guarded by the pool's lock; shared by the queue object and the pool, so
// that the blocks already due still run after the queue object is gone.
struct RealDispatch::WorkerState {
  WorkSchedule work;
  std::uint64_t nextSequence = 1;
  bool closing = false;
  bool running = false;  // a pool thread is running one of its blocks
  bool ready = false;    // in the pool's ready list
  bool pending = false;  // in the pool's list of queues with blocks
};

// The threads that serve every serial queue, as the system's pool does: a queue runs one block at a time,
// in order, on whichever thread is free. A thread is woken only when no other is awake to take the work,
// so that the blocks several timers hand out at once cost one wake-up, not one per queue; a thread that
// sleeps inside a block (sleepFor) hands the other queues to another. Threads are woken after the lock is
// given back, so that the woken one does not at once sleep again on the lock.
struct RealDispatch::Workers {
  // An idle thread's wake-up. Shared, so that a waker that has let go of the lock can still signal a
  // thread that has meanwhile woken by itself and gone.
  struct Sleeper {
    std::condition_variable wake;
    std::optional<Nanos> until;
    bool claimed = false;
  };
  using Wake = std::shared_ptr<Sleeper>;
  static void signal(const Wake& wake) {
    if (wake) wake->wake.notify_one();
  }

  std::mutex mutex;
  std::condition_variable changed;                    // a thread ended, or shutdown began (wakes sleepFor)
  std::vector<std::weak_ptr<WorkerState>> queues;     // every queue, to close them at shutdown
  std::vector<std::shared_ptr<WorkerState>> pending;  // the queues that have blocks
  std::deque<std::shared_ptr<WorkerState>> ready;     // the queues whose next block is due
  std::vector<Wake> sleepers;                         // idle threads, the most recent last
  int threads = 0;
  int awake = 0;  // threads running blocks or looking for them: not idle, not in sleepFor
  bool shuttingDown = false;

  void add(const std::shared_ptr<WorkerState>& state) {
    std::lock_guard lock(mutex);
    std::erase_if(queues, [](const auto& weak) { return weak.expired(); });
    if (shuttingDown) {
      state->closing = true;
      return;
    }
    queues.push_back(state);
  }

  // Queues every block whose time has come; drops the delayed blocks of closed queues (into `dropped`,
  // for the caller to destroy outside the lock) and forgets queues left without blocks.
  void promoteDue(Nanos now, std::vector<PendingWork>& dropped) {
    std::erase_if(pending, [&](const std::shared_ptr<WorkerState>& state) {
      const auto key = state->work.earliest();
      if (key && key->first <= now) {
        if (!state->running && !state->ready) {
          state->ready = true;
          ready.push_back(state);
        }
        return false;
      }
      if (key && state->closing && !state->running && !state->ready) {
        for (auto& work : state->work.takeAll()) dropped.push_back(std::move(work));
      }
      if (!state->work.empty()) return false;
      state->pending = false;
      return true;
    });
  }

  // When the next delayed block comes due. A queue being run is left to the thread running it, which
  // looks again when its block ends: waiting for its next block here would spin while that thread sleeps.
  std::optional<Nanos> earliestDelayed() const {
    std::optional<Nanos> earliest;
    for (const auto& state : pending) {
      if (state->running || state->ready) continue;
      if (auto key = state->work.earliest(); key && (!earliest || key->first < *earliest))
        earliest = key->first;
    }
    return earliest;
  }

  // Makes sure a thread will look at work another thread could take: an awake one will; otherwise the
  // most recent idle one is claimed (so that no second wake-up goes to it) and returned, for the caller
  // to signal once it has let go of the lock; else a new one is started. A queue being run is left to
  // the thread running it.
  [[nodiscard]] Wake serveLocked(std::shared_ptr<Workers> self) {
    if (awake > 0 || shuttingDown || (ready.empty() && !earliestDelayed())) return nullptr;
    ++awake;
    if (!sleepers.empty()) {
      Wake sleeper = std::move(sleepers.back());
      sleepers.pop_back();
      sleeper->claimed = true;
      return sleeper;
    }
    ++threads;
    std::thread(&Workers::serve, std::move(self)).detach();
    return nullptr;
  }

  // A block's time may come before any idle thread means to wake.
  [[nodiscard]] Wake serveDelayedLocked(std::shared_ptr<Workers> self, Nanos due) {
    if (awake > 0 || std::any_of(sleepers.begin(), sleepers.end(),
                                 [&](const Wake& s) { return s->until && *s->until <= due; }))
      return nullptr;
    return serveLocked(std::move(self));
  }

  void submit(const std::shared_ptr<Workers>& self, const std::shared_ptr<WorkerState>& state, Nanos due,
              std::function<void()> block) {
    std::unique_lock lock(mutex);
    if (state->closing) {
      lock.unlock();
      return;  // `block` is destroyed outside the lock
    }
    state->work.push(due, state->nextSequence++, PendingWork{0, std::move(block)});
    if (!state->pending) {
      state->pending = true;
      pending.push_back(state);
    }
    Wake wake;
    if (const Nanos now = steadyNow(); due > now) {
      wake = serveDelayedLocked(self, due);
    } else {
      if (!state->running && !state->ready) {
        state->ready = true;
        ready.push_back(state);
      }
      wake = serveLocked(self);
    }
    lock.unlock();
    signal(wake);
  }

  void close(const std::shared_ptr<Workers>& self, const std::shared_ptr<WorkerState>& state) {
    std::unique_lock lock(mutex);
    state->closing = true;
    // An idle pool drops the closed queue's delayed blocks now rather than at their time.
    const Wake wake = serveLocked(self);
    lock.unlock();
    signal(wake);
  }

  void shutdown() {
    std::vector<PendingWork> dropped;
    std::unique_lock lock(mutex);
    shuttingDown = true;
    for (auto& weak : queues) {
      if (auto state = weak.lock()) state->closing = true;
    }
    for (const Wake& sleeper : sleepers) signal(sleeper);
    changed.notify_all();
    changed.wait(lock, [&] { return threads == 0; });
    for (auto& state : pending) {
      for (auto& work : state->work.takeAll()) dropped.push_back(std::move(work));
    }
    pending.clear();
    ready.clear();
    lock.unlock();
  }

  static void serve(std::shared_ptr<Workers> pool) {
    pthread_setname_np(pthread_self(), "velmora.queues");
    currentPool = pool.get();
    std::vector<PendingWork> dropped;
    const Wake me = std::make_shared<Sleeper>();
    std::unique_lock lock(pool->mutex);
    for (;;) {
      pool->promoteDue(steadyNow(), dropped);
      if (!dropped.empty()) {
        lock.unlock();
        dropped.clear();
        lock.lock();
        continue;
      }
      // Looked at once the queue whose block just ended is promoted again: a block that hands its queue
      // the next step has not left the pool with nothing ready.
      if (unwokenMain && (pool->ready.empty() || steadyNow() - unwokenSince > kLongestMainDeferral)) {
        lock.unlock();
        wakeMain();
        lock.lock();
        continue;
      }
      if (!pool->ready.empty()) {
        auto state = std::move(pool->ready.front());
        pool->ready.pop_front();
        state->ready = false;
        state->running = true;
        auto work = state->work.take(*state->work.earliest());
        lock.unlock();
        work.block();
        work.block = nullptr;
        lock.lock();
        state->running = false;
        continue;
      }
      if (pool->shuttingDown) break;
      me->claimed = false;
      me->until = pool->earliestDelayed();
      pool->sleepers.push_back(me);
      --pool->awake;
      const auto woken = [&] { return me->claimed || pool->shuttingDown; };
      if (me->until) {
        me->wake.wait_until(lock, steadyTime(*me->until), woken);
      } else {
        me->wake.wait(lock, woken);
      }
      if (!me->claimed) {
        std::erase(pool->sleepers, me);
        ++pool->awake;
      }
    }
    --pool->awake;
    --pool->threads;
    lock.unlock();
    pool->changed.notify_all();
  }

  // The pool whose thread this is, if any: its sleeps inside a block let another thread serve.
  static thread_local Workers* currentPool;
  // The main run loop this thread handed blocks to without waking it, and since when: it is woken
  // when the pool has nothing else ready, or when it looks for its next block more than
  // kLongestMainDeferral after the first was handed over, so that the results of blocks run one after
  // another cost one wake-up of the main thread.
  static thread_local std::condition_variable* unwokenMain;
  static thread_local Nanos unwokenSince;
  static constexpr Nanos kLongestMainDeferral = 2'000'000;

  static void wakeMain() {
    if (!unwokenMain) return;
    std::exchange(unwokenMain, nullptr)->notify_all();
  }
};

thread_local RealDispatch::Workers* RealDispatch::Workers::currentPool = nullptr;
thread_local std::condition_variable* RealDispatch::Workers::unwokenMain = nullptr;
thread_local Nanos RealDispatch::Workers::unwokenSince = 0;

// A serial queue of the pool.
class RealDispatch::Worker final : public platform::Queue {
 public:
  Worker(std::string label, std::shared_ptr<Workers> workers)
      : label_(std::move(label)), state_(std::make_shared<WorkerState>()), workers_(std::move(workers)) {
    workers_->add(state_);
  }
  ~Worker() override { workers_->close(workers_, state_); }

  void async(std::function<void()> work) override { asyncAfter(0, std::move(work)); }
  void asyncAfter(double seconds, std::function<void()> work) override {
    workers_->submit(workers_, state_, steadyNow() + toNanos(seconds), std::move(work));
  }
  const std::string& label() const override { return label_; }

 private:
  const std::string label_;
  const std::shared_ptr<WorkerState> state_;
  const std::shared_ptr<Workers> workers_;
};

class RealDispatch::MainQueue final : public platform::Queue {
 public:
  explicit MainQueue(RealDispatch& owner) : owner_(owner) {}
  void async(std::function<void()> work) override { owner_.submitMain(0, std::move(work)); }
  void asyncAfter(double seconds, std::function<void()> work) override {
    owner_.submitMain(seconds, std::move(work));
  }
  const std::string& label() const override { return label_; }

 private:
  RealDispatch& owner_;
  const std::string label_ = kMainQueueLabel;
};

RealDispatch::RealDispatch()
    : mainThread_(std::this_thread::get_id()),
      workers_(std::make_shared<Workers>()),
      main_(std::make_unique<MainQueue>(*this)) {
  for (auto priority : kAllPriorities) globals_.push_back(makeWorker(globalQueueLabel(priority)));
}

RealDispatch::~RealDispatch() {
  shutDown();
}

void RealDispatch::shutDown() {
  // Workers first: their blocks may still hand results to the main queue.
  workers_->shutdown();
  globals_.clear();
  std::vector<PendingWork> work;
  TimerList::Released blocks;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    work = mainWork_.takeAll();
    blocks = timers_.takeAll();
  }
}

std::shared_ptr<platform::Queue> RealDispatch::makeWorker(std::string label) {
  return std::make_shared<Worker>(std::move(label), workers_);
}

platform::Queue& RealDispatch::mainQueue() {
  return *main_;
}

std::shared_ptr<platform::Queue> RealDispatch::makeSerialQueue(std::string label, platform::QueuePriority) {
  return makeWorker(std::move(label));
}

platform::Queue& RealDispatch::globalQueue(platform::QueuePriority priority) {
  return *globals_[static_cast<std::size_t>(priority)];
}

std::shared_ptr<platform::Timer> RealDispatch::scheduleTimer(double interval, bool repeats,
                                                             platform::RunLoopMode mode,
                                                             std::function<void()> block) {
  std::shared_ptr<SimTimer> timer;
  {
    std::lock_guard lock(mutex_);
    timer = timers_.add(interval, repeats, mode, std::move(block), steadyNow(), nextSequence_++);
  }
  wake_.notify_all();
  return timer;
}

platform::RunLoopMode RealDispatch::currentRunLoopMode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void RealDispatch::setCurrentRunLoopMode(platform::RunLoopMode mode) {
  requireConcreteMode(mode);
  {
    std::lock_guard lock(mutex_);
    mode_ = mode;
  }
  wake_.notify_all();
}

bool RealDispatch::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

double RealDispatch::now() const {
  return toSeconds(steadyNow());
}

double RealDispatch::wallNow() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void RealDispatch::sleepFor(double seconds) {
  const auto until = steadyTime(steadyNow() + toNanos(seconds));
  const bool poolThread = Workers::currentPool == workers_.get();
  if (poolThread) Workers::wakeMain();
  std::unique_lock lock(workers_->mutex);
  if (poolThread) {
    --workers_->awake;
    if (const Workers::Wake wake = workers_->serveLocked(workers_)) {
      lock.unlock();
      Workers::signal(wake);
      lock.lock();
    }
  }
  workers_->changed.wait_until(lock, until, [&] { return workers_->shuttingDown; });
  if (poolThread) ++workers_->awake;
}

void RealDispatch::submitMain(double delay, std::function<void()> block) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    return;
  }
  const Nanos now = steadyNow();
  mainWork_.push(now + toNanos(delay), nextSequence_++, PendingWork{0, std::move(block)});
  lock.unlock();
  // A block of the pool hands its result on when the pool has nothing else ready.
  if (Workers::currentPool == workers_.get() && (!Workers::unwokenMain || Workers::unwokenMain == &wake_)) {
    if (!Workers::unwokenMain) Workers::unwokenSince = now;
    Workers::unwokenMain = &wake_;
    return;
  }
  wake_.notify_all();
}

void RealDispatch::run() {
  runUntil(std::nullopt);
}

bool RealDispatch::runFor(double seconds) {
  return runUntil(steadyNow() + toNanos(seconds));
}

void RealDispatch::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

bool RealDispatch::runUntil(std::optional<Nanos> deadline) {
  if (!isMainThread()) throw std::logic_error("the main run loop runs on the main thread only");
  std::unique_lock lock(mutex_);
  TimerList::Released released;
  // Blocks dropped by the timer list may capture anything; they die with the lock given back.
  auto releaseUnlocked = [&] {
    if (released.empty()) return;
    lock.unlock();
    released.clear();
    lock.lock();
  };
  for (;;) {
    releaseUnlocked();
    if (stopRequested_) {
      stopRequested_ = false;
      return true;
    }
    const Nanos now = steadyNow();
    const auto key = mainWork_.earliest();
    const auto timer = timers_.earliest(mode_, released);
    const bool workDue = key && key->first <= now;
    const bool timerDue = timer && timer->fireDate() <= now;
    if (workDue && (!timerDue || runsBefore(key->first, key->second, timer->fireDate(), timer->sequence()))) {
      auto work = mainWork_.take(*key);
      lock.unlock();
      released.clear();
      work.block();
      work.block = nullptr;
      lock.lock();
      continue;
    }
    if (timerDue) {
      auto tick = timers_.startTick(timer);
      lock.unlock();
      released.clear();
      (*tick)();
      tick.reset();
      lock.lock();
      timers_.finishTick(timer, steadyNow(), nextSequence_++, released);
      continue;
    }
    if (deadline && now >= *deadline) return false;
    if (!released.empty()) continue;
    auto wakeAt = deadline;
    if (key) wakeAt = wakeAt ? std::min(*wakeAt, key->first) : key->first;
    // Timers fire as late as their tolerances let the most of them share a wake-up: on a loaded
    // machine every wake-up costs far more than the little work of an idle tick.
    if (const auto timersWake = timers_.coalescedWake(mode_))
      wakeAt = wakeAt ? std::min(*wakeAt, *timersWake) : *timersWake;
    if (wakeAt) {
      wake_.wait_until(lock, steadyTime(*wakeAt));
    } else {
      wake_.wait(lock);
    }
  }
}

}  // namespace velmora::sim
