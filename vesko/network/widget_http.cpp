/*
 * Sends one GET, either through a handler a test installed or through the platform transport, and
 * passes the reply through a once-only wrapper that posts it to the main run loop. The handler
 * lives in a process-wide State made on first use and guarded by a mutex; a reset hook empties it.
 */
#include "vesko/network/widget_http.h"

#include <memory>
#include <mutex>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/net/transport.h"

namespace WidgetHTTP {
namespace {

struct State {
  std::mutex mutex;
  Handler handler;
};

State& state() {
  // The State is made once and never freed; the reset hook clears only the handler, so a test's
  // handler does not outlive a process-state reset.
  static State* s = [] {
    auto* made = new State();
    base::registerResetHook([made] {
      std::lock_guard lock(made->mutex);
      made->handler = nullptr;
    });
    return made;
  }();
  return *s;
}

}  // namespace

void get(const std::string& url, double timeout, Done done) {
  // call_once lets `done` run at most once, even when a handler answers twice or from several
  // threads; later answers are dropped.
  auto once = std::make_shared<std::once_flag>();
  auto shared = std::make_shared<Done>(std::move(done));
  Done onMain = [once, shared](Reply reply) {
    std::call_once(*once, [&] {
      base::RunLoop::main().async([shared, reply = std::move(reply)]() mutable {
        if (*shared) (*shared)(std::move(reply));
      });
    });
  };
  Handler handler;
  {
    // The handler is copied under the lock and called outside it, so a handler that calls get or
    // setHandlerForTesting does not block on the non-recursive mutex.
    std::lock_guard lock(state().mutex);
    handler = state().handler;
  }
  if (handler) {
    handler(url, onMain);
    return;
  }
  net::Request request;
  request.method = "GET";
  request.url = url;
  request.timeoutInterval = timeout;
  // A transport error and the HTTP status are passed on as they are; a failing status is not
  // turned into an error here.
  net::sendRawRequest(std::move(request), [onMain](const net::RawReply& raw) {
    Reply reply;
    reply.error = raw.error;
    reply.status = raw.response.statusCode;
    reply.body = raw.body;
    onMain(std::move(reply));
  });
}

void setHandlerForTesting(Handler handler) {
  std::lock_guard lock(state().mutex);
  state().handler = std::move(handler);
}

}  // namespace WidgetHTTP
