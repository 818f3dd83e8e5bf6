/*
 * Implements the main-thread run loop: a deque of posted blocks and a list of timers, both under
 * one mutex, with a condition variable that wakes the loop when work is posted or stop is called.
 * runUntilIdle drains the posted blocks first, then fires due timers one at a time, earliest
 * first. run, runUntil and advance wrap it with waiting, and advance with a virtual clock jumps
 * from timer to timer. Timers add themselves to the main loop, keep their due time in monotonic
 * seconds, and fire inside the reply scope they were created in.
 */
#include "platform/base/run_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/reply_scope.h"

namespace base {
namespace {
// A block that keeps re-posting itself would spin runUntilIdle forever; past this many
// blocks in one call the loop gives the caller back control.
constexpr int kMaxIdleIterations = 1'000'000;

// Called from wakeUp only when work comes from a thread other than the main one. It is atomic
// because any thread may read it while it is being set.
std::atomic<void (*)()> wakeHook{nullptr};
}  // namespace

void RunLoop::setWakeHook(void (*hook)()) { wakeHook = hook; }

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // lives as long as the process
  return *loop;
}

bool RunLoop::isMainThread() {
  auto& loop = main();
  std::lock_guard lock(loop.mutex_);
  // mainThread_ is reassigned by reset(), so it is read under the mutex.
  return loop.mainThread_ == std::this_thread::get_id();
}

void RunLoop::async(std::function<void()> block) {
  if (!block) return;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(ReplyScope::carried(std::move(block)));
  }
  wakeUp();
}

void RunLoop::after(double delay, std::function<void()> block) {
  if (!block) return;
  // A negative delay is clamped to 0. The one-shot timer runs in common modes, so it fires in
  // tracking mode too, and the loop's timer list keeps it alive until it fires.
  auto timer = Timer::create(std::max(0.0, delay), false, [block = std::move(block)](Timer&) { block(); }, true);
  timer->schedule();
}

void RunLoop::performAndWait(const std::function<void()>& block) {
  if (!block) return;
  // On the main thread the block runs at once, because waiting for the loop from inside it would
  // never return.
  if (isMainThread()) {
    block();
    return;
  }
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  // The block is captured by reference; that is fine because this frame blocks on the future until
  // the block has run.
  async([&block, done] {
    block();
    done->set_value();
  });
  future.wait();
}

std::shared_ptr<Timer> RunLoop::takeDueTimer(double now) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Timer> best;
  for (auto& timer : timers_) {
    // Ties on due time go to the lower order_, which is set at each add. For example, two timers
    // due at 5.0 with orders 3 and 7 fire 3 first, then 7. In tracking mode only common-mode
    // timers are eligible.
    if (timer->due_ > now) continue;
    if (mode_ == Mode::Tracking && !timer->commonModes_) continue;
    if (!best || timer->due_ < best->due_ || (timer->due_ == best->due_ && timer->order_ < best->order_)) {
      best = timer;
    }
  }
  return best;
}

double RunLoop::nextTimerDue() const {
  std::lock_guard lock(mutex_);
  // A result of -1 means there is no eligible timer.
  double next = -1;
  for (auto& timer : timers_) {
    if (mode_ == Mode::Tracking && !timer->commonModes_) continue;
    if (next < 0 || timer->due_ < next) next = timer->due_;
  }
  return next;
}

int RunLoop::runUntilIdle() {
  int ran = 0;
  // Each pass runs one posted block or one timer, and posted blocks always go before any due
  // timer.
  for (int i = 0; i < kMaxIdleIterations; ++i) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (!tasks_.empty()) {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
    }
    if (task) {
      task();
      ++ran;
      continue;
    }
    // The clock is read again on each pass, so a timer that falls due while earlier work runs, or
    // that a callback adds already due, also fires in this call.
    if (auto timer = takeDueTimer(Clock::monotonic())) {
      timer->runCallback();
      ++ran;
      continue;
    }
    // The loop is idle: there is no posted block and no due timer.
    return ran;
  }
  log::error("runloop", "runUntilIdle stopped after too many blocks; a block keeps re-posting itself");
  return ran;
}

