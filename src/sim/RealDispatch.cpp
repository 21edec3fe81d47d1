#include "sim/RealDispatch.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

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

// The blocks of one serial queue, shared by the queue object and its worker thread so that the thread
// can finish the blocks already due after the queue object is gone.
struct RealDispatch::WorkerState {
  std::mutex mutex;
  std::condition_variable wake;
  WorkSchedule work;
  std::uint64_t nextSequence = 1;
  bool closing = false;
  bool started = false;
};

// Every worker of one dispatch, so that its destruction can end them and wait for them.
struct RealDispatch::Workers {
  std::mutex mutex;
  std::condition_variable changed;  // a worker ended, or shutdown began (wakes sleepers)
  int live = 0;
  bool shuttingDown = false;
  std::vector<std::weak_ptr<WorkerState>> states;

  void add(const std::shared_ptr<WorkerState>& state) {
    std::lock_guard lock(mutex);
    std::erase_if(states, [](const auto& weak) { return weak.expired(); });
    if (shuttingDown) {
      state->closing = true;
      return;
    }
    states.push_back(state);
  }

  void shutdown() {
    std::vector<std::weak_ptr<WorkerState>> all;
    {
      std::lock_guard lock(mutex);
      shuttingDown = true;
      all = states;
    }
    changed.notify_all();
    for (auto& weak : all) {
      if (auto state = weak.lock()) {
        {
          std::lock_guard lock(state->mutex);
          state->closing = true;
        }
        state->wake.notify_all();
      }
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return live == 0; });
  }

  static void serve(std::shared_ptr<WorkerState> state, std::shared_ptr<Workers> workers, std::string label) {
    // The queue's label, cut to what the system keeps, names the thread for anyone looking at the process.
    label.resize(std::min<std::size_t>(label.size(), 15));
    pthread_setname_np(pthread_self(), label.c_str());
    std::unique_lock lock(state->mutex);
    for (;;) {
      auto key = state->work.earliest();
      if (key && key->first <= steadyNow()) {
        auto work = state->work.take(*key);
        lock.unlock();
        work.block();
        work.block = nullptr;
        lock.lock();
        continue;
      }
      if (state->closing) break;
      if (key) {
        state->wake.wait_until(lock, steadyTime(key->first));
      } else {
        state->wake.wait(lock);
      }
    }
    auto dropped = state->work.takeAll();
    lock.unlock();
    dropped.clear();
    {
      std::lock_guard countLock(workers->mutex);
      --workers->live;
    }
    workers->changed.notify_all();
  }
};

// A serial queue with a worker thread of its own, started by the first block. The thread is detached:
// dropping the queue never waits for a block in progress, and the dispatch waits for every worker.
class RealDispatch::Worker final : public platform::Queue {
 public:
  Worker(std::string label, std::shared_ptr<Workers> workers)
      : label_(std::move(label)), state_(std::make_shared<WorkerState>()), workers_(std::move(workers)) {
    workers_->add(state_);
  }
  ~Worker() override {
    {
      std::lock_guard lock(state_->mutex);
      state_->closing = true;
    }
    state_->wake.notify_all();
  }

  void async(std::function<void()> work) override { asyncAfter(0, std::move(work)); }
  void asyncAfter(double seconds, std::function<void()> work) override {
    std::unique_lock lock(state_->mutex);
    if (state_->closing) {
      lock.unlock();
      return;  // `work` is destroyed outside the lock
    }
    state_->work.push(steadyNow() + toNanos(seconds), state_->nextSequence++,
                      PendingWork{0, std::move(work)});
    if (!state_->started) {
      state_->started = true;
      {
        std::lock_guard countLock(workers_->mutex);
        ++workers_->live;
      }
      std::thread(&Workers::serve, state_, workers_, label_).detach();
    }
    lock.unlock();
    state_->wake.notify_one();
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
  std::unique_lock lock(workers_->mutex);
  workers_->changed.wait_until(lock, until, [&] { return workers_->shuttingDown; });
}

void RealDispatch::submitMain(double delay, std::function<void()> block) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    return;
  }
  mainWork_.push(steadyNow() + toNanos(delay), nextSequence_++, PendingWork{0, std::move(block)});
  lock.unlock();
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
