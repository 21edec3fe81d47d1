#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/RealDispatch.h"

// These run on real threads and real time, so each waits only until the work under test tells the run
// loop to stop; the generous bound of runFor only keeps a broken build from hanging.
namespace velmora::sim {
namespace {

using platform::QueuePriority;
using platform::RunLoopMode;

constexpr double kBound = 10;

double cpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
double threadCpuSeconds() {
  return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

TEST(RealDispatch, SerialQueueHandsItsResultBackToTheMainThread) {
  RealDispatch dispatch;
  auto queue = dispatch.makeSerialQueue("Velmora.Badges", QueuePriority::utility);
  std::vector<int> order;  // touched only on `queue`, read after its last block
  std::atomic<bool> workOffMain{true};
  bool completionOnMain = false;
  for (int i = 0; i < 500; ++i) {
    queue->async([&, i] {
      order.push_back(i);
      if (dispatch.isMainThread()) workOffMain = false;
    });
  }
  queue->async([&] {
    dispatch.mainQueue().async([&] {
      completionOnMain = dispatch.isMainThread();
      dispatch.stop();
    });
  });
  queue.reset();  // blocks already submitted still run

  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_TRUE(completionOnMain);
  EXPECT_TRUE(workOffMain);
  ASSERT_EQ(order.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(order[i], i);
}

// Blocks handed to several queues at once, as the timers' ticks hand them out, cost one thread's
// wake-up: the pool's one awake thread takes them in turn.
TEST(RealDispatch, BlocksOfSeveralQueuesHandedOutAtOnceShareOneThread) {
  RealDispatch dispatch;
  std::vector<std::shared_ptr<platform::Queue>> queues;
  for (const char* label : {"Velmora.Badges", "Velmora.NativeArtwork", "Velmora.NativeItems"})
    queues.push_back(dispatch.makeSerialQueue(label, QueuePriority::utility));
  std::mutex mutex;
  std::vector<std::thread::id> threads;  // guarded by `mutex`
  for (int round = 0; round < 3; ++round) {
    for (const auto& queue : queues) {
      queue->async([&] {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        if (threads.size() == 9) dispatch.mainQueue().async([&] { dispatch.stop(); });
      });
    }
  }
  EXPECT_TRUE(dispatch.runFor(kBound));
  ASSERT_EQ(threads.size(), 9u);
  EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 9);
}

// A reader whose step hands its own queue the next one, as a capture answers on the queue that asked
// for it, has not finished when that step ends: the main thread wakes for the results once, after the
// last step, and not in between (the next step gives it a millisecond to show up early).
TEST(RealDispatch, ResultsOfAChainOnOneQueueWakeTheMainThreadOnceAtItsEnd) {
  RealDispatch dispatch;
  auto& queue = dispatch.globalQueue(QueuePriority::userInitiated);
  std::atomic<int> resultsRun{0};
  std::atomic<bool> earlyResult{false};
  queue.async([&] {
    dispatch.mainQueue().async([&] { ++resultsRun; });
    queue.async([&] {
      const double until = dispatch.now() + 0.001;
      while (resultsRun == 0 && dispatch.now() < until) std::this_thread::yield();
      earlyResult = resultsRun > 0;
      dispatch.mainQueue().async([&] {
        ++resultsRun;
        dispatch.stop();
      });
    });
  });
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_EQ(resultsRun, 2);
  EXPECT_FALSE(earlyResult);
}

// A block that sleeps hands the other queues to another thread, and its own queue's next block waits
// for it: each queue still runs one block at a time, in order.
TEST(RealDispatch, ASleepingBlockHoldsOnlyItsOwnQueue) {
  RealDispatch dispatch;
  auto menus = dispatch.makeSerialQueue("Velmora.NativeMenus", QueuePriority::userInitiated);
  auto badges = dispatch.makeSerialQueue("Velmora.Badges", QueuePriority::utility);
  std::atomic<bool> sleeping{false}, woke{false}, badgesRanWhileAsleep{false}, nextWaited{false};
  menus->async([&] {
    sleeping = true;
    dispatch.sleepFor(0.3);
    woke = true;
  });
  menus->async([&] {
    nextWaited = woke.load();
    dispatch.mainQueue().async([&] { dispatch.stop(); });
  });
  badges->async([&] {
    const double giveUp = dispatch.now() + kBound;
    while (!sleeping && dispatch.now() < giveUp) std::this_thread::yield();
    badgesRanWhileAsleep = !woke;
  });
  const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_TRUE(badgesRanWhileAsleep);
  EXPECT_TRUE(nextWaited);
  // The thread that ran the other queue waits without spinning for the sleeper's next block.
  EXPECT_LT(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, 0.1);
}

TEST(RealDispatch, DelayedMainWorkRunsInTimeOrder) {
  RealDispatch dispatch;
  std::vector<std::string> order;
  dispatch.mainQueue().asyncAfter(0.04, [&] {
    order.push_back("b");
    dispatch.stop();
  });
  dispatch.mainQueue().asyncAfter(0.02, [&] { order.push_back("a"); });
  dispatch.mainQueue().async([&] { order.push_back("now"); });
  const double start = dispatch.now();
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_GE(dispatch.now() - start, 0.04);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "a", "b"}));
}

