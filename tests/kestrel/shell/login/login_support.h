#pragma once
// The log-in pages against kestrel-services: a key window with a plain root page, the account
// models and session installed, and helpers to find the notices a page shows.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class LoginPagesTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = startServices(root());
    ASSERT_TRUE(services);
    // As at launch, the device has its uuid before anybody logs in.
    bool known = false;
    users()->requestUUID([&](const auto& uuid) { known = uuid.has_value(); });
    ASSERT_TRUE(runUntil([&] { return known; }));
    container = ui::ViewController::make();
    window->setRootViewController(container);
    settle();
  }
  void TearDown() override {
    services.reset();
    base::Config::reset();
    UIKitTest::TearDown();
  }

  std::shared_ptr<TVQGameUserAccountManager> accounts() { return TVQGameUserAccountManager::sharedUserAccountManager(); }
  std::shared_ptr<TVQGameUserManager> users() { return TVQGameUserManager::shareUserManager(); }
  // kestrel01 logged in the way the login screen does it: bound, then its user joins the accounts.
  void logIn() {
    bool bound = false;
    users()->bindAccount("kestrel01", "kestrel-pass-01", 1, [&](auto, int status, auto) { bound = status == 0; });
    ASSERT_TRUE(runUntil([&] { return bound; }));
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "kestrel01";
    accounts()->addUsetItem(user);
  }

  // The texts of the notices showing anywhere in the window.
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    collect(window, texts);
    return texts;
  }
  bool showsNotice(const std::string& text) const {
    for (const auto& shown : notices()) {
      if (shown == text) return true;
    }
    return false;
  }
  // Lets the notices fade so the next one is found alone.
  void clearNotices() { settle(3.5); }

  void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    field->setText("");
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::input::typeText(text));
  }
  // Waits for replies and lets animations run (virtual time moves a tenth of a second at a
  // time while nothing is ready).
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      if (runUntil(done, 0.1)) {
        settle();
        return true;
      }
      advance(0.1);
    }
    return false;
  }

  std::unique_ptr<services::KestrelServices> services;
  ui::ViewControllerPtr container;

 private:
  static void collect(const ui::ViewPtr& view, std::vector<std::string>& texts) {
    if (!view || view->isHidden()) return;
    if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) {
      if (hud->labelText()) texts.push_back(*hud->labelText());
      if (hud->detailsLabelText()) texts.push_back(*hud->detailsLabelText());
    }
    for (const auto& sub : view->subviews()) collect(sub, texts);
  }
};

}  // namespace test
