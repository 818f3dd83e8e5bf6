#pragma once
// Background queues: serial queues, a global concurrent pool with barriers, once-only
// guards. Results of background work go back to the main thread with RunLoop::async.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace base {

class Queue : public std::enable_shared_from_this<Queue> {
 public:
  enum class Kind { Serial, Concurrent };

  // A new serial queue with its own worker thread.
  static std::shared_ptr<Queue> serial(const std::string& label);
  // A new concurrent queue over `threads` workers (0: one per core).
  static std::shared_ptr<Queue> concurrent(const std::string& label, unsigned threads = 0);
  // The process's global concurrent queue.
  static std::shared_ptr<Queue> global();

  ~Queue();

  void async(std::function<void()> block);
  // Runs the block on the queue and waits for it. Must not be called from the same
  // serial queue.
  void sync(const std::function<void()>& block);
  // On a concurrent queue: waits for the blocks queued before it, runs alone, and holds
  // back the blocks queued after it until it is done. On a serial queue: async.
  void barrierAsync(std::function<void()> block);
  // Waits until every block queued so far has run.
  void waitIdle();

  const std::string& label() const { return label_; }
  Kind kind() const { return kind_; }
  // Whether the calling thread is one of this queue's workers.
  bool isCurrent() const;

 private:
  struct State;
  Queue(std::string label, Kind kind, unsigned threads);
  static void workerLoop(const std::shared_ptr<State>& state);

  std::string label_;
  Kind kind_;
  // Shared with the workers, so that a worker whose block drops the last reference to
  // the queue can still finish its loop safely.
  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

// A resettable once-only guard.
class Once {
 public:
  void call(const std::function<void()>& block);
  void reset();

 private:
  std::mutex mutex_;
  bool done_ = false;
};

}  // namespace base
