// The personal tab's profile reply, or a profile update's, comes late, after the player switched
// to another bound account or logged out by tapping through the pages: it changes no account,
// and the bound accounts stay as they were.
#include <nlohmann/json.hpp>

#include "kestrel/personal/tab/tvq_game_person_info_table_vc.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "tests/kestrel/personal/settings_logout.h"

namespace {

class ProfileReplyTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    // Both seed players are bound on this device, player1 current.
    for (const char* account : {"player1", "player2"}) {
      auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
      user->account = account;
      user->uid = ModelValue(std::string(account) == "player1" ? "1001" : "1002");
      accounts()->addUsetItem(user);
      TVQGameUserManager::shareUserManager()->setupToken(std::string("seed-token-") + account, account);
    }
  }
  static std::shared_ptr<TVQGameUserAccountManager> accounts() {
    return TVQGameUserAccountManager::sharedUserAccountManager();
  }
  static std::vector<std::string> boundAccounts() {
    std::vector<std::string> names;
    for (const auto& user : accounts()->usersArray()) names.push_back(user->account.description());
    return names;
  }
  // The personal tab shown in tab 3, its profile request (and everything the community service
  // answers next) held back by the server unless `slow` is off.
  void showPersonalTabWithSlowProfile(bool slow = true) {
    if (slow) holdCommunityReplies(4, "0.6");
    tabs = ui::TabBarController::make();
    std::vector<ui::ViewControllerPtr> roots;
    for (int i = 0; i < 3; ++i) roots.push_back(std::make_shared<ui::NavigationController>(ui::ViewController::make()));
    personal = std::dynamic_pointer_cast<TVQGamePersonInfoTableVC>(ui::ViewController::create("TVQGamePersonInfoTableVC"));
    ASSERT_TRUE(personal);
    navigation = std::make_shared<ui::NavigationController>(personal);
    roots.push_back(navigation);
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(3);
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
    settle();
  }
  void holdCommunityReplies(int count, const char* seconds) {
    services::Fault slow;
    slow.kind = services::Fault::Kind::Delay;
    slow.count = count;
    slow.value = seconds;
    services->injectFault("community", slow);
  }
  // "账号管理" on the tab, then player2's row.
  void switchToPlayer2() {
    ASSERT_TRUE(ui::input::tap(personal->tableView()->cellForRowAtIndexPath({0, 0})));
    ASSERT_TRUE(pump([&] { return topPage<TVQAccountManagerTableViewController>() != nullptr; }));
    auto manager = topPage<TVQAccountManagerTableViewController>();
    ASSERT_TRUE(pump([&] { return manager->tableView()->numberOfRowsInSection(0) == 3; }));
    advance(ui::NavigationController::kTransitionDuration);  // slid in: it takes taps
    ASSERT_TRUE(ui::input::tap(manager->tableView()->cellForRowAtIndexPath({0, 1})));
    ASSERT_EQ(accounts()->currentUser()->account, "player2");
  }
  long updateRequests() { return test::actRequestsTaken(*services, "update_user_info"); }
  template <class Page>
  std::shared_ptr<Page> topPage() {
    return std::dynamic_pointer_cast<Page>(navigation->topViewController());
  }

  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<TVQGamePersonInfoTableVC> personal;
};

TEST_F(ProfileReplyTest, ASwitchBeforeTheReplyKeepsTheNewAccountAndTheBoundList) {
  showPersonalTabWithSlowProfile();
  ASSERT_NO_FATAL_FAILURE(switchToPlayer2());

  // player1's profile arrives now: it is nobody's to take.
  waitForRequests();
  EXPECT_EQ(accounts()->currentUser()->account, "player2");
  EXPECT_EQ(boundAccounts(), (std::vector<std::string>{"player1", "player2"}));

  // Back on the tab, player2's own profile is shown and stored under player2.
  navigation->popToRootViewController(false);
  settle();
  waitForRequests();
  EXPECT_EQ(accounts()->currentUser()->account, "player2");
  EXPECT_EQ(boundAccounts(), (std::vector<std::string>{"player1", "player2"}));
  ASSERT_TRUE(personal->userInfoItem());
  EXPECT_EQ(personal->userInfoItem()->uid.description(), "1002");
  EXPECT_FALSE(accounts()->currentUser()->uname.description().empty());
}

TEST_F(ProfileReplyTest, ALogoutBeforeTheReplyStaysLoggedOut) {
  showPersonalTabWithSlowProfile();
  // The setting button, "退出帐号", then "退出" on the sheet.
  ASSERT_TRUE(ui::input::tap(personal->settingButton()));
  ASSERT_TRUE(pump([&] { return topPage<TVQSettingViewController>() != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(test::tapLogOutInSettings(*topPage<TVQSettingViewController>(), [this] { settle(); }));
  ASSERT_FALSE(accounts()->isLogin());

  waitForRequests();
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_FALSE(accounts()->currentUser());
  EXPECT_TRUE(boundAccounts().empty());
}

// player1 ("女") changes the gender to "保密"; before the services answer, the player goes back
// to the tab and switches to player2 ("男"): the answer changes neither player2 nor the bound
// accounts.
TEST_F(ProfileReplyTest, AProfileUpdateAnsweredAfterASwitchChangesNoAccount) {
  showPersonalTabWithSlowProfile(false);
  waitForRequests();
  ASSERT_TRUE(ui::input::tap(personal->infoButton()));
  ASSERT_TRUE(pump([&] { return topPage<TVQGamePersonalInfomationTableViewController>() != nullptr; }));
  auto information = topPage<TVQGamePersonalInfomationTableViewController>();
  settle();
  ASSERT_TRUE(ui::input::tap(information->tableView()->cellForRowAtIndexPath({0, 3})));  // "性别"
  ASSERT_TRUE(pump([&] { return topPage<TVQGameUpdateGenderTableViewController>() != nullptr; }));
  auto gender = topPage<TVQGameUpdateGenderTableViewController>();
  settle();
  waitForRequests();
  holdCommunityReplies(1, "2");
  const long updates = updateRequests();
  ASSERT_TRUE(ui::input::tap(gender->tableView()->cellForRowAtIndexPath({0, 0})));  // "保密"
  // The services took the update; its answer is held back.
  ASSERT_TRUE(runUntil([&] { return updateRequests() == updates + 1; }, 5));

  navigation->popToRootViewController(false);
  settle();
  ASSERT_NO_FATAL_FAILURE(switchToPlayer2());

  waitForRequests();
  EXPECT_EQ(accounts()->currentUser()->account, "player2");
  EXPECT_EQ(boundAccounts(), (std::vector<std::string>{"player1", "player2"}));
  // player2 keeps its own gender (none known here yet, or "男"), current and in the bound list.
  auto keepsItsGender = [](const ModelValue& sex) { return sex.isNil() || sex.longLongValue() == 1; };
  EXPECT_TRUE(keepsItsGender(accounts()->currentUser()->sex));
  for (const auto& user : accounts()->usersArray()) {
    if (user->account == "player2") {
      EXPECT_TRUE(keepsItsGender(user->sex));
    }
  }
}

}  // namespace
