#include "platform/base/queue.h"

#include <future>

#include "platform/base/log.h"

namespace base {

Queue::Queue(std::string label, Kind kind, unsigned threads) : label_(std::move(label)), kind_(kind) {
  if (kind == Kind::Serial) threads = 1;
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { workerLoop(); });
}

Queue::~Queue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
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
    std::lock_guard lock(mutex_);
    tasks_.push_back({std::move(block), false});
  }
  changed_.notify_all();
}

void Queue::barrierAsync(std::function<void()> block) {
  if (!block) return;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back({std::move(block), kind_ == Kind::Concurrent});
  }
  changed_.notify_all();
}

void Queue::sync(const std::function<void()>& block) {
  if (!block) return;
  if (kind_ == Kind::Serial && isCurrent()) {
    block();  // would deadlock; run inline
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  async([&] {
    block();
    done.set_value();
  });
  future.wait();
}

void Queue::waitIdle() {
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && active_ == 0; });
}

bool Queue::isCurrent() const {
  auto id = std::this_thread::get_id();
  for (auto& worker : workers_) {
    if (worker.get_id() == id) return true;
  }
  return false;
}

void Queue::workerLoop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] {
        if (stopping_) return true;
        if (tasks_.empty() || barrierRunning_) return false;
        if (tasks_.front().barrier) return active_ == 0;
        return true;
      });
      if (stopping_ && tasks_.empty()) return;
      if (tasks_.empty() || barrierRunning_ || (tasks_.front().barrier && active_ != 0)) {
        if (stopping_) return;
        continue;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
      ++active_;
      if (task.barrier) barrierRunning_ = true;
    }
    task.block();
    {
      std::lock_guard lock(mutex_);
      --active_;
      if (task.barrier) barrierRunning_ = false;
    }
    changed_.notify_all();
  }
}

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
