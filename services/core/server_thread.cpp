/*
 * Runs an io_context on its own thread and marks server sockets close-on-exec. serveOnThread keeps
 * calling run() after a handler throws, logging it under the thread's name, and ends only when
 * run() returns normally.
 */
#include "services/core/server_thread.h"

#include <fcntl.h>

#include <exception>

#include "platform/base/log.h"

namespace services {

std::thread serveOnThread(boost::asio::io_context& ioc, std::string name) {
  // ioc is captured by reference and must outlive the thread.
  return std::thread([&ioc, name = std::move(name)] {
    for (;;) {
      try {
        ioc.run();
        return;
      } catch (const std::exception& e) {
        base::log::error("kestrel-services", name + " io thread: " + e.what());
      } catch (...) {
        base::log::error("kestrel-services", name + " io thread failed");
      }
    }
  });
}

void keepFromChildren(int socket) {
  if (socket < 0) return;
  // If F_GETFD fails, the socket is left unchanged.
  const int flags = ::fcntl(socket, F_GETFD);
  if (flags >= 0) ::fcntl(socket, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace services
