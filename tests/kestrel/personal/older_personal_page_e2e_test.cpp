// The older personal page in tab 3 against kestrel-services: its checks put dots on the grid
// and, while another tab is chosen, on the tab's button, until the item is tapped; its account
// row is there for nobody too, and its tap asks for a login; the unread marks counted for one
// account never show once another is current.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/personal/older/tvq_game_personal_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "services/push_messages.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using Older = TVQGamePersonalViewController;

class OlderPersonalPageTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
  }
  // The four tabs, the older page last and chosen.
  void showTabs() {
    tabs = ui::TabBarController::make();
    std::vector<ui::ViewControllerPtr> roots;
    for (int i = 0; i < 3; ++i) roots.push_back(std::make_shared<ui::NavigationController>(ui::ViewController::make()));
    older = std::dynamic_pointer_cast<Older>(ui::ViewController::create(Older::kClassName));
    ASSERT_TRUE(older);
    roots.push_back(std::make_shared<ui::NavigationController>(older));
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(3);
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
    settle();
  }
  bool dotShown() {
    const auto& buttons = tabs->tabBar()->buttons();
    return buttons.size() == 4 && buttons.back()->viewWithTag(UIViewAdditions::kAlertDotTag) != nullptr;
  }
  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<Older> older;
};

// Checks never clear a dot; a tap on the item does, and a check that started before the tap
// does not bring it back.
TEST_F(OlderPersonalPageTest, TheUnreadMarksStayUntilTheItemIsTapped) {
  logIn("player1");
  // Player 1 has read every comment and like so far; the messages to everyone are unread.
  services->context().store().run(
      "INSERT INTO community_notices_read (uid, kind, last_id) VALUES (1001, 'comment', 1000000), "
      "(1001, 'feed_digg', 1000000), (1001, 'comment_digg', 1000000)",
      nlohmann::json::array());
  showTabs();
  ASSERT_TRUE(pump([&] { return older->gridItemShowsDot(Older::kMessagesItem); }));
  EXPECT_FALSE(older->gridItemShowsDot(Older::kCommentsItem));
  EXPECT_FALSE(older->gridItemShowsDot(Older::kLikesItem));
  EXPECT_FALSE(dotShown());  // not while the page's own tab is chosen

  services->context().store().run(
      "INSERT OR IGNORE INTO push_message_reads (account, message_id) SELECT 'player1', message_id FROM push_messages",
      nlohmann::json::array());
  tabs->tapTab(0);
  advance(Older::kPollInterval);
  settle();
  EXPECT_TRUE(older->gridItemShowsDot(Older::kMessagesItem));

  // A new message: the next check marks the tab's button too.
  services::sendPushMessage(services->context(), "player1", {{"title", "新"}});
  advance(Older::kPollInterval);
  ASSERT_TRUE(pump([&] { return dotShown(); }));

  // The item is tapped while the check the page makes on appearing is still out: its reply,
  // older than the tap, leaves the item unmarked.
  tabs->tapTab(3);
  older->toolItemDidSelected(nullptr, Older::kMessagesItem);
  waitForRequests();
  EXPECT_FALSE(older->gridItemShowsDot(Older::kMessagesItem));
  EXPECT_FALSE(dotShown());
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[3]);
  auto list = std::dynamic_pointer_cast<TVQGameMessageTableViewController>(navigation->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->delegate.lock(), std::static_pointer_cast<TVQGameMessageTableViewControllerDelegate>(older));
}

TEST_F(OlderPersonalPageTest, NobodyLoggedInStillHasTheAccountRowWhoseTapAsksForALogin) {
  ASSERT_FALSE(TVQGameUserAccountManager::sharedUserAccountManager()->currentUser());
  showTabs();
  waitForRequests();
  ASSERT_EQ(older->tableView()->numberOfRowsInSection(0), 1);
  auto row = older->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::input::tap(row));
  settle(1);
  EXPECT_TRUE(older->presentedViewController());  // the login page
}

TEST_F(OlderPersonalPageTest, MarksCountedForAnAccountSwitchedFromNeverShow) {
  logIn("player1");  // player1 has unread comments and likes
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 20, "600"});
  showTabs();
  // The counts asked for player1 are held back while the player switches to player2.
  logIn("player2");
  services->releaseDelays();
  waitForRequests();
  EXPECT_FALSE(older->gridItemShowsDot(Older::kCommentsItem));
  EXPECT_FALSE(older->gridItemShowsDot(Older::kLikesItem));

  // Back to player1: the next check counts for the current account and marks.
  logIn("player1");
  advance(Older::kPollInterval);
  ASSERT_TRUE(pump([&] { return older->gridItemShowsDot(Older::kCommentsItem); }));
}

}  // namespace
