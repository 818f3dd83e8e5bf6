/*
 * Keeps, for each thread, the Snapshot the running code stands in and a count of live Passed
 * guards. Entered swaps a snapshot in and restores the outer one when it is destroyed. carried
 * captures the current snapshot so that a queued block enters it again when it runs. ofRequest and
 * ofReply work out a request's scope from the current snapshot, the detached flag or the installed
 * default.
 */
#include "platform/base/reply_scope.h"

#include <utility>

#include "platform/base/run_loop.h"

namespace base {

namespace {

struct ReplyScopeState {
  ReplyScope::Snapshot at;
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

std::shared_ptr<ReplyScope> ReplyScope::current() { return replyScopeState().at.scope; }
bool ReplyScope::isReply() { return replyScopeState().at.reply && replyScopeState().at.scope; }

std::shared_ptr<ReplyScope> ReplyScope::ofRequest() {
  const auto& at = replyScopeState().at;
  if (at.scope) return at.scope->forRequest();
  // Detached code gets no scope, even when a default is installed.
  if (at.detached) return nullptr;
  // The default looks at the pages: only the main thread may.
  if (const auto& make = replyScopeDefault(); make && RunLoop::isMainThread()) return make();
  return nullptr;
}

ReplyScope::Snapshot ReplyScope::ofReply() {
  // The reply is detached only when the request was sent from detached code that had no scope.
  const bool detached = replyScopeState().at.detached && !replyScopeState().at.scope;
  return Snapshot{ofRequest(), true, detached};
}

void ReplyScope::setDefault(std::function<std::shared_ptr<ReplyScope>()> make) { replyScopeDefault() = std::move(make); }

bool ReplyScope::mayReachUser() {
  const auto& state = replyScopeState();
  // Lets the code through when any one of these holds: it is not a reply, there is no scope, a
  // Passed guard is alive on this thread, or the scope still reaches the user.
  return !state.at.reply || !state.at.scope || state.passed > 0 || state.at.scope->reachesUser();
}

void ReplyScope::accountMadeCurrent(const std::optional<std::string>& name) {
  if (isReply()) replyScopeState().at.scope->takeAccount(name);
}

ReplyScope::Snapshot ReplyScope::Snapshot::now() { return replyScopeState().at; }

ReplyScope::Entered::Entered(Snapshot snapshot) : outer_(std::exchange(replyScopeState().at, std::move(snapshot))) {}

ReplyScope::Entered::~Entered() { replyScopeState().at = std::move(outer_); }

ReplyScope::Passed::Passed() { ++replyScopeState().passed; }
ReplyScope::Passed::~Passed() { --replyScopeState().passed; }

std::function<void()> ReplyScope::carried(std::function<void()> block) {
  auto at = Snapshot::now();
  // A block queued from nowhere is returned unwrapped, so there is nothing to enter later.
  if (!at.matters() || !block) return block;
  return [at = std::move(at), block = std::move(block)] {
    Entered entered(at);
    block();
  };
}

}  // namespace base
