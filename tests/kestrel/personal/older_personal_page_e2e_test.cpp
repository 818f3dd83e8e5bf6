// The older personal page in tab 3 against kestrel-services: its account row is there for
// nobody too, and its tap asks for a login; the unread marks counted for one account never
// show once another is current.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/personal/older/tvq_game_personal_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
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
  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<Older> older;
};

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
