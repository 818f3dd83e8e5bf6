#pragma once
// Process-wide state that tests can put back to its first-launch condition.
//
// Every singleton and every piece of process-wide state registers how it is reset;
// the test fixture calls resetProcessState() before each test.
#include <functional>
#include <memory>
#include <mutex>

namespace base {

// Registers a reset hook and returns its id. Hooks run in reverse order of registration.
int registerResetHook(std::function<void()> hook);
void unregisterResetHook(int id);
void resetProcessState();

// The storage of one singleton: `static SingletonSlot<Foo> slot; return slot.get(...)`.
// A reset drops the instance; the next get() creates a new one.
template <class T>
class SingletonSlot {
 public:
  SingletonSlot() {
    hook_ = registerResetHook([this] {
      std::shared_ptr<T> old;
      {
        std::lock_guard lock(mutex_);
        old.swap(instance_);
      }
    });
  }
  ~SingletonSlot() { unregisterResetHook(hook_); }
  SingletonSlot(const SingletonSlot&) = delete;
  SingletonSlot& operator=(const SingletonSlot&) = delete;

  template <class Make>
  std::shared_ptr<T> get(Make&& make) {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make();
    return instance_;
  }
  std::shared_ptr<T> get() {
    return get([] { return std::make_shared<T>(); });
  }
  std::shared_ptr<T> peek() {
    std::lock_guard lock(mutex_);
    return instance_;
  }
  void set(std::shared_ptr<T> instance) {
    std::lock_guard lock(mutex_);
    instance_ = std::move(instance);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<T> instance_;
  int hook_ = 0;
};

}  // namespace base
