/*
 * Learns the User-Agent that net::sendRawRequest sends by starting the shared loopback HTTPServer,
 * fetching its root page and keeping the echoed body. userAgent holds mutex_ for the whole
 * capture, so concurrent callers wait on a single attempt. A successful capture is cached in
 * captured_ and returned directly afterwards. uname supplies the hardware strings, and the base
 * codec does the hex.
 */
#include "kestrel/security/token/default_user_agent.h"

#include <sys/utsname.h>

#include <chrono>
#include <condition_variable>
#include <optional>

#include "kestrel/security/token/http_server.h"
#include "platform/base/codec.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/net/transport.h"

std::shared_ptr<DefaultUserAgent> DefaultUserAgent::sharedDefaultUserAgent() {
  static base::SingletonSlot<DefaultUserAgent> slot;
  return slot.get();
}

std::string DefaultUserAgent::userAgent() {
  std::lock_guard lock(mutex_);
  // Only a successful capture sets captured_, so a failed one is retried on the next call.
  if (captured_) return userAgent_;

  auto server = HTTPServer::sharedHTTPServer();
  server->start();
  // start reports failure only through the state. Here userAgent_ has never been set, so this
  // returns an empty string.
  if (server->state() != HTTPServer::Running) {
    base::log::warning("DefaultUserAgent", "cannot start the local server; no user agent");
    return userAgent_;
  }

  struct Wait {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::optional<std::string> body;
  };
  // The wait state is shared with the completion through a shared_ptr, so a reply that arrives
  // after the wait has timed out still writes into live memory rather than into this frame.
  auto wait = std::make_shared<Wait>();
  net::Request request;
  request.url = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
  request.timeoutInterval = kCaptureTimeout;
  auto transfer = net::sendRawRequest(std::move(request), [wait](const net::RawReply& reply) {
    std::lock_guard waitLock(wait->mutex);
    // Only a 200 with no error counts. Any other reply still sets done, which ends the wait early
    // without a capture.
    if (!reply.error && reply.response.statusCode == 200) wait->body = reply.body;
    wait->done = true;
    wait->changed.notify_all();
  });
  {
    // The wait is bounded: a capture that does not answer in time gives no user agent.
    std::unique_lock waitLock(wait->mutex);
    // The predicate guards against spurious wakeups, and the wait gives up after kCaptureTimeout
    // seconds (5).
    wait->changed.wait_for(waitLock, std::chrono::duration<double>(kCaptureTimeout), [&] { return wait->done; });
    if (wait->body) {
      userAgent_ = *wait->body;
      captured_ = true;
    }
  }
  // Cancelling the transfer and stopping the server happen on every path after the wait, so a
  // timed-out capture leaves neither running.
  if (transfer) transfer->cancel();
  server->stop();
  return userAgent_;
}

std::string DefaultUserAgent::userAgentWithHardwareVersion() {
  // Example: agent "A", machine "x86_64" and release "6.1" give "A x86_64/6.1". A failed capture
  // gives " x86_64/6.1", with a leading space.
  return userAgent() + " " + UIDeviceHardware::platform() + "/" + UIDeviceHardware::systemVersion();
}

namespace UIDeviceHardware {

std::string platform() {
  utsname names{};
  // A uname failure gives an empty string rather than an error.
  if (::uname(&names) != 0) return {};
  return names.machine;
}

std::string systemVersion() {
  utsname names{};
  if (::uname(&names) != 0) return {};
  return names.release;
}

}  // namespace UIDeviceHardware

namespace NSDataHex {

std::string hexString(const std::vector<unsigned char>& data) {
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), true);
}

}  // namespace NSDataHex
