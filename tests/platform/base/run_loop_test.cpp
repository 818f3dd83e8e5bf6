/*
 * Tests the main run loop, its timers and the dispatch queues on the fixture's clock, which
 * advance(n) moves while firing what falls due and runUntil spins until a condition holds. Covers
 * repeating and one-shot timers, restart and fire, timers bound to a target that goes away, and
 * modes that hold back timers. Also covers performAndWait from main and worker threads, results
 * sent back to main, barriers on a concurrent queue and a queue freed by its own block.
 */
#include "platform/base/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/queue.h"
#include "tests/support/fixture.h"

namespace {

using base::RunLoop;
using base::Timer;

class RunLoopTest : public test::KestrelTest {};

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerIntervalAndStopsWhenInvalidatedInsideCallback) {
  std::vector<double> fired;
  auto start = base::Clock::now();
  // Fires at 1, 2 and 3 s; invalidating inside the third call keeps the rest of advance(10) from
  // firing it again.
  Timer::scheduled(1.0, true, [&](Timer& t) {
    fired.push_back(base::Clock::now() - start);
    if (fired.size() == 3) t.invalidate();
  });
  advance(10);
  EXPECT_EQ(fired, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(RunLoopTest, TimersFireInDueOrderAcrossOneAdvance) {
  std::vector<int> order;
  Timer::scheduled(3, false, [&](Timer&) { order.push_back(3); });
  Timer::scheduled(1, false, [&](Timer&) { order.push_back(1); });
  RunLoop::main().after(2, [&] { order.push_back(2); });
  // By 2.5 s the 1 s timer and the 2 s block are due and run in due order, not scheduling order;
  // the 3 s timer needs the next advance.
  advance(2.5);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  advance(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, RestartPushesTheNextFiringAndFireRunsAtOnce) {
  int count = 0;
  auto timer = Timer::scheduled(5, true, [&](Timer&) { ++count; });
  advance(4);
  // Restart at t=4 moves the next firing to t=9, so nothing fires by t=8 and the first call comes
  // at t=9.
  timer->restart();
  advance(4);
  EXPECT_EQ(count, 0);
  advance(1);
  EXPECT_EQ(count, 1);
  // fire() runs the block at once yet leaves the repeating timer valid, with its next firing a
  // full interval from now.
  timer->fire();
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(timer->isValid());
  EXPECT_NEAR(timer->fireDate() - base::Clock::now(), 5.0, 1e-6);
}

struct Target {
  int ticks = 0;
  void tick(Timer&) { ++ticks; }
};

TEST_F(RunLoopTest, TimerWithGoneTargetInvalidatesItself) {
  auto target = std::make_shared<Target>();
  // The target is held weakly; after reset the next due firing finds no target and invalidates the
  // timer instead of calling tick.
  auto timer = Timer::scheduled(1.0, true, target, &Target::tick);
  advance(2);
  EXPECT_EQ(target->ticks, 2);
  target.reset();
  advance(1);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, TrackingModeHoldsBackDefaultModeTimersOnly) {
  int plain = 0, common = 0;
  Timer::scheduled(1, true, [&](Timer&) { ++plain; });
  // The trailing true puts this timer in the modes that keep firing under Tracking, so it counts 3
  // while the plain one counts 0.
  Timer::scheduled(1, true, [&](Timer&) { ++common; }, true);
  RunLoop::main().setMode(RunLoop::Mode::Tracking);
  advance(3);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(common, 3);
  RunLoop::main().setMode(RunLoop::Mode::Default);
  advance(1);
  // GE because the test accepts one or more firings once the mode is Default again.
  EXPECT_GE(plain, 1);
}

TEST_F(RunLoopTest, PerformAndWaitRunsInlineOnMainAndWithoutDeadlockFromWorkers) {
  bool inlineRan = false;
  // Called on the main thread, the block runs inline before performAndWait returns.
  RunLoop::main().performAndWait([&] { inlineRan = true; });
  EXPECT_TRUE(inlineRan);

  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      RunLoop::main().performAndWait([&] {
        EXPECT_TRUE(RunLoop::isMainThread());
        RunLoop::main().performAndWait([&] { ++done; });  // nested, already on main
      });
    });
  }
  // The main loop must spin for the workers' blocks to run; joining first would leave the workers
  // waiting on main.
  EXPECT_TRUE(runUntil([&] { return done == 4; }));
  for (auto& w : workers) w.join();
}

TEST_F(RunLoopTest, BackgroundResultsComeBackOnTheMainQueue) {
  std::atomic<bool> onMain{false};
  bool delivered = false;
  base::Queue::global()->async([&] {
    RunLoop::main().async([&] {
      onMain = RunLoop::isMainThread();
      delivered = true;
    });
  });
  EXPECT_TRUE(runUntil([&] { return delivered; }));
  EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, BarrierRunsAloneBetweenEarlierAndLaterBlocks) {
  // A width of 4 lets the eight earlier blocks run side by side.
  auto queue = base::Queue::concurrent("test", 4);
  std::atomic<int> before{0}, after{0};
  std::atomic<int> seenBefore{-1}, seenAfter{-1};
  for (int i = 0; i < 8; ++i) queue->async([&] { ++before; });
  // The barrier waits for all eight earlier blocks and holds back every later one, so it sees 8
  // and 0.
  queue->barrierAsync([&] {
    seenBefore = before.load();
    seenAfter = after.load();
  });
  for (int i = 0; i < 8; ++i) queue->async([&] { ++after; });
  queue->waitIdle();
  EXPECT_EQ(seenBefore, 8);
  EXPECT_EQ(seenAfter, 0);
  EXPECT_EQ(after, 8);
}

}  // namespace

namespace {

TEST_F(RunLoopTest, QueueReleasedByItsOwnBlockShutsDownCleanly) {
  std::atomic<bool> ran{false};
  {
    auto queue = base::Queue::serial("self-release");
    auto* raw = queue.get();
    // The block holds the only reference, so reset() frees the queue from its own worker.
    raw->async([q = std::move(queue), &ran]() mutable {
      ran = true;
      q.reset();  // the last reference goes away on the queue's own worker
    });
  }
  EXPECT_TRUE(runUntil([&] { return ran.load(); }));
  // Give the detached worker a chance to finish its loop on the freed queue's state.
  base::Queue::global()->waitIdle();
}

}  // namespace
