/*
 * Watches the kernel's memory pressure file on a background thread and turns its trigger events
 * into memory warnings on the main run loop, at least ten seconds apart. The constructor opens the
 * file, writes the trigger, creates an eventfd for stopping, and only then starts the thread; if
 * any step fails, no thread runs and isWatching reports false. The destructor signals the eventfd
 * and joins the thread before closing either descriptor, so the thread never polls a closed one.
 */
#include "platform/ui/window/memory_pressure.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/base/run_loop.h"
#include "platform/ui/controllers/view_controller.h"

namespace ui {

namespace {
constexpr const char* kPressureFile = "/proc/pressure/memory";
// 150 ms of stall within a 2-second window (unprivileged watchers take whole 2 s windows).
constexpr const char* kPressureTrigger = "some 150000 2000000";
constexpr auto kWarningSpacing = std::chrono::seconds(10);
}  // namespace

struct MemoryPressureWatch::Impl {
  int pressure = -1;
  int stop = -1;
  std::thread thread;

  void watch() {
    // Starting one spacing in the past lets the very first pressure event warn at once.
    auto last = std::chrono::steady_clock::now() - kWarningSpacing;
    for (;;) {
      pollfd fds[2] = {{pressure, POLLPRI, 0}, {stop, POLLIN, 0}};
      // No timeout: the thread sleeps until pressure or stop. A signal interruption retries; any
      // other poll error ends the thread.
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stop is checked before pressure, so a pending pressure event never outlives a stop
      // request.
      if (fds[1].revents) return;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return;
      if (!(fds[0].revents & POLLPRI)) continue;
      auto now = std::chrono::steady_clock::now();
      if (now - last < kWarningSpacing) continue;
      last = now;
      base::RunLoop::main().async([] { ViewController::simulateMemoryWarning(); });
    }
  }
};

MemoryPressureWatch::MemoryPressureWatch() : impl_(std::make_unique<Impl>()) {
  impl_->pressure = ::open(kPressureFile, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (impl_->pressure < 0) return;
  // The trigger is written with its terminating null byte (strlen + 1).
  if (::write(impl_->pressure, kPressureTrigger, std::strlen(kPressureTrigger) + 1) < 0 ||
      (impl_->stop = ::eventfd(0, EFD_CLOEXEC)) < 0) {
    ::close(impl_->pressure);
    impl_->pressure = -1;
    return;
  }
  // The thread keeps a raw Impl pointer, which stays valid because the destructor joins before
  // impl_ is freed.
  impl_->thread = std::thread([impl = impl_.get()] { impl->watch(); });
}

MemoryPressureWatch::~MemoryPressureWatch() {
  if (impl_->thread.joinable()) {
    std::uint64_t one = 1;
    (void)!::write(impl_->stop, &one, sizeof one);
    impl_->thread.join();
  }
  if (impl_->stop >= 0) ::close(impl_->stop);
  if (impl_->pressure >= 0) ::close(impl_->pressure);
}

bool MemoryPressureWatch::isWatching() const { return impl_->thread.joinable(); }

}  // namespace ui
