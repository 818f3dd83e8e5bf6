#pragma once
// One request at a time: callers that arrive while it runs join it, and every one of them
// gets its one result.
//
//   if (flight_.join(std::move(block))) startRequest();   // on the reply: flight_.finish(r);
#include <functional>
#include <mutex>
#include <vector>

template <class Result>
class SingleFlight {
 public:
  using Waiter = std::function<void(const Result&)>;

  // Adds the waiter (an empty one only joins); true when no request runs yet, so that the
  // caller must start it.
  bool join(Waiter waiter) {
    std::lock_guard lock(mutex_);
    if (waiter) waiters_.push_back(std::move(waiter));
    if (running_) return false;
    running_ = true;
    return true;
  }

  // Hands the result to every waiter, in the order they joined; the next join starts anew.
  void finish(const Result& result) {
    std::vector<Waiter> waiters;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      waiters.swap(waiters_);
    }
    for (auto& waiter : waiters) waiter(result);
  }

  bool running() const {
    std::lock_guard lock(mutex_);
    return running_;
  }

 private:
  mutable std::mutex mutex_;
  bool running_ = false;
  std::vector<Waiter> waiters_;
};
