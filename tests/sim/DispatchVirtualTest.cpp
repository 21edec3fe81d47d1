/*
 * Tests VirtualDispatch on a clock that moves only when a test advances it or a block sleeps, so
 * order and times can be checked without real waiting. Tests submit blocks to main, serial and
 * global queues or schedule timers, then drive them with advance, runUntilIdle or runOne. The
 * blocks run inside those calls, so plain variables can hold the results. Log turns a name into a
 * block that records when it ran, relative to the Log's creation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/VirtualDispatch.h"

namespace velmora::sim {
namespace {

using platform::QueuePriority;
using platform::RunLoopMode;
using testing::DoubleNear;
using testing::Pointwise;

// Records what ran and at which virtual time (seconds after the start of the test).
struct Log {
  // The start time is read here, so a Log has to be created before the clock is driven for its
  // times to count from zero.
  explicit Log(VirtualDispatch& d) : dispatch(d), start(d.now()) {}

  VirtualDispatch& dispatch;
  double start;
  std::vector<std::string> names;
  std::vector<double> times;

  // The returned block holds a pointer to this Log, so the Log must stay in place and alive until
  // the block has run. Calling the result at once, as in note("poll")(), records from within
  // another block.
  std::function<void()> note(std::string name) {
    return [this, name] {
      names.push_back(name);
      times.push_back(dispatch.now() - start);
    };
  }
};

TEST(VirtualDispatch, DelayedWorkRunsInTimeOrderThenSubmissionOrderAcrossQueues) {
  VirtualDispatch dispatch;
  Log log{dispatch};
  auto serial = dispatch.makeSerialQueue("Velmora.Badges", QueuePriority::utility);

  dispatch.mainQueue().asyncAfter(0.3, log.note("late"));
  dispatch.mainQueue().asyncAfter(0.1, log.note("b"));
  serial->asyncAfter(0.1, log.note("serial"));
  dispatch.mainQueue().async(log.note("now"));
  dispatch.mainQueue().asyncAfter(0.1, log.note("d"));
  // A negative delay counts as none: the block runs at time 0, after "now", which was submitted
  // earlier.
  dispatch.globalQueue(QueuePriority::userInitiated).asyncAfter(-1, log.note("negative"));

  dispatch.advance(0.2);
  // Three blocks are due at 0.1 on two queues and run in the order they were submitted, not queue
  // by queue.
  EXPECT_EQ(log.names, (std::vector<std::string>{"now", "negative", "b", "serial", "d"}));
  EXPECT_THAT(log.times, Pointwise(DoubleNear(1e-9), std::vector<double>{0, 0, 0.1, 0.1, 0.1}));
  // The clock ends at the full 0.2, not at 0.1 where the last block ran.
  EXPECT_NEAR(dispatch.now() - log.start, 0.2, 1e-9);
  EXPECT_NEAR(dispatch.nextDueTime().value_or(0), log.start + 0.3, 1e-9);

  // The drive ends at 0.3, exactly when "late" is due; work due at the end of a drive is included.
  dispatch.advance(0.1);
  EXPECT_EQ(log.names.back(), "late");
  EXPECT_FALSE(dispatch.nextDueTime());
}

TEST(VirtualDispatch, WorkSubmittedByBlocksRunsWhenDueWithinTheSameDrive) {
  VirtualDispatch dispatch;
  Log log{dispatch};
  // The block runs at 0.5, so its delays count from there: "inside" is due at 0.7, and "beyond" at
  // 1.1 is past the end of the drive.
  dispatch.mainQueue().asyncAfter(0.5, [&] {
    log.note("poll")();
    dispatch.mainQueue().async(log.note("same time"));
    dispatch.mainQueue().asyncAfter(0.2, log.note("inside"));
    dispatch.mainQueue().asyncAfter(0.6, log.note("beyond"));
  });
  dispatch.advance(1.0);
  EXPECT_EQ(log.names, (std::vector<std::string>{"poll", "same time", "inside"}));
  EXPECT_THAT(log.times, Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 0.5, 0.7}));

  // runUntilIdle runs what is due by now, no later work.
  dispatch.mainQueue().async(log.note("idle"));
  // The result is the number of blocks run. "beyond" is still waiting for 1.1 and is not counted,
  // and the clock stays at 1.0.
  EXPECT_EQ(dispatch.runUntilIdle(), 1u);
  EXPECT_EQ(log.names.back(), "idle");
  EXPECT_NEAR(dispatch.now() - log.start, 1.0, 1e-9);
}

TEST(VirtualDispatch, TimerModeTable) {
  // The common mode is absent because a run loop cannot be in it; it only describes timers.
  const RunLoopMode concrete[] = {RunLoopMode::defaultMode, RunLoopMode::eventTracking,
                                  RunLoopMode::modalPanel};
  for (auto timerMode : {RunLoopMode::defaultMode, RunLoopMode::eventTracking, RunLoopMode::common}) {
    for (auto runMode : concrete) {
      VirtualDispatch dispatch;
      dispatch.setCurrentRunLoopMode(runMode);
      int ticks = 0;
      dispatch.scheduleTimer(0.5, true, timerMode, [&] { ++ticks; });
      dispatch.advance(1.0);
      // A timer that fires ticks at 0.5 and 1.0, hence 2. The shared predicate timerFiresInMode
      // must give the same answer as the run loop's behaviour.
      const bool fires = timerMode == RunLoopMode::common || timerMode == runMode;
      EXPECT_EQ(ticks, fires ? 2 : 0) << static_cast<int>(timerMode) << " in " << static_cast<int>(runMode);
      EXPECT_EQ(platform::timerFiresInMode(timerMode, runMode), fires);
    }
  }
}

TEST(VirtualDispatch, DefaultModeTimerWaitsOutMenuTrackingThenFiresOnceAndKeepsItsGrid) {
  VirtualDispatch dispatch;
  Log log{dispatch};
  auto refresh = dispatch.scheduleTimer(0.5, true, RunLoopMode::defaultMode, log.note("refresh"));
  auto badges = dispatch.scheduleTimer(0.5, true, RunLoopMode::common, log.note("badges"));

  dispatch.advance(0.5);
  dispatch.setCurrentRunLoopMode(RunLoopMode::eventTracking);
  dispatch.advance(1.2);  // the menu stays open until 1.7
  EXPECT_EQ(dispatch.currentRunLoopMode(), RunLoopMode::eventTracking);
  dispatch.setCurrentRunLoopMode(RunLoopMode::defaultMode);
  // Fires the overdue refresh without moving the clock, so it is logged at 1.7.
  dispatch.runUntilIdle();
  dispatch.advance(0.3);

  // While tracking, refresh misses 1.0 and 1.5 but makes up for both with one tick at 1.7. Its
  // next tick is at 2.0, on the old grid, not at 2.2.
  EXPECT_EQ(log.names, (std::vector<std::string>{"refresh", "badges", "badges", "badges", "refresh", "badges",
                                                 "refresh"}));
  EXPECT_THAT(log.times, Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 0.5, 1.0, 1.5, 1.7, 2.0, 2.0}));
  EXPECT_THROW(dispatch.setCurrentRunLoopMode(RunLoopMode::common), std::invalid_argument);
}

TEST(VirtualDispatch, TimerLifecycle) {
  VirtualDispatch dispatch;
  int oneShot = 0, selfStopping = 0, cancelled = 0, dropped = 0, fast = 0;
  auto once = dispatch.scheduleTimer(0.2, false, RunLoopMode::common, [&] { ++oneShot; });
  // Declared before it is assigned because the timer's own block uses the handle to invalidate
  // itself from inside a tick.
  std::shared_ptr<platform::Timer> stopper;
  stopper = dispatch.scheduleTimer(0.1, true, RunLoopMode::defaultMode, [&] {
    if (++selfStopping == 3) stopper->invalidate();
  });
  auto gone = dispatch.scheduleTimer(0.1, true, RunLoopMode::defaultMode, [&] { ++cancelled; });
  gone->invalidate();
  dispatch.scheduleTimer(0.25, true, RunLoopMode::defaultMode, [&] { ++dropped; });  // handle dropped at once
  auto zero = dispatch.scheduleTimer(0, true, RunLoopMode::defaultMode, [&] { ++fast; });
  zero->setTolerance(0.03);
  // Repeating and valid only: neither the one-shot nor the invalidated one counts.
  EXPECT_EQ(dispatch.repeatingTimerCount(0.1), 1u);
  EXPECT_EQ(dispatch.repeatingTimerCount(0.2), 0u);
  EXPECT_EQ(dispatch.repeatingTimerCount(0.25), 1u);

  dispatch.advance(0.001);
  EXPECT_EQ(fast, 10);  // a zero interval counts as 0.1 ms instead of spinning
  zero->invalidate();
  // Brings the total to 1.0 s, so the 0.25 s timer ticks at 0.25, 0.5, 0.75 and 1.0.
  dispatch.advance(0.999);

  EXPECT_EQ(oneShot, 1);
  EXPECT_FALSE(once->isValid());
  EXPECT_EQ(selfStopping, 3);
  EXPECT_FALSE(stopper->isValid());
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(dropped, 4);  // the run loop keeps a timer until it is invalidated
  EXPECT_EQ(dispatch.repeatingTimerCount(0.1), 0u);
  EXPECT_EQ(dispatch.repeatingTimerCount(0.25), 1u);
  EXPECT_EQ(fast, 10);
  EXPECT_DOUBLE_EQ(zero->tolerance(), 0.03);
}

TEST(VirtualDispatch, TimerTicksLandExactlyOnTheirGrid) {
  VirtualDispatch dispatch;
  int inOneStep = 0, inSmallSteps = 0;
  dispatch.scheduleTimer(0.12, true, RunLoopMode::defaultMode, [&] { ++inOneStep; });
  dispatch.advance(1.2);
  dispatch.scheduleTimer(0.12, true, RunLoopMode::defaultMode, [&] { ++inSmallSteps; });
  // Ten steps of 0.12 s must reach the tenth tick even though 0.12 has no exact binary form and
  // rounding errors could add up. The first timer ticks 10 times in the single advance and 10 more
  // here, making 20.
  for (int i = 0; i < 10; ++i) dispatch.advance(0.12);
  EXPECT_EQ(inOneStep, 20);
  EXPECT_EQ(inSmallSteps, 10);
}

TEST(VirtualDispatch, TimerScheduledInsideABlockCountsFromThatBlocksTime) {
  VirtualDispatch dispatch;
  Log log{dispatch};
  dispatch.mainQueue().asyncAfter(
      0.3, [&] { dispatch.scheduleTimer(0.5, false, RunLoopMode::common, log.note("spring")); });
  // The timer is created at 0.3 and fires at 0.3 + 0.5 = 0.8, even though one advance covers both.
  dispatch.advance(2);
  EXPECT_THAT(log.times, Pointwise(DoubleNear(1e-9), std::vector<double>{0.8}));
}

TEST(VirtualDispatch, SerialQueueHandsItsResultBackToTheMainQueue) {
  VirtualDispatch dispatch;
  auto queue = dispatch.makeSerialQueue("Velmora.StackContents", QueuePriority::userInitiated);
  EXPECT_EQ(queue->label(), "Velmora.StackContents");
  EXPECT_EQ(dispatch.mainQueue().label(), "com.apple.main-thread");

  std::vector<std::string> steps;
  std::optional<int> delivered;
  dispatch.mainQueue().async([&] {
    steps.push_back(dispatch.isMainThread() ? "request on main" : "request off main");
    queue->async([&] {
      steps.push_back(dispatch.isMainThread() ? "work on main" : "work off main");
      dispatch.sleepFor(0.035);
      const int result = 42;
      // The result is captured by value because the local variable is gone by the time the main
      // queue runs this block.
      dispatch.mainQueue().async([&, result] {
        steps.push_back(dispatch.isMainThread() ? "completion on main" : "completion off main");
        delivered = result;
      });
    });
  });

  // Step the executors one at a time to look between the hops.
  EXPECT_FALSE(dispatch.runOne(*queue));
  EXPECT_TRUE(dispatch.runOne(dispatch.mainQueue()));
  EXPECT_EQ(dispatch.pendingCount(*queue), 1u);
  EXPECT_TRUE(dispatch.runOne(*queue));
  // The work is done, but its completion still waits on the main queue, so nothing has been
  // delivered.
  EXPECT_FALSE(delivered);
  EXPECT_EQ(dispatch.pendingCount(dispatch.mainQueue()), 1u);
  EXPECT_EQ(dispatch.runUntilIdle(dispatch.mainQueue()), 1u);

  EXPECT_EQ(delivered, 42);
  EXPECT_EQ(steps, (std::vector<std::string>{"request on main", "work off main", "completion on main"}));
  EXPECT_FALSE(dispatch.runOne());
}

TEST(VirtualDispatch, MainThreadTest) {
  VirtualDispatch dispatch;
  std::vector<bool> seen;
  auto record = [&] { seen.push_back(dispatch.isMainThread()); };
  record();  // the test thread outside any block
  dispatch.globalQueue(QueuePriority::userInitiated).async(record);
  // The queue's handle is dropped at once, yet the block already submitted still runs.
  dispatch.makeSerialQueue("Velmora.NativeMenus", QueuePriority::userInitiated)->async(record);
  dispatch.mainQueue().async(record);
  dispatch.scheduleTimer(0.1, false, RunLoopMode::common, record);
  dispatch.advance(0.1);
  record();
  bool onOtherThread = true;
  std::thread([&] { onOtherThread = dispatch.isMainThread(); }).join();

  // In order: outside any block, global queue, serial queue, main queue, timer, and outside again
  // after the drive.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true, true, true}));
  EXPECT_FALSE(onOtherThread);
}

TEST(VirtualDispatch, SleepOnAQueueOnlyMovesTimeForward) {
  VirtualDispatch dispatch;
  Log log{dispatch};
  const double wallStart = dispatch.wallNow();
  auto menus = dispatch.makeSerialQueue("Velmora.NativeMenus", QueuePriority::userInitiated);
  menus->async([&] {
    // A poll against a deadline, as the menu reader does.
    const double deadline = dispatch.now() + 0.5;
    int polls = 0;
    // After 14 sleeps 0.49 s have passed, still short of 0.5, so a 15th poll follows and the loop
    // ends at 0.525.
    while (dispatch.now() < deadline) {
      ++polls;
      dispatch.sleepFor(0.035);
    }
    log.note("polled " + std::to_string(polls))();
  });
  dispatch.mainQueue().asyncAfter(0.1, log.note("main, due during the sleeps"));
  dispatch.advance(0.2);

  EXPECT_EQ(log.names, (std::vector<std::string>{"polled 15", "main, due during the sleeps"}));
  EXPECT_NEAR(log.times[0], 0.525, 1e-9);
  EXPECT_EQ(log.times[1], log.times[0]);  // late, never back in time
  // The sleeps carried the clock past the 0.2 asked for, and advance does not turn it back.
  EXPECT_NEAR(dispatch.now() - log.start, 0.525, 1e-9);
  EXPECT_NEAR(dispatch.wallNow() - wallStart, 0.525, 1e-6);
}

TEST(VirtualDispatch, DrivingTheClockFromInsideABlockIsRefused) {
  VirtualDispatch dispatch;
  int later = 0;
  dispatch.mainQueue().async([&] { dispatch.advance(1); });
  // The exception thrown inside the block comes out of the call that drives the queue.
  EXPECT_THROW(dispatch.runUntilIdle(), std::logic_error);
  dispatch.mainQueue().async([&] { ++later; });
  // The dispatcher remains usable after the exception: the block that threw is not run again, so
  // only the new one counts.
  EXPECT_EQ(dispatch.runUntilIdle(), 1u);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(dispatch.isMainThread());

  auto other = VirtualDispatch();
  // A queue can be driven only by the dispatcher that owns it.
  EXPECT_THROW(dispatch.runOne(other.mainQueue()), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::sim