void RunLoop::advance(double seconds) {
  // With a real clock, advancing means running the loop for that long in real time, with one extra
  // second as the timeout.
  if (!Clock::isVirtual()) {
    double end = Clock::monotonic() + std::max(0.0, seconds);
    runUntil([end] { return Clock::monotonic() >= end; }, seconds + 1);
    return;
  }
  // With a virtual clock, time jumps to each timer's due time in turn so that each one fires at
  // its own moment. For example, at now 10, advance(3) with timers due at 11 and 12.5 moves the
  // clock to 11 and runs, then to 12.5 and runs, then to 13.
  double target = Clock::monotonic() + std::max(0.0, seconds);
  runUntilIdle();
  for (;;) {
    double next = nextTimerDue();
    // A timer due exactly at the target still fires inside the loop.
    if (next < 0 || next > target) break;
    Clock::advanceVirtual(next - Clock::monotonic());
    runUntilIdle();
  }
  Clock::advanceVirtual(target - Clock::monotonic());
  runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    // On timeout, the last done() result is returned rather than a plain false.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::unique_lock lock(mutex_);
    // done() may depend on other threads' state without any post to the main queue, so
    // look at it again every few milliseconds.
    auto until = deadline;
    auto poll = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    if (poll < until) until = poll;
    if (!Clock::isVirtual()) {
      // Wake for the next timer as well as for posted work.
      double next = -1;
      for (auto& timer : timers_) {
        if (mode_ == Mode::Tracking && !timer->commonModes_) continue;
        if (next < 0 || timer->due_ < next) next = timer->due_;
      }
      if (next >= 0) {
        lock.unlock();
        double wait = std::max(0.0, next - Clock::monotonic());
        lock.lock();
        // The timer's wait in clock seconds becomes a steady_clock deadline. The earliest of the
        // caller's deadline, the 5 ms poll and the next timer is used.
        auto timerDue = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wait));
        if (timerDue < until) until = timerDue;
      }
    }
    // Only posted work or stop() ends the wait early. A timer added meanwhile notifies but does
    // not satisfy the predicate, so the wait keeps its deadline.
    wake_.wait_until(lock, until, [this] { return !tasks_.empty() || stopped_; });
    if (stopped_) {
      // stop() ends only this runUntil call; the flag is cleared so that the next run does not
      // stop at once.
      stopped_ = false;
      return done();
    }
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    // A stop() made before run() starts is forgotten here.
    stopped_ = false;
  }
  for (;;) {
    runUntilIdle();
    std::unique_lock lock(mutex_);
    if (stopped_) {
      stopped_ = false;
      return;
    }
    double next = -1;
    for (auto& timer : timers_) {
      if (mode_ == Mode::Tracking && !timer->commonModes_) continue;
      if (next < 0 || timer->due_ < next) next = timer->due_;
    }
    // With no eligible timer the loop sleeps until work is posted or stop is called; otherwise it
    // also wakes when the earliest timer is due.
    if (next < 0) {
      wake_.wait(lock, [this] { return !tasks_.empty() || stopped_; });
    } else {
      lock.unlock();
      double wait = std::max(0.0, next - Clock::monotonic());
      lock.lock();
      wake_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return !tasks_.empty() || stopped_; });
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

RunLoop::Mode RunLoop::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void RunLoop::setMode(Mode mode) {
  {
    std::lock_guard lock(mutex_);
    mode_ = mode;
  }
  wake_.notify_all();
}

void RunLoop::reset() {
  std::deque<std::function<void()>> tasks;
  std::vector<std::shared_ptr<Timer>> timers;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
    timers.swap(timers_);
    // The thread that calls reset becomes the main thread from now on.
    mainThread_ = std::this_thread::get_id();
    mode_ = Mode::Default;
    stopped_ = false;
  }
  // The dropped timers are marked unscheduled, so a later restart or setFireDate adds them back to
  // the list.
  for (auto& timer : timers) timer->scheduled_ = false;
  // Destroyed outside the lock: a captured object's destructor may post again.
}

void RunLoop::wakeUp() {
  wake_.notify_all();
  // The hook runs only for work coming from other threads.
  if (auto hook = wakeHook.load(); hook && !isMainThread()) hook();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
  {
    std::lock_guard lock(mutex_);
    // Each add, even of a timer already in the list, gives it a fresh order, so a timer scheduled
    // again ties behind timers scheduled before it.
    timer->order_ = ++sequence_;
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
  }
  wakeUp();
}

void RunLoop::removeTimer(const Timer* timer) {
  std::shared_ptr<Timer> keep;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(timers_.begin(), timers_.end(), [timer](auto& t) { return t.get() == timer; });
  if (it != timers_.end()) {
    keep = *it;
    timers_.erase(it);
  }
}

