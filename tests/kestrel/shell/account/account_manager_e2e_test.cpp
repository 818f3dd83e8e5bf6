// The account management page against kestrel-services: adding an account through the login
// screen leaves the current one current, a tap switches, and only other accounts can be deleted.
#include <gtest/gtest.h>

#include "kestrel/core/models/community_models.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"
#include "tests/kestrel/shell/login/login_support.h"

namespace {

namespace input = ui::input;

class AccountManagerTest : public test::LoginPagesTest {
 protected:
  std::shared_ptr<TVQAccountManagerTableViewCell> cell(long row) {
    page->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<TVQAccountManagerTableViewCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row)));
  }
  std::vector<std::string> checkedAccounts() {
    std::vector<std::string> checked;
    for (long row = 0; row < static_cast<long>(page->users().size()); ++row) {
      if (cell(row)->accountCheckImageView()->image()) checked.push_back(cell(row)->accountLabel()->text());
    }
    return checked;
  }
  std::shared_ptr<TVQLoginViewController> presentedLogin() {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
    return navigation ? std::dynamic_pointer_cast<TVQLoginViewController>(navigation->viewControllers().front())
                      : nullptr;
  }

  std::shared_ptr<TVQAccountManagerTableViewController> page;
};

TEST_F(AccountManagerTest, AddingSwitchingAndDeletingAccounts) {
  page = std::make_shared<TVQAccountManagerTableViewController>();
  showInNavigation(page);
  settle();
  EXPECT_EQ(page->title(), "帐号管理");
  // Nobody bound: only the add-account row.
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(cell(0)->addAccountTipsLabel()->text(), "添加帐号");

  // The first account added becomes current.
  ASSERT_TRUE(input::tap(cell(0)));
  settle();
  auto login = presentedLogin();
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->shouldAddUser());
  type(login->userNameTf(), "kestrel01");
  type(login->passwordTf(), "kestrel-pass-01");
  ASSERT_TRUE(input::tap(login->loginButton()));
  ASSERT_TRUE(waitFor([&] { return page->users().size() == 1; }));
  EXPECT_EQ(checkedAccounts(), std::vector<std::string>{"kestrel01"});
  EXPECT_EQ(cell(0)->nickNameLabel()->text(), "红隼一号");

  // The second, after its SMS check, joins the list without becoming current.
  ASSERT_TRUE(input::tap(cell(1)));
  settle();
  login = presentedLogin();
  ASSERT_TRUE(login);
  type(login->userNameTf(), "kestrel02");
  type(login->passwordTf(), "kestrel-pass-02");
  ASSERT_TRUE(input::tap(login->loginButton()));
  std::shared_ptr<TVQAuthViewController> auth;
  ASSERT_TRUE(waitFor([&] {
    auth = std::dynamic_pointer_cast<TVQAuthViewController>(login->navigationController()->topViewController());
    return auth && auth->countdownTimer();
  }));
  type(auth->authTf(), services->lastSmsCode("13800000002").value_or(""));
  ASSERT_TRUE(input::tap(auth->sureButton()));
  ASSERT_TRUE(waitFor([&] { return page->users().size() == 2; }));
  EXPECT_EQ(checkedAccounts(), std::vector<std::string>{"kestrel01"});
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel01");

  // The current account offers no delete; the other does. A tap switches.
  auto& table = *page->tableView();
  EXPECT_FALSE(page->canEditRowAtIndexPath(table, ui::IndexPath(0, 0)));
  EXPECT_TRUE(page->canEditRowAtIndexPath(table, ui::IndexPath(0, 1)));
  EXPECT_FALSE(page->canEditRowAtIndexPath(table, ui::IndexPath(0, 2)));
  ASSERT_TRUE(input::tap(cell(1)));
  settle();
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");
  EXPECT_EQ(checkedAccounts(), std::vector<std::string>{"kestrel02"});
  // The account already current, tapped again, asks nothing (no switch, no login mission).
  for (int i = 0; i < 5; ++i) {
    runUntil([] { return false; }, 0.05);  // what the switch sent goes in real time
    settle(0.2);
  }
  const long asked = test::requestsTaken(*services, " ");
  ASSERT_TRUE(input::tap(cell(1)));
  for (int i = 0; i < 5; ++i) {
    runUntil([] { return false; }, 0.05);
    settle(0.2);
  }
  EXPECT_EQ(test::requestsTaken(*services, " "), asked);
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");

  // Deleting the current account is ignored; deleting the other unbinds it.
  page->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 1));
  EXPECT_EQ(page->users().size(), 2u);
  page->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 0));
  ASSERT_TRUE(waitFor([&] { return accounts()->usersArray().size() == 1; }));
  EXPECT_EQ(page->users().size(), 1u);
  EXPECT_EQ(accounts()->usersArray()[0]->account, "kestrel02");
  EXPECT_FALSE(users()->loadTokenWithAccount("kestrel01"));
}

}  // namespace
