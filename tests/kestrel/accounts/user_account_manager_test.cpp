// The current user, the bound accounts and the login tokens, kept across launches.
#include <gtest/gtest.h>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "platform/sdk/share.h"
#include "platform/ui/components/alert_view.h"
#include "tests/support/fixture.h"

namespace {

using User = TVQGameChannelUserProfileChannelUserInfoModel;

std::shared_ptr<User> user(const std::string& account, const std::string& name) {
  auto u = std::make_shared<User>();
  u->account = account;
  u->uname = name;
  return u;
}

std::vector<std::string> accountsOf(const std::vector<std::shared_ptr<User>>& users) {
  std::vector<std::string> out;
  for (auto& u : users) out.push_back(u->account.description() + ":" + u->uname.description());
  return out;
}

class UserAccountManagerTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
  std::shared_ptr<TVQGameUserAccountManager> accounts() { return TVQGameUserAccountManager::sharedUserAccountManager(); }
};

TEST_F(UserAccountManagerTest, CurrentUserAndBoundAccountsSurviveARelaunch) {
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());
  ASSERT_TRUE(accounts()->loginingUser());

  accounts()->addUsetItem(user("alice", "Alice"));
  accounts()->addUsetItem(user("bob", "Bob"));           // joins the list, alice stays current
  accounts()->addUsetItem(user("alice", "Alice"));       // equal in every field: nothing
  accounts()->addUsetItem(user("carol", "Carol"));
  EXPECT_EQ(accounts()->currentUser()->account, "alice");
  EXPECT_EQ(accountsOf(accounts()->usersArray()),
            (std::vector<std::string>{"alice:Alice", "bob:Bob", "carol:Carol"}));

  // A fresh model of the current account takes its place.
  accounts()->updateCurrentUser(user("alice", "Alice 2"));
  relaunch();
  registerCoreModels();
  ASSERT_TRUE(accounts()->isLogin());
  EXPECT_EQ(accounts()->currentUser()->uname, "Alice 2");
  EXPECT_EQ(accountsOf(accounts()->usersArray()),
            (std::vector<std::string>{"alice:Alice 2", "bob:Bob", "carol:Carol"}));

  // A switch holds for this run only; an account that is not listed is refused.
  bool switched = false;
  accounts()->switchCurrentUser(accounts()->usersArray()[1], [&](bool ok) { switched = ok; });
  EXPECT_TRUE(switched);
  EXPECT_EQ(accounts()->currentUser()->account, "bob");
  accounts()->switchCurrentUser(user("mallory", "M"), [&](bool ok) { switched = ok; });
  EXPECT_FALSE(switched);
  EXPECT_EQ(accounts()->currentUser()->account, "bob");
  relaunch();
  registerCoreModels();
  EXPECT_EQ(accounts()->currentUser()->account, "alice");

  // A refresh after the switch stores the new account.
  accounts()->switchCurrentUser(accounts()->usersArray()[1], nullptr);
  accounts()->updateCurrentUser(user("bob", "Bob"));
  relaunch();
  EXPECT_EQ(accounts()->currentUser()->account, "bob");
}

TEST_F(UserAccountManagerTest, DeletingAnotherAccountKeepsTheCurrentUser) {
  accounts()->addUsetItem(user("alice", "Alice"));
  accounts()->addUsetItem(user("bob", "Bob"));

  // The unbind gets no answer here (no account server): the account leaves the list anyway.
  accounts()->deleteUser(accounts()->usersArray()[1]);
  runUntilIdle();
  EXPECT_EQ(accountsOf(accounts()->usersArray()), std::vector<std::string>{"alice:Alice"});
  relaunch();
  ASSERT_TRUE(accounts()->isLogin());
  EXPECT_EQ(accounts()->currentUser()->account, "alice");

  // Deleting the current account forgets it for the next launch.
  accounts()->deleteUser(accounts()->currentUser());
  runUntilIdle();
  relaunch();
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());
}

TEST_F(UserAccountManagerTest, LogoutForgetsEveryAccountAndTokenFailedSaysSoFirst) {
  accounts()->tokenFailed();  // nobody logged in: nothing shown
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());

  // Logged in with Weibo authorised: the alert is on screen and the authorisation is gone.
  for (const char* service : {sdk::kShareToSina, sdk::kShareToTencent}) sdk::ShareSDK::authorize(service, nullptr);
  ASSERT_TRUE(sdk::ShareSDK::isAuthorized(sdk::kShareToSina));
  accounts()->addUsetItem(user("alice", "Alice"));
  accounts()->addUsetItem(user("bob", "Bob"));
  accounts()->tokenFailed();
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_EQ(panels.size(), 1u);
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(panels[0]);
  ASSERT_TRUE(alert);
  EXPECT_FALSE(alert->title());
  EXPECT_EQ(alert->message(), "您的帐号已过期，请重新登录");
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "确定");
  EXPECT_FALSE(sdk::ShareSDK::isAuthorized(sdk::kShareToSina));
  EXPECT_FALSE(sdk::ShareSDK::isAuthorized(sdk::kShareToTencent));
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());
  runUntilIdle();
  relaunch();
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());

  // Logging the current account out unbinds it and keeps the others; nobody is current
  // from that moment on, also for the next launch.
  accounts()->addUsetItem(user("alice", "Alice"));
  accounts()->addUsetItem(user("bob", "Bob"));
  accounts()->logoutCurrentUser();
  EXPECT_FALSE(accounts()->isLogin());
  relaunch();
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_EQ(accountsOf(accounts()->usersArray()), std::vector<std::string>{"bob:Bob"});
}

TEST_F(UserAccountManagerTest, LoginTokensPersistUntilTheUuidIsRenewed) {
  auto users = TVQGameUserManager::shareUserManager();
  users->setupToken("t-1", "Alice");
  users->setupToken("", "bob");  // nothing without a token
  relaunch();
  users = TVQGameUserManager::shareUserManager();
  EXPECT_EQ(users->loadTokenWithAccount("alice"), "t-1");
  EXPECT_FALSE(users->loadTokenWithAccount("bob"));
  EXPECT_FALSE(users->loadToekn());  // nobody is current

  users->reloadUUID();
  EXPECT_FALSE(users->loadTokenWithAccount("alice"));
  runUntilIdle();
  relaunch();
  EXPECT_FALSE(TVQGameUserManager::shareUserManager()->loadTokenWithAccount("alice"));
}

}  // namespace
