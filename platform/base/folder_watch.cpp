/*
 * Each watch runs a waiter thread that blocks in poll on an inotify descriptor and on an eventfd
 * whose only use is to stop it. On each wake the thread drains every pending inotify event, and if
 * any of them matches the wanted name it posts one call to the main run loop, so a burst of
 * changes can collapse into one callback. Destroying the watch clears the shared live flag,
 * signals the eventfd and joins the thread before closing both descriptors.
 */
#include "platform/base/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/base/run_loop.h"

namespace base {

struct FolderWatch::Impl {
  int notifyFd = -1;
  int stopFd = -1;
  std::thread waiter;
  // Cleared when the watch ends: a notice already on its way to the main loop then does nothing.
  std::shared_ptr<std::atomic<bool>> live = std::make_shared<std::atomic<bool>>(true);

  ~Impl() {
    live->store(false);
    if (waiter.joinable()) {
      std::uint64_t one = 1;
      // Any write makes the eventfd readable, which ends the waiter's loop; both descriptors are
      // closed only after the join, so the thread never uses a closed one.
      [[maybe_unused]] auto written = ::write(stopFd, &one, sizeof(one));
      waiter.join();
    }
    if (notifyFd >= 0) ::close(notifyFd);
    if (stopFd >= 0) ::close(stopFd);
  }
};

FolderWatch::FolderWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FolderWatch::~FolderWatch() = default;

std::unique_ptr<FolderWatch> FolderWatch::start(const std::string& folder, std::function<void()> changed,
                                                const std::string& name) {
  auto impl = std::make_unique<Impl>();
  impl->notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  impl->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->notifyFd < 0 || impl->stopFd < 0 ||
      ::inotify_add_watch(impl->notifyFd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    // The Impl is destroyed here with no thread started, and its destructor closes whichever
    // descriptor did open.
    return nullptr;
  }
  impl->waiter = std::thread([notifyFd = impl->notifyFd, stopFd = impl->stopFd, live = impl->live,
                              changed = std::move(changed), name] {
    pollfd fds[2] = {{notifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    alignas(inotify_event) char events[4096];
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stop is checked before events are read, so changes still pending once a stop is signalled
      // are dropped.
      if (fds[1].revents != 0) return;
      bool seen = false;
      // The descriptor is non-blocking, so this loop reads until the queue is empty instead of
      // waiting for more.
      for (ssize_t length; (length = ::read(notifyFd, events, sizeof(events))) > 0;) {
        for (ssize_t at = 0; at < length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (name.empty() || (event->len > 0 && name == event->name)) seen = true;
          // Each record is the fixed header followed by len bytes of padded name.
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      if (seen) {
        RunLoop::main().async([live, changed] {
          if (live->load()) changed();
        });
      }
    }
  });
  return std::unique_ptr<FolderWatch>(new FolderWatch(std::move(impl)));
}

}  // namespace base
