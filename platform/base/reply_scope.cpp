#include "platform/base/reply_scope.h"

#include <utility>

#include "platform/base/run_loop.h"

namespace base {

namespace {

struct ReplyScopeState {
  std::shared_ptr<ReplyScope> scope;
  bool reply = false;
  int passed = 0;
};

ReplyScopeState& replyScopeState() {
  thread_local ReplyScopeState state;
  return state;
}

std::function<std::shared_ptr<ReplyScope>()>& replyScopeDefault() {
  static std::function<std::shared_ptr<ReplyScope>()> make;
  return make;
}

}  // namespace

std::shared_ptr<ReplyScope> ReplyScope::current() { return replyScopeState().scope; }
bool ReplyScope::isReply() { return replyScopeState().reply && replyScopeState().scope; }

std::shared_ptr<ReplyScope> ReplyScope::ofRequest() {
  if (auto scope = current()) return scope->forRequest();
  // The default looks at the pages: only the main thread may.
  if (const auto& make = replyScopeDefault(); make && RunLoop::isMainThread()) return make();
  return nullptr;
}

void ReplyScope::setDefault(std::function<std::shared_ptr<ReplyScope>()> make) { replyScopeDefault() = std::move(make); }

bool ReplyScope::mayReachUser() {
  const auto& state = replyScopeState();
  return !state.reply || !state.scope || state.passed > 0 || state.scope->reachesUser();
}

ReplyScope::Entered::Entered(std::shared_ptr<ReplyScope> scope, bool reply) {
  auto& state = replyScopeState();
  outerScope_ = std::exchange(state.scope, std::move(scope));
  outerReply_ = std::exchange(state.reply, reply);
}

ReplyScope::Entered::~Entered() {
  auto& state = replyScopeState();
  state.scope = std::move(outerScope_);
  state.reply = outerReply_;
}

ReplyScope::Passed::Passed() { ++replyScopeState().passed; }
ReplyScope::Passed::~Passed() { --replyScopeState().passed; }

std::function<void()> ReplyScope::carried(std::function<void()> block) {
  const auto& state = replyScopeState();
  if (!state.scope || !block) return block;
  return [scope = state.scope, reply = state.reply, block = std::move(block)] {
    Entered entered(scope, reply);
    block();
  };
}

}  // namespace base
