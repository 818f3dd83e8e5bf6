/*
 * Keeps the single installed AccountSession behind a mutex and answers the static shorthands from
 * it, while AskedAccount picks its account when it is built. Each shorthand takes one snapshot
 * through installed(), so a provider swapped in meanwhile cannot change its answer halfway.
 */
#include "kestrel/core/common/account_session.h"

#include <mutex>

#include "platform/base/reply_scope.h"

namespace {

// Function-local statics exist from the first call, so asking before any install finds an empty
// slot.
std::mutex& sessionMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<AccountSession>& sessionSlot() {
  static std::shared_ptr<AccountSession> session;
  return session;
}

}  // namespace

std::shared_ptr<AccountSession> AccountSession::installed() {
  std::lock_guard lock(sessionMutex());
  return sessionSlot();
}

void AccountSession::install(std::shared_ptr<AccountSession> session) {
  std::lock_guard lock(sessionMutex());
  sessionSlot() = std::move(session);
}

bool AccountSession::currentIsLogin() {
  auto session = installed();
  return session && session->isLogin();
}

std::optional<std::string> AccountSession::currentAccountName() {
  auto session = installed();
  return session ? session->currentAccount() : std::nullopt;
}

std::optional<std::string> AccountSession::currentLoginToken() {
  auto session = installed();
  return session ? session->loginToken() : std::nullopt;
}

std::optional<std::string> AccountSession::loginTokenOfAccount(const std::string& account) {
  auto session = installed();
  return session ? session->loginTokenOf(account) : std::nullopt;
}

// Inside a reply whose work names an account, that name wins. Otherwise it is the current account,
// or nothing when no provider is installed.
AskedAccount::AskedAccount() {
  if (base::ReplyScope::isReply()) {
    if (auto work = base::ReplyScope::current()->account()) {
      account_ = std::move(work->name);
      return;
    }
  }
  account_ = AccountSession::currentAccountName();
}
