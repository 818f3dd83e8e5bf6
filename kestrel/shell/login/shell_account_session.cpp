/*
 * Fits the shell's singletons to the AccountSession interface. Login state and the current account
 * come from TVQGameUserAccountManager, tokens come from TVQGameUserManager, and the login screen
 * comes from TVQLoginViewController::showLogin. installShellAccountSession installs the reply-page
 * scopes, then installs this adapter unless an instance of it is already installed.
 */
#include "kestrel/shell/login/shell_account_session.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"

namespace {

class ShellAccountSession : public AccountSession {
 public:
  bool isLogin() const override { return TVQGameUserAccountManager::sharedUserAccountManager()->isLogin(); }
  std::optional<std::string> currentAccount() const override {
    auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
    // A nil account gives nullopt. Any other value is turned into text by description().
    if (!user || user->account.isNil()) return std::nullopt;
    return user->account.description();
  }
  std::optional<std::string> loginToken() const override {
    // Goes through loadToekn, so the current user's account must be text to get a token.
    return TVQGameUserManager::shareUserManager()->loadToekn();
  }
  std::optional<std::string> loginTokenOf(const std::string& account) const override {
    return TVQGameUserManager::shareUserManager()->loadTokenWithAccount(account);
  }
  void showLogin(const std::shared_ptr<ui::ViewController>& container,
                 std::function<void(bool)> completion) override {
    TVQLoginViewController::showLogin(container, std::move(completion));
  }
};

}  // namespace

void installShellAccountSession() {
  // Runs on every call, including one that installs nothing.
  ReplyPage::installScopes();
  // The type check means repeated calls keep the first adapter instead of replacing it.
  if (std::dynamic_pointer_cast<ShellAccountSession>(AccountSession::installed())) return;
  AccountSession::install(std::make_shared<ShellAccountSession>());
}
