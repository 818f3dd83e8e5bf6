// Pictures of the log-in pages and the account management page, drawn with real glyphs into the
// build's pictures folder (<build>/pictures/kestrel_app/shell).
#include <gtest/gtest.h>

#include <filesystem>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// Pictures are drawn with FreeType glyphs when a FreeType backend can be created. Otherwise the
// backend already in place stays, and TearDown always puts it back.
class AccountPagesPictureTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    // The current backend is kept before the swap so that TearDown can restore it.
    fixed_ = ui::fontBackend();
    if (auto real = ui::FreeTypeFontBackend::create()) ui::setFontBackend(real);
  }
  void TearDown() override {
    ui::setFontBackend(fixed_);
    UIKitTest::TearDown();
  }
  // Without KESTREL_PICTURES_DIR the folder is taken relative to the working directory.
  // create_directories does nothing if the folder exists, and the window is laid out first so the
  // PNG, written at scale 2, shows the final frames.
  void savePicture(const std::string& name) {
#ifdef KESTREL_PICTURES_DIR
    auto folder = std::filesystem::path(KESTREL_PICTURES_DIR) / "shell";
#else
    auto folder = std::filesystem::current_path() / "pictures" / "shell";
#endif
    std::filesystem::create_directories(folder);
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::Renderer::writePNG(*window, (folder / (name + ".png")).string(), 2));
  }
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user(const std::string& account,
                                                                      const std::string& name) {
    auto made = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    made->account = account;
    // An empty name leaves uname at the model's default instead of setting it to "".
    if (!name.empty()) made->uname = name;
    return made;
  }

 private:
  std::shared_ptr<ui::FontBackend> fixed_;
};

TEST_F(AccountPagesPictureTest, LoginBindingAndSmsCheckPages) {
  auto login = std::make_shared<TVQLoginViewController>();
  auto navigation = showInNavigation(login);
  settle();
  EXPECT_TRUE(login->userNameTf()->isFirstResponder());
  ui::input::typeText("kestrel01");
  // The password is set without typing, and textFieldChanged is then called so that the enabled
  // check below sees both fields filled.
  login->passwordTf()->setText("secret");
  login->textFieldChanged();
  settle();
  EXPECT_TRUE(login->loginButton()->isEnabled());
  savePicture("login");

  auto bindPage = std::make_shared<TVQBindViewController>();
  navigation->pushViewController(bindPage, false);
  settle();
  bindPage->identTf()->setText("0055");
  bindPage->phoneTf()->setText("13900000009");
  bindPage->calculateNum();
  settle();
  savePicture("phone_binding");

  auto auth = std::make_shared<TVQAuthViewController>();
  navigation->pushViewController(auth, false);
  settle();
  settle(3.5);  // the send at appearance finds no network here; its notice goes
  auth->handlePhoneNum("138****0002", true);
  settle();
  savePicture("sms_check");
}

TEST_F(AccountPagesPictureTest, AccountManagementPage) {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  accounts->addUsetItem(user("kestrel01", "红隼一号"));
  // This second account has no name, so the page shows one account with uname set and one without.
  accounts->addUsetItem(user("kestrel02", ""));
  auto page = std::make_shared<TVQAccountManagerTableViewController>();
  showInNavigation(page);
  settle();
  savePicture("account_management");

  // The personal information page of the current account, with the birthday panel up.
  auto current = user("kestrel01", "红隼一号");
  current->birth = "631152000.000000";
  current->sex = ModelValue::integer(1);
  accounts->updateCurrentUser(current);
  auto personal = std::make_shared<TVQGamePersonalInfomationTableViewController>();
  showInNavigation(personal);
  settle();
  // The current user set just above determines these five rows.
  EXPECT_EQ(personal->rows().size(), 5u);
  savePicture("personal_information");
  // The birthday panel is opened on the same page, and a second picture is saved with it up.
  personal->changeBirth();
  settle();
  savePicture("personal_information_birthday");
}

}  // namespace
