/*
 * Runs blocks on a fixed set of worker threads that share one State: a task deque, a count of
 * running blocks, and flags for a running barrier and for shutdown, all under one mutex and one
 * condition variable. Producers push a task and notify. Each worker waits until the front task may
 * start, runs it unlocked, then updates the counts and notifies again so that waitIdle and waiting
 * barriers can move on. The destructor sets stopping, and the workers leave once the deque is
 * empty.
 */
#include "platform/base/queue.h"

#include <future>

#include "platform/base/log.h"
#include "platform/base/reply_scope.h"

namespace base {

struct Queue::State {
  struct Task {
    std::function<void()> block;
    bool barrier = false;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  unsigned active = 0;
  bool barrierRunning = false;
  bool stopping = false;
};

Queue::Queue(std::string label, Kind kind, unsigned threads)
    : label_(std::move(label)), kind_(kind), state_(std::make_shared<State>()) {
  if (kind == Kind::Serial) threads = 1;
  // A serial queue always gets one worker. A count of zero becomes the core count with a floor of
  // two, so a system that reports 0 cores still gets 2 workers.
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([state = state_] { workerLoop(state); });
}

Queue::~Queue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  for (auto& worker : workers_) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();  // the last reference was dropped by one of our own blocks
    } else if (worker.joinable()) {
      worker.join();
    }
  }
}

std::shared_ptr<Queue> Queue::serial(const std::string& label) {
  return std::shared_ptr<Queue>(new Queue(label, Kind::Serial, 1));
}

std::shared_ptr<Queue> Queue::concurrent(const std::string& label, unsigned threads) {
  return std::shared_ptr<Queue>(new Queue(label, Kind::Concurrent, threads));
}

std::shared_ptr<Queue> Queue::global() {
  static std::shared_ptr<Queue> queue = concurrent("global");
  return queue;
}

void Queue::async(std::function<void()> block) {
  if (!block) return;
  {
    std::lock_guard lock(state_->mutex);
    // The block is wrapped so that it runs in the reply scope of the code that queued it.
    state_->tasks.push_back({ReplyScope::carried(std::move(block)), false});
  }
  state_->changed.notify_all();
}

void Queue::barrierAsync(std::function<void()> block) {
  if (!block) return;
  {
    std::lock_guard lock(state_->mutex);
    // The barrier flag is set only on concurrent queues. On a serial queue it is an ordinary task,
    // which already runs alone.
    state_->tasks.push_back({std::move(block), kind_ == Kind::Concurrent});
  }
  state_->changed.notify_all();
}

void Queue::sync(const std::function<void()>& block) {
  if (!block) return;
  if (kind_ == Kind::Serial && isCurrent()) {
    block();  // would deadlock; run inline
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  // Capturing by reference is fine because this frame waits on the future until the block has run.
  async([&] {
    block();
    done.set_value();
  });
  future.wait();
}

void Queue::waitIdle() {
  // A worker waiting here would wait on its own active count, which stays at one or more while it
  // runs.
  if (isCurrent()) return;
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->tasks.empty() && state_->active == 0; });
}

bool Queue::isCurrent() const {
  auto id = std::this_thread::get_id();
  for (auto& worker : workers_) {
    if (worker.get_id() == id) return true;
  }
  return false;
}

void Queue::workerLoop(const std::shared_ptr<State>& state) {
  auto& s = *state;
  for (;;) {
    State::Task task;
    {
      std::unique_lock lock(s.mutex);
      // A worker takes the front task only when no barrier is running. A barrier at the front also
      // waits for active to drop to 0, so blocks queued after a barrier stay queued until it ends.
      // With an empty deque, the worker wakes only to stop.
      s.changed.wait(lock, [&s] {
        if (s.tasks.empty()) return s.stopping;
        if (s.barrierRunning) return false;
        return !s.tasks.front().barrier || s.active == 0;
      });
      if (s.tasks.empty()) return;  // stopping, nothing left
      task = std::move(s.tasks.front());
      s.tasks.pop_front();
      ++s.active;
      if (task.barrier) s.barrierRunning = true;
    }
    task.block();
    task.block = nullptr;  // release what the block captured before reporting idle
    {
      std::lock_guard lock(s.mutex);
      --s.active;
      if (task.barrier) s.barrierRunning = false;
    }
    s.changed.notify_all();
  }
}

// The mutex is held across the block, so a concurrent caller waits until the first call finishes.
// done_ is set before the call, so a block that throws still counts as done.
void Once::call(const std::function<void()>& block) {
  std::lock_guard lock(mutex_);
  if (done_) return;
  done_ = true;
  block();
}

void Once::reset() {
  std::lock_guard lock(mutex_);
  done_ = false;
}

}  // namespace base
