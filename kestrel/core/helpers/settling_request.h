#pragma once
// A toggle's requests: at most one out at a time. The screen flips at every tap; a tap while a
// request is out is kept (a later one replaces it) and sent when that request ends, unless the
// server already holds that value, so the server settles where the screen's last tap left it.
//
//   favourite_.set(on, [](bool on, SettlingRequest<bool>::Done done) {
//     send(on, [done](bool ok) { done(ok); ... });   // its end, success or failure
//   });
//
// A completion dropped unanswered ends its request as a failure. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/reply_scope.h"

template <class T>
class SettlingRequest {
 public:
  // Ends the request: whether the server took the value.
  using Done = std::function<void(bool took)>;
  using Send = std::function<void(const T& value, Done done)>;

  // What the server holds now, as the page last loaded it; a tap equal to it sends nothing.
  // Ignored while a request is out: its end knows better than a load sent before it.
  void setServerValue(T value) {
    if (!state_->out) state_->server = std::move(value);
  }
  // The user chose `value`: sent at once when nothing is out, else kept for the request's end.
  void set(T value, Send send) {
    state_->wanted = std::move(value);
    // A tap kept for a request's end still goes out from where it was made (its page, the
    // account current then), not as that request's reply: another account may be current by then.
    state_->send = [send = std::move(send), at = base::ReplyScope::Snapshot::now()](const T& chosen, Done done) {
      base::ReplyScope::Entered entered(at);
      send(chosen, std::move(done));
    };
    if (!state_->out) start(state_);
  }
  bool out() const { return state_->out; }
  const std::optional<T>& serverValue() const { return state_->server; }
  // What the screen shows while a request is out: the last tap's value (kept for the request's
  // end, or the one being sent); nothing when none is out. A page that redraws its toggles
  // meanwhile shows this rather than the server's value, so a toggle does not flip back under
  // the finger while its change is on its way.
  std::optional<T> pendingValue() const {
    if (!state_->out) return std::nullopt;
    return state_->wanted ? state_->wanted : state_->sending;
  }

 private:
  struct State {
    bool out = false;
    std::optional<T> wanted;
    std::optional<T> server;
    std::optional<T> sending;
    Send send;
  };
  // One request's end, called at most once; its last copy going unanswered ends it as a failure.
  struct End {
    std::weak_ptr<State> state;
    T value;
    bool ended = false;
    End(std::weak_ptr<State> s, T v) : state(std::move(s)), value(std::move(v)) {}
    End(const End&) = delete;
    End& operator=(const End&) = delete;
    ~End() { finish(false); }
    void finish(bool took) {
      if (ended) return;
      ended = true;
      auto s = state.lock();
      if (!s) return;
      s->out = false;
      s->sending.reset();
      if (took) s->server = value;
      start(s);
    }
  };

  static void start(const std::shared_ptr<State>& s) {
    if (!s->wanted) return;
    T value = std::move(*s->wanted);
    s->wanted.reset();
    if (s->server && *s->server == value) return;
    s->out = true;
    s->sending = value;
    auto end = std::make_shared<End>(s, value);
    Send send = s->send;  // the request may set a new one
    send(value, [end](bool took) { end->finish(took); });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};