// ---- Timer ----

Timer::Timer(double interval, bool repeats, Callback callback, bool commonModes)
    : interval_(repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0)),
      repeats_(repeats),
      callback_(std::move(callback)),
      commonModes_(commonModes) {}

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Callback callback, bool commonModes) {
  // A timer fires inside the scope it was made in (a reply's timer is still the reply's).
  if (auto at = ReplyScope::Snapshot::now(); at.matters() && callback) {
    callback = [at = std::move(at), callback = std::move(callback)](Timer& timer) {
      ReplyScope::Entered entered(at);
      callback(timer);
    };
  }
  return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(callback), commonModes));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, bool commonModes) {
  auto timer = create(interval, repeats, std::move(callback), commonModes);
  timer->schedule();
  return timer;
}

void Timer::schedule() {
  // An invalidated timer never returns to the loop; schedule, restart, setFireDate and fire all
  // check valid_ first.
  if (!valid_) return;
  auto& loop = RunLoop::main();
  {
    std::lock_guard lock(loop.mutex_);
    // The loop reads due_ under its own mutex, so the write takes the same lock.
    due_ = Clock::monotonic() + interval_;
  }
  scheduled_ = true;
  loop.addTimer(shared_from_this());
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  scheduled_ = false;
  RunLoop::main().removeTimer(this);
  // The callback may hold the last reference to objects that own this timer; release
  // it later, never from inside itself.
  auto callback = std::move(callback_);
  callback_ = nullptr;
  // The empty block only owns the callback, which is destroyed when the main loop has run that
  // block and drops it.
  if (callback) RunLoop::main().async([c = std::move(callback)] {});
}

bool Timer::isValid() const { return valid_; }

void Timer::runCallback() {
  // self keeps the timer alive even if its callback drops the last reference held elsewhere.
  auto self = shared_from_this();
  if (!valid_) return;
  auto& loop = RunLoop::main();
  if (repeats_) {
    std::lock_guard lock(loop.mutex_);
    // Skip missed firings rather than firing a burst.
    double now = Clock::monotonic();
    // For example, with interval 1, due 10 and now 13.4, due_ becomes 11, which has already
    // passed, so it is set to 14.4 and the firings at 11 through 13 are dropped.
    due_ += interval_;
    if (due_ <= now) due_ = now + interval_;
  } else {
    // A one-shot timer leaves the list before its callback runs, so runUntilIdle cannot take it a
    // second time.
    loop.removeTimer(this);
    scheduled_ = false;
  }
  auto callback = callback_;  // the callback may invalidate (and so clear) this timer
  if (callback) callback(*this);
  // After firing, a one-shot timer is invalidated, which also hands its callback to the main loop
  // to be released.
  if (!repeats_ && valid_) invalidate();
}

// Runs the callback now, outside the schedule. A repeating timer keeps its due time, and a
// one-shot timer is invalidated afterward.
void Timer::fire() {
  if (!valid_) return;
  auto self = shared_from_this();
  auto callback = callback_;
  if (callback) callback(*this);
  if (!repeats_) invalidate();
}

void Timer::restart() {
  if (!valid_) return;
  auto& loop = RunLoop::main();
  {
    std::lock_guard lock(loop.mutex_);
    due_ = Clock::monotonic() + interval_;
  }
  // A timer already in the list only needs its new due time, and it keeps its order_.
  if (!scheduled_) {
    scheduled_ = true;
    loop.addTimer(shared_from_this());
  } else {
    loop.wakeUp();
  }
}

double Timer::fireDate() const {
  auto& loop = RunLoop::main();
  double due;
  {
    std::lock_guard lock(loop.mutex_);
    due = due_;
  }
  // Converts the monotonic due time to wall-clock time using the current gap between the two
  // clocks. For example, due 100, monotonic 95 and now 1000 give 1005.
  return Clock::now() + (due - Clock::monotonic());
}

void Timer::setFireDate(double wallTime) {
  if (!valid_) return;
  // This is the inverse of fireDate: wall time 1005 with now 1000 and monotonic 95 gives due 100.
  double due = Clock::monotonic() + (wallTime - Clock::now());
  auto& loop = RunLoop::main();
  {
    std::lock_guard lock(loop.mutex_);
    due_ = due;
  }
  if (!scheduled_) {
    scheduled_ = true;
    loop.addTimer(shared_from_this());
  } else {
    loop.wakeUp();
  }
}

}  // namespace base
