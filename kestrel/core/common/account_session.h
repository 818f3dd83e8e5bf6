#pragma once
// What the lower layers of the app need of the accounts, which the shell keeps: whether a
// player is logged in, the current account and its login token, and the login screen. The shell
// installs its provider at start-up (installShellAccountSession in
// kestrel/shell/login/shell_account_session.h); until then nobody is logged in, there is no
// token and no login screen can be shown. Installing is wiring, not state: it outlives
// process-state resets.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

class AccountSession {
 public:
  virtual ~AccountSession() = default;

  virtual bool isLogin() const = 0;
  // The current user's account name, or nothing.
  virtual std::optional<std::string> currentAccount() const = 0;
  // The login token of the current account, or nothing.
  virtual std::optional<std::string> loginToken() const = 0;
  // The login token of an account the device holds one for (the current one or another it
  // logged in before), or nothing. By default only the current account's.
  virtual std::optional<std::string> loginTokenOf(const std::string& account) const {
    return currentAccount() == account ? loginToken() : std::nullopt;
  }
  // Presents the login screen from the container; the completion hears once whether the
  // player logged in.
  virtual void showLogin(const std::shared_ptr<ui::ViewController>& container,
                         std::function<void(bool)> completion) = 0;

  // The installed provider, or null.
  static std::shared_ptr<AccountSession> installed();
  static void install(std::shared_ptr<AccountSession> session);

  // Shorthands over the installed provider (logged out without one).
  static bool currentIsLogin();
  static std::optional<std::string> currentLoginToken();
  static std::optional<std::string> currentAccountName();
  static std::optional<std::string> loginTokenOfAccount(const std::string& account);
};

// The account a request or an action was made for, taken when it starts (nothing: nobody was
// logged in). Its reply applies only while that account is still the current one; an action
// that belongs to the account (a post, a report) goes on with that account's own token.
class AskedAccount {
 public:
  // The account the running work is for: the current one, except inside a reply of an
  // account's work (see platform/base/reply_scope.h), whose follow-ups are the account's it was
  // asked for, whichever is current by then.
  AskedAccount();
  explicit AskedAccount(std::optional<std::string> account) : account_(std::move(account)) {}
  const std::optional<std::string>& account() const { return account_; }
  // Whether the account asked for is the current one (both nobody counts).
  bool isCurrent() const { return account_ == AccountSession::currentAccountName(); }
  // The asked account's login token (nothing for nobody, or when the device holds none).
  std::optional<std::string> loginToken() const {
    return account_ ? AccountSession::loginTokenOfAccount(*account_) : std::nullopt;
  }

 private:
  std::optional<std::string> account_;
};
