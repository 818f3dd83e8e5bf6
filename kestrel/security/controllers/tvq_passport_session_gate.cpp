#include "kestrel/security/controllers/tvq_passport_session_gate.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/security/views/security_notices.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/process_state.h"
#include "platform/ui/controllers/view_controller.h"

namespace {

// The passport login in progress: its hold, and its SMS dialog once that shows. A dialog taken
// out of its window without its close button (its page gone) no longer holds the login.
struct PassportLoginInProgress {
  RequestGate::Pass hold;
  std::weak_ptr<TVQLoginVerifyAlertView> dialog;
  bool dialogShown = false;
  bool abandoned() const {
    auto shown = dialog.lock();
    return dialogShown && (!shown || !shown->window());
  }
};

PassportLoginInProgress& passportLoginInProgress() {
  static base::SingletonSlot<PassportLoginInProgress> slot;
  return *slot.get();
}

}  // namespace

std::string TVQPassportSessionGate::loginResource() {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return std::string("passport login ") + (user ? user->account.description() : std::string());
}

void TVQPassportSessionGate::validate(const std::shared_ptr<ui::ViewController>& page,
                                      std::function<void(bool)> block) const {
  auto manager = TVQAuthTokenManager::sharedManager();
  if (!manager->shouldDownloadSessionIDed()) {
    if (settled) settled();
    if (block) block(true);
    return;
  }
  // The account's one passport login, from its request to the end of its SMS dialog: a second
  // switch (of this page or another) asking meanwhile sends nothing and shows the server's state.
  auto& inProgress = passportLoginInProgress();
  if (inProgress.abandoned()) {
    inProgress.hold.release();
    inProgress = {};
  }
  auto login = ControlRequest::holdResource(loginResource());
  if (!login) {
    if (failed) failed();
    if (block) block(false);
    return;
  }
  inProgress = {login, {}, false};
  std::weak_ptr<ui::ViewController> weakPage = page;
  TVQPassportSessionGate gate = *this;
  manager->loginAuthCompletion([weakPage, gate, block, login](std::int32_t status, const TVQAuthTokenManager::Message& message) {
    auto page = weakPage.lock();
    if (!page) return login.release();
    if (gate.settled) gate.settled();
    if (status != 0) {
      login.release();
      if (gate.failed) gate.failed();
      UIViewControllerAdditions::showHUD(*page, message.value_or(""), true);
      if (block) block(false);
      return;
    }
    auto dialog = std::make_shared<std::weak_ptr<TVQLoginVerifyAlertView>>();
    // The player closed the dialog: the check was given up, and a verification answering after
    // that passes nothing on (no bind, unbind, lock or game change follows it).
    auto givenUp = std::make_shared<bool>(false);
    auto alert = TVQLoginVerifyAlertView::showAlertViewInView(
        gate.container, [weakPage, gate, block, dialog, givenUp, login](const std::string& code) {
          auto page = weakPage.lock();
          auto shown = dialog->lock();
          if (!page || !shown) return;
          // The sixth digit typed again (or the return key) while a check is out checks nothing.
          auto pass = ControlRequest::hold(*shown);
          if (!pass) return;
          UIViewControllerAdditions::startLoadingHUDWithText(*page, "验证中...", true, SecurityNotices::raisedPoint());
          TVQAuthTokenManager::sharedManager()->verifyPhoneMessge(
              code, [weakPage, gate, block, dialog, givenUp, pass, login](const auto&, std::int32_t status,
                                                                          const auto& message) {
                pass.release();
                auto page = weakPage.lock();
                if (!page) return;
                UIViewControllerAdditions::stopLoadingHUD(*page);
                if (*givenUp) return;
                if (status != 0) {
                  if (gate.failed) gate.failed();
                  UIViewControllerAdditions::showHUD(*page, message.value_or(""), true, SecurityNotices::raisedPoint());
                  return;
                }
                login.release();
                if (auto shown = dialog->lock()) shown->dismiss();
                if (gate.keepAlert) gate.keepAlert(nullptr);
                if (block) block(true);
              });
        });
    *dialog = alert;
    passportLoginInProgress().dialog = alert;
    passportLoginInProgress().dialogShown = true;
    alert->setOnDismissBlock([weakPage, gate, givenUp, login] {
      login.release();
      *givenUp = true;
      if (weakPage.lock() && gate.closed) gate.closed();
    });
    if (gate.keepAlert) gate.keepAlert(alert);
  });
}
