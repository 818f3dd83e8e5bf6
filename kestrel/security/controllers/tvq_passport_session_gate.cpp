#include "kestrel/security/controllers/tvq_passport_session_gate.h"

#include "kestrel/security/views/security_notices.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/view_controller.h"

void TVQPassportSessionGate::validate(const std::shared_ptr<ui::ViewController>& page,
                                      std::function<void(bool)> block) const {
  auto manager = TVQAuthTokenManager::sharedManager();
  if (!manager->shouldDownloadSessionIDed()) {
    if (settled) settled();
    if (block) block(true);
    return;
  }
  std::weak_ptr<ui::ViewController> weakPage = page;
  TVQPassportSessionGate gate = *this;
  manager->loginAuthCompletion([weakPage, gate, block](std::int32_t status, const TVQAuthTokenManager::Message& message) {
    auto page = weakPage.lock();
    if (!page) return;
    if (gate.settled) gate.settled();
    if (status != 0) {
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
        gate.container, [weakPage, gate, block, dialog, givenUp](const std::string& code) {
          auto page = weakPage.lock();
          auto shown = dialog->lock();
          if (!page || !shown) return;
          // The sixth digit typed again (or the return key) while a check is out checks nothing.
          auto pass = ControlRequest::hold(*shown);
          if (!pass) return;
          UIViewControllerAdditions::startLoadingHUDWithText(*page, "验证中...", true, SecurityNotices::raisedPoint());
          TVQAuthTokenManager::sharedManager()->verifyPhoneMessge(
              code, [weakPage, gate, block, dialog, givenUp, pass](const auto&, std::int32_t status,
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
                if (auto shown = dialog->lock()) shown->dismiss();
                if (gate.keepAlert) gate.keepAlert(nullptr);
                if (block) block(true);
              });
        });
    *dialog = alert;
    alert->setOnDismissBlock([weakPage, gate, givenUp] {
      *givenUp = true;
      if (weakPage.lock() && gate.closed) gate.closed();
    });
    if (gate.keepAlert) gate.keepAlert(alert);
  });
}
