// The login gate, kept apart from the other helpers: it is the only one that needs the login
// screen.
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/shell/accounts/tvq_game_user_account_manager.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"

void TVQGameCommon::checkLoginStatusCompletion(std::function<void(bool)> completion,
                                               const std::shared_ptr<ui::ViewController>& container) {
  if (TVQGameUserAccountManager::sharedUserAccountManager()->isLogin()) {
    if (completion) completion(true);
    return;
  }
  if (!container) return;
  TVQLoginViewController::showLogin(container, std::move(completion));
}
