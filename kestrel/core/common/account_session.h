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
};