TEST(RealDispatch, DefaultModeTimersPauseWhileTracking) {
  RealDispatch dispatch;
  int refreshTicks = 0, badgeTicks = 0, refreshTicksWhileTracking = -1;
  dispatch.setCurrentRunLoopMode(RunLoopMode::eventTracking);
  dispatch.scheduleTimer(0.005, true, RunLoopMode::defaultMode, [&] { ++refreshTicks; });
  dispatch.scheduleTimer(0.005, true, RunLoopMode::common, [&] {
    if (++badgeTicks != 3) return;
    refreshTicksWhileTracking = refreshTicks;
    dispatch.setCurrentRunLoopMode(RunLoopMode::defaultMode);
  });
  dispatch.scheduleTimer(0.005, true, RunLoopMode::defaultMode, [&] { dispatch.stop(); });
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_EQ(badgeTicks, 3);
  EXPECT_EQ(refreshTicksWhileTracking, 0);
  EXPECT_EQ(refreshTicks, 1);  // the missed ticks fire once, before the stop that was also due
}

TEST(RealDispatch, TimersWhoseTolerancesOverlapShareOneWakeUpAndNoneFiresEarly) {
  RealDispatch dispatch;
  const double start = dispatch.now();
  double patientFiredAt = -1, strictFiredAt = -1;
  bool patientFirst = false;
  // Due at 0.05 s, but it may wait until 0.09 s; the strict one is due at 0.07 s. Woken at 0.07 s for
  // the strict one, the patient one is due too and fires in the same wake-up, first.
  auto patient = dispatch.scheduleTimer(0.05, false, RunLoopMode::common, [&] {
    patientFiredAt = dispatch.now() - start;
    patientFirst = strictFiredAt < 0;
  });
  patient->setTolerance(0.04);
  dispatch.scheduleTimer(0.07, false, RunLoopMode::common, [&] {
    strictFiredAt = dispatch.now() - start;
    dispatch.stop();
  });
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_TRUE(patientFirst);
  EXPECT_GE(patientFiredAt, 0.07);
  EXPECT_GE(strictFiredAt, 0.07);
}

TEST(RealDispatch, NestedRunLoopServesTheMainQueueButDoesNotReenterTheFiringTimer) {
  RealDispatch dispatch;
  int ticks = 0, depth = 0, deepest = 0;
  bool nestedStopped = false;
  dispatch.scheduleTimer(0.002, true, RunLoopMode::common, [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      // As a modal alert does: run the loop inside the tick until something ends it.
      dispatch.mainQueue().asyncAfter(0.02, [&] { dispatch.stop(); });
      nestedStopped = dispatch.runFor(kBound);
      dispatch.stop();
    }
    --depth;
  });
  EXPECT_TRUE(dispatch.runFor(kBound));
  EXPECT_TRUE(nestedStopped);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(deepest, 1);
}

TEST(RealDispatch, IdleRunLoopBlocksInsteadOfSpinning) {
  RealDispatch dispatch;
  int ticks = 0;
  auto far = dispatch.scheduleTimer(3600, true, RunLoopMode::common, [&] { ++ticks; });
  const double start = dispatch.now();
  const double cpuStart = threadCpuSeconds();
  EXPECT_FALSE(dispatch.runFor(0.3));
  EXPECT_GE(dispatch.now() - start, 0.3);
  EXPECT_LT(threadCpuSeconds() - cpuStart, 0.05);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(far->isValid());
}

TEST(RealDispatch, StopBeforeRunIsKeptAndRunOffTheMainThreadIsRefused) {
  RealDispatch dispatch;
  dispatch.stop();
  EXPECT_TRUE(dispatch.runFor(kBound));
  bool refused = false;
  std::thread([&] {
    try {
      dispatch.run();
    } catch (const std::logic_error&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

TEST(RealDispatch, DestructionEndsSleepsOnQueuesPromptly) {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<bool> slept{false};
  {
    RealDispatch dispatch;
    auto menus = dispatch.makeSerialQueue("Velmora.NativeMenus", QueuePriority::userInitiated);
    menus->async([&] {
      dispatch.mainQueue().async([&] { dispatch.stop(); });
      dispatch.sleepFor(60);
      slept = true;
    });
    menus->asyncAfter(60, [] { ADD_FAILURE() << "delayed work runs after destruction"; });
    EXPECT_TRUE(dispatch.runFor(kBound));  // the sleep has begun or is about to
  }
  EXPECT_TRUE(slept);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace velmora::sim
