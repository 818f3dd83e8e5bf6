#pragma once
// The main thread's run loop: the main queue, timers and idle handling.
//
// Every UI object and every completion block lives on the main thread. Work posted from
// other threads is queued and runs when the main thread pumps the loop. With a virtual
// clock (Clock::useVirtual) time only moves through advance(), so a test can run a
// 15-second poll or a 30-second period in microseconds.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

class Timer;

class RunLoop {
 public:
  enum class Mode { Default, Tracking };

  // The process's main run loop. The thread that first asks for it (or that calls
  // reset()) is the main thread.
  static RunLoop& main();
  static bool isMainThread();

  // Queues a block on the main queue. Safe from any thread.
  void async(std::function<void()> block);
  // Runs a block on the main queue after a delay (in every mode, like a common-modes timer).
  void after(double delay, std::function<void()> block);
  // Runs a block on the main thread and waits for it. Inline when already on the main thread.
  void performAndWait(const std::function<void()>& block);

  // Runs queued blocks and due timers until nothing is left to do now. Returns the
  // number of blocks and timers run. Does not move a virtual clock.
  int runUntilIdle();
  // Lets the given seconds pass: on a virtual clock, moves time forward timer by timer
  // and fires each in order; on a real clock, runs the loop for that long.
  void advance(double seconds);
  // Runs the loop until done() holds, waiting for work posted by other threads (transfers,
  // background queues) for at most realTimeout seconds of real time. Virtual time does
  // not move. Returns done().
  bool runUntil(const std::function<bool()>& done, double realTimeout = 10.0);
  // The program's loop: runs until stop().
  void run();
  void stop();

  // The current mode. In Tracking mode (a scroll view is being dragged) only timers with
  // the common-modes flag fire.
  Mode mode() const;
  void setMode(Mode mode);

  // Drops every queued block and timer and makes the calling thread the main thread.
  void reset();

  // Monotonic time of the next timer due (in the current mode), or a negative value.
  double nextTimerDue() const;

  // Called (from the posting thread) whenever another thread posts a block or a timer, so
  // that a main thread waiting somewhere else than in run() (a window's event wait) wakes.
  // One hook per process; null removes it.
  static void setWakeHook(void (*hook)());

 private:
  friend class Timer;
  RunLoop();
  void addTimer(const std::shared_ptr<Timer>& timer);
  void removeTimer(const Timer* timer);
  std::shared_ptr<Timer> takeDueTimer(double now);
  void wakeUp();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::thread::id mainThread_;
  Mode mode_ = Mode::Default;
  bool stopped_ = false;
  std::uint64_t sequence_ = 0;
};

// A timer on the main run loop. The run loop keeps a scheduled timer alive until it is
// invalidated (a one-shot timer invalidates itself after firing).
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  // Creates and schedules a timer that fires after `interval` seconds, and again every
  // `interval` seconds when it repeats.
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                          bool commonModes = false);
  // The same with a target held weakly: once the target is gone the timer invalidates
  // itself instead of firing.
  template <class T>
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, const std::shared_ptr<T>& target,
                                          void (T::*method)(Timer&), bool commonModes = false) {
    std::weak_ptr<T> weak = target;
    return scheduled(
        interval, repeats,
        [weak, method](Timer& timer) {
          if (auto strong = weak.lock()) {
            ((*strong).*method)(timer);
          } else {
            timer.invalidate();
          }
        },
        commonModes);
  }
  // Creates a timer that is not scheduled yet; schedule() adds it to the run loop.
  static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback, bool commonModes = false);

  void schedule();
  void invalidate();
  bool isValid() const;
  // Fires now. A repeating timer keeps its schedule; a one-shot timer is invalidated.
  void fire();
  // Schedules the next firing `interval` seconds from now.
  void restart();

  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  bool commonModes() const { return commonModes_; }
  void setCommonModes(bool common) { commonModes_ = common; }
  // Wall-clock time of the next firing.
  double fireDate() const;
  // Moves the next firing to a wall-clock time.
  void setFireDate(double wallTime);

 private:
  friend class RunLoop;
  Timer(double interval, bool repeats, Callback callback, bool commonModes);
  void runCallback();

  double interval_;
  bool repeats_;
  Callback callback_;
  bool commonModes_;
  bool valid_ = true;
  bool scheduled_ = false;
  double due_ = 0;  // monotonic
  std::uint64_t order_ = 0;
};

}  // namespace base
