#pragma once
// Shared by the games tests: an account session the test sets (whose token kestrel-services
// knows once `logIn` put it there), and kestrel-services started with the activity cipher's key.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/reply_page.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/support/services.h"

namespace test {

class GamesSession : public AccountSession {
 public:
  bool isLogin() const override { return account.has_value(); }
  std::optional<std::string> currentAccount() const override { return account; }
  std::optional<std::string> loginToken() const override { return token; }
  void showLogin(const std::shared_ptr<ui::ViewController>&, std::function<void(bool)> done) override {
    if (done) done(false);
  }
  // Every account logged in on the device keeps its token, as the shell's accounts do.
  std::optional<std::string> loginTokenOf(const std::string& name) const override {
    auto it = tokens.find(name);
    return it == tokens.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::optional<std::string> account, token;
  std::map<std::string, std::string> tokens;
};

struct GamesServices {
  std::unique_ptr<services::KestrelServices> running;
  std::shared_ptr<GamesSession> session = std::make_shared<GamesSession>();
  std::shared_ptr<AccountSession> previous;

  void start(const std::string& root) {
    running = startServices(root);
    base::Config::set("activity.public_key", base::files::join(root, "services/activity-public.pem"));
    previous = AccountSession::installed();
    AccountSession::install(session);
    // Every page's requests carry their page and account, as the app sets up with its session.
    ReplyPage::installScopes();
  }
  void stop() {
    AccountSession::install(previous);
    running.reset();
  }
  // A live login token of the account, known to the account service.
  std::string tokenOf(const std::string& account) {
    std::string token = "games-token-" + account;
    running->context().store().run(
        "INSERT OR REPLACE INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, ?, ?)",
        {token, account, "device", 4102444800.0});
    return token;
  }
  // The session speaks for `account` with `token` (by default the account's own).
  void logIn(const std::string& account, std::optional<std::string> token = std::nullopt) {
    session->account = account;
    session->token = token ? *token : tokenOf(account);
    session->tokens[account] = *session->token;
  }
  void logOut() {
    session->account.reset();
    session->token.reset();
  }
  // The community uids the action was reported for, in report order.
  std::vector<std::string> missionReporters(const std::string& action) {
    std::vector<std::string> uids;
    for (const auto& row : running->context().store().query("SELECT uid FROM community_task_done WHERE action = ?",
                                                             {action})) {
      uids.push_back(row.value("uid", std::string()));
    }
    return uids;
  }
  long missionReports(const std::string& action) {
    auto rows = running->context().store().query("SELECT COUNT(*) AS n FROM community_task_done WHERE action = ?",
                                                  {action});
    return rows.empty() ? 0 : rows[0].value("n", 0L);
  }
};

}  // namespace test
