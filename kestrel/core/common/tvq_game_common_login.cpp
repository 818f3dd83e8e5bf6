// The login gate, kept apart from the other helpers: it is the only one that needs the login
// screen, which the shell provides through AccountSession.
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/tvq_game_common.h"

void TVQGameCommon::checkLoginStatusCompletion(std::function<void(bool)> completion,
                                               const std::shared_ptr<ui::ViewController>& container) {
  auto session = AccountSession::installed();
  if (session && session->isLogin()) {
    if (completion) completion(true);
    return;
  }
  if (!container || !session) return;
  session->showLogin(container, std::move(completion));
}
