// The login gate: with a current user the block runs at once; without one the login screen
// is presented on the container and the block hears how the login ended, once.
#include <gtest/gtest.h>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

class LoginGateTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    installShellAccountSession();
    window->setRootViewController(screen);
    runUntilIdle();
  }
  void settle() {
    advance(ui::ViewController::kModalTransitionDuration + 0.1);
    runUntilIdle();
  }
  std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
};

TEST_F(LoginGateTest, ALoggedInPlayerPassesAtOnce) {
  TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(
      std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>());
  std::vector<bool> answers;
  TVQGameCommon::checkLoginStatusCompletion([&](bool ok) { answers.push_back(ok); }, screen);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(LoginGateTest, ALoggedOutPlayerGetsTheLoginScreenAndItsAnswerOnce) {
  std::vector<bool> answers;
  TVQGameCommon::checkLoginStatusCompletion([&](bool ok) { answers.push_back(ok); }, screen);
  settle();
  // The login screen comes as the root of its own navigation controller.
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
  ASSERT_TRUE(navigation);
  auto login = std::dynamic_pointer_cast<TVQLoginViewController>(navigation->viewControllers().front());
  ASSERT_TRUE(login);
  EXPECT_TRUE(answers.empty());

  login->finish(true);
  login->finish(false);  // a second report is not heard
  settle();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(screen->presentedViewController());

  // Without a container nothing is shown and nothing is answered.
  TVQGameCommon::checkLoginStatusCompletion([&](bool ok) { answers.push_back(ok); }, nullptr);
  EXPECT_EQ(answers.size(), 1u);
}

}  // namespace
