/*
 * Routes every token-library request either to a test handler or to the platform network layer,
 * and delivers each answer on the main queue. send() copies the current handler under a mutex,
 * then wraps the caller's completion so that only its first call counts and it always runs later
 * on the main run loop. It then hands the request to the handler if one is set, or else to
 * sendOverNetwork. The handler sits in a process-wide state whose reset hook clears it, so after a
 * process-state reset, requests go back to the network.
 */
#include "kestrel/security/token/internal/transport.h"

#include <cctype>
#include <memory>
#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/net/transport.h"

namespace token_transport {
namespace {

struct HandlerState {
  std::mutex mutex;
  Handler handler;
};

// Built once on first use and never deleted, so the pointer captured by the reset hook stays valid
// for the life of the process.
HandlerState& handlerState() {
  static HandlerState* state = [] {
    auto* s = new HandlerState();
    base::registerResetHook([s] {
      std::lock_guard lock(s->mutex);
      s->handler = nullptr;
    });
    return s;
  }();
  return *state;
}

void sendOverNetwork(const Request& request, Done done) {
  net::Request out;
  out.method = request.method;
  out.url = request.url;
  out.timeoutInterval = request.timeout;
  for (auto& [name, value] : request.headers) out.headers.set(name, value);
  net::sendRawRequest(std::move(out), [done = std::move(done)](const net::RawReply& raw) {
    Response response;
    response.error = raw.error;
    response.status = raw.response.statusCode;
    // Header names are lowered as they are stored so that Response::header can match any case:
    // "Content-Type" is kept as "content-type". Two names that differ only in case keep the later
    // value.
    for (auto& [name, value] : raw.response.headers.entries()) response.headers[base::text::asciiLower(name)] = value;
    response.body = raw.body;
    done(std::move(response));
  });
}

}  // namespace

std::optional<std::string> Response::header(const std::string& name) const {
  auto it = headers.find(base::text::asciiLower(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

bool isHTTPS(const std::string& url) { return base::text::asciiLower(url.substr(0, 8)) == "https://" && url.size() > 8; }

void send(const Request& request, Done done) {
  // Exactly one call of `done`, on the main queue.
  auto once = std::make_shared<std::once_flag>();
  // The once flag and the completion are shared by every copy of the wrapper, so a handler that
  // answers twice delivers only its first answer. Even an immediate answer arrives asynchronously.
  auto shared = std::make_shared<Done>(std::move(done));
  Done onMain = [once, shared](Response response) {
    std::call_once(*once, [&] {
      base::RunLoop::main().async([shared, response = std::move(response)]() mutable {
        if (*shared) (*shared)(std::move(response));
      });
    });
  };
  // The handler is copied and the lock released before the call, so a handler that calls
  // setHandlerForTesting does not block on the same mutex.
  Handler handler;
  {
    auto& state = handlerState();
    std::lock_guard lock(state.mutex);
    handler = state.handler;
  }
  if (handler) {
    handler(request, onMain);
  } else {
    sendOverNetwork(request, onMain);
  }
}

void setHandlerForTesting(Handler handler) {
  auto& state = handlerState();
  std::lock_guard lock(state.mutex);
  state.handler = std::move(handler);
}

}  // namespace token_transport
