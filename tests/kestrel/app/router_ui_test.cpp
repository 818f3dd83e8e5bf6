// The router and the routing of message items and widget banners: which page each type opens,
// on which tab, with what it is handed; a page class that is missing opens nothing.
#include <nlohmann/json.hpp>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/personal/messages/tvq_message_info_controller.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/base/notification_center.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using Player = MovieContainerViewer;
using ChannelPage = community::TVQGameChannelDetailTableViewController;
using MessagePage = TVQMessageInfoController;
// Registered under the shake page's class name in registerPages, so any route that builds that
// page by name yields this type, which the tests detect with a dynamic cast.
class RoutedShakePage : public ui::ViewController {};

// A session that always reports a logged-in account with a fixed name and token and whose
// showLogin does nothing; TearDown puts the previously installed session back.
class LoggedIn : public AccountSession {
 public:
  bool isLogin() const override { return true; }
  std::optional<std::string> currentAccount() const override { return "player"; }
  std::optional<std::string> loginToken() const override { return "token"; }
  void showLogin(const std::shared_ptr<ui::ViewController>&, std::function<void(bool)>) override {}
};

class PageX : public ui::ViewController {};
// The pager gets three children, so page indexes 0 to 2 exist and a subTabId of 9 falls outside
// it.
class Pager : public TVQBasePagerTabViewController {
 public:
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override {
    return {std::make_shared<PageX>(), std::make_shared<PageX>(), std::make_shared<PageX>()};
  }
};

class RouterTest : public test::UITest {
 protected:
  // Builds four tabs, each a navigation controller over a plain page except tab 1, whose root is
  // the three-page Pager; tab 2 starts selected, so routes push onto tab 2's stack unless they
  // change the tab.
  void SetUp() override {
    UITest::SetUp();
    registerCoreModels();
    // Saved before any test installs its own session, so TearDown can restore it.
    previousSession = AccountSession::installed();
    tabs = ui::TabBarController::make();
    std::vector<ui::ViewControllerPtr> roots;
    for (int i = 0; i < 4; ++i) {
      ui::ViewControllerPtr root = i == 1 ? std::make_shared<Pager>() : std::make_shared<ui::ViewController>();
      roots.push_back(std::make_shared<ui::NavigationController>(root));
    }
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(2);
    window->setRootViewController(tabs);
    // Lets the window and tabs finish laying out before a test routes anything.
    settle();
  }
  void TearDown() override {
    AccountSession::install(previousSession);
    UITest::TearDown();
  }
  // Only the tests that call this can reach these page classes by name; the tab and web address
  // tests need none, and the missing-class test removes entries instead.
  static void registerPages() {
    // The channel page itself, as the community registers it.
    base::ClassRegistry::add<::TVQGameChannelDetailTableViewController, ChannelPage>(
        "TVQGameChannelDetailTableViewController");
    // The post and profile pages, as the community registers them.
    registerTweetDetailPage();
    registerUserProfilePage();
    ui::ViewController::registerClass<TVQMessageInfoController>("TVQMessageInfoController");
    // The shake page's name maps to RoutedShakePage, which is what messages of type 7 and banners
    // of type 3 open.
    ui::ViewController::registerClass<RoutedShakePage>("TVQShakeItOffViewController");
    registerVideoListStores();
  }
  // Advances the test clock by the given seconds (one by default), then drains pending work, so
  // animated pushes and presentations have finished before the assertions.
  void settle(double seconds = 1) {
    advance(seconds);
    runUntilIdle();
  }
  // The titles the watch history holds, newest first, once every change issued has been stored.
  std::vector<std::string> storedHistoryTitles() {
    std::vector<std::string> titles;
    bool read = false;
    // The disk cache is read with no request serializer and replies through a callback, so the
    // method runs the loop until the callback has set read.
    TVQGameWatchHistoryDataSource().getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          read = true;
          // A null reply, or a dataSource holding some other type, gives no titles rather than
          // throwing, since the pointer form of std::any_cast returns null on a mismatch.
          const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
          for (const auto& item : items ? *items : DataSourceItems{}) {
            // static_pointer_cast does no check, so every stored item is taken to be a
            // TVQGameVideoItem.
            titles.push_back(std::static_pointer_cast<TVQGameVideoItem>(item)->title.description());
          }
        });
    runUntil([&] { return read; });
    return titles;
  }
  std::shared_ptr<ui::NavigationController> selectedNavigation() const {
    // Every tab built in SetUp is a navigation controller; for any other root this cast would
    // return null.
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  }
  ui::ViewControllerPtr top() const { return selectedNavigation()->topViewController(); }
  // The payload goes through the notification manager's parsing, so each case also checks that
  // fields given as text or as numbers, such as messageType 3 or "3", are read alike.
  static std::shared_ptr<TVQGameMessageItem> message(const nlohmann::json& payload) {
    return TVQGameNotificationManager::addMessageWithUserInfo(payload);
  }
  static std::shared_ptr<TVQGameVideoItem> banner(const nlohmann::json& json) {
    auto item = std::make_shared<TVQGameVideoItem>();
    // A failed fill fails the test, but the item is still returned.
    EXPECT_TRUE(item->fill(json));
    return item;
  }

  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<AccountSession> previousSession;
};

// Each page opens on tab 2's stack, so after six openings the stack holds its root plus six pages,
// seven in all.
TEST_F(RouterTest, EveryMessageTypeOpensItsPageOnTheSelectedTab) {
  registerPages();
  // The badge starts at 2 and the first message brings it to 1; after eight more messages it is 0,
  // not negative.
  ui::Application::shared()->setApplicationIconBadgeNumber(2);

  TVQGameNavigationManager::navigationWithMessageItem(
      message({{"messageType", 1}, {"url", " www.example.com/a "}, {"title", "活动"}, {"messageId", "m1"}}));
  settle();
  auto web = std::dynamic_pointer_cast<ActivityWebViewController>(top());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), "活动");
  // The web page hides the bottom bar when pushed, while the message detail page below does not.
  EXPECT_TRUE(web->hidesBottomBarWhenPushed());
  EXPECT_EQ(ui::Application::shared()->applicationIconBadgeNumber(), 1);

  // A messageType given as text still routes to the channel page.
  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", "3"}, {"objectId", "c7"}}));
  settle();
  auto channel = std::dynamic_pointer_cast<ChannelPage>(top());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID, "c7");
  EXPECT_TRUE(channel->view()->window());  // on screen, its header and feeds built
  EXPECT_TRUE(channel->channelHeaderView());

  // A numeric objectId becomes the feed ID "42".
  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 4}, {"objectId", 42}}));
  settle();
  auto tweet = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(top());
  ASSERT_TRUE(tweet);
  EXPECT_EQ(tweet->feedItem->feedID.description(), "42");

  // A type 5 message opens the detail page with the title, the alert text of aps as its
  // description, and codeForm, a JSON text, parsed into the card list.
  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 5},
                                                               {"title", "礼包码"},
                                                               {"aps", {{"alert", "您的礼包"}}},
                                                               {"codeForm", R"([{"code":"X1"}])"}}));
  settle();
  auto detail = std::dynamic_pointer_cast<MessagePage>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "礼包码");
  EXPECT_EQ(detail->desString, "您的礼包");
  EXPECT_EQ(detail->cardInfoArray.toJSON(), nlohmann::json::parse(R"([{"code":"X1"}])"));
  EXPECT_FALSE(detail->hidesBottomBarWhenPushed());

  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 6}, {"objectId", "u9"}}));
  settle();
  auto profile = std::dynamic_pointer_cast<TVQGameChannelUserProfileViewController>(top());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->uid, "u9");

  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 7}, {"title", "摇一摇"}}));
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<RoutedShakePage>(top()));
  EXPECT_EQ(top()->title(), "摇一摇");
  EXPECT_EQ(selectedNavigation()->viewControllers().size(), 7u);

  // An unknown type opens nothing; the badge never goes below zero.
  for (int i = 0; i < 3; ++i) TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 9}}));
  settle();
  EXPECT_EQ(selectedNavigation()->viewControllers().size(), 7u);
  EXPECT_EQ(ui::Application::shared()->applicationIconBadgeNumber(), 0);
}

TEST_F(RouterTest, ATabMessageSelectsTheTabThenItsPagerPageOnlyWhenBothExist) {
  // The pager is fetched once and its index carries over between cases, so each expected page is
  // where the earlier cases left it; case two expects page 2 only because case one set it.
  auto pager = std::dynamic_pointer_cast<Pager>(
      std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1])->topViewController());
  struct Case {
    nlohmann::json payload;
    long tab;
    size_t page;
  };
  // tab is the expected selected index and page the expected pager index; the first case moves
  // from tab 2 to tab 1, and each invalid tab afterwards leaves tab 1 selected.
  const Case cases[] = {
      {{{"messageType", 2}, {"tabId", "1"}, {"subTabId", 2}}, 1, 2},
      {{{"messageType", 2}, {"tabId", 7}, {"subTabId", 1}}, 1, 2},    // no tab 7: nothing changes
      {{{"messageType", 2}, {"tabId", -1}, {"subTabId", 0}}, 1, 2},   // nor a negative tab
      {{{"messageType", 2}, {"tabId", 1}, {"subTabId", 9}}, 1, 2},    // no page 9 in the pager
      {{{"messageType", 2}, {"tabId", 1}, {"subTabId", 0}}, 1, 0},
      {{{"messageType", 2}, {"tabId", 3}, {"subTabId", 1}}, 3, 0},    // tab 3 has no pager
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    TVQGameNotificationManager::handleNotificationWithMessageItem(message(c.payload), tabs, nullptr);
    // The tab is checked after 0.2 s and the pager page only after another full second.
    settle(0.2);
    EXPECT_EQ(tabs->selectedIndex(), c.tab);
    settle(1);
    EXPECT_EQ(pager->currentIndex(), c.page);
  }
}

TEST_F(RouterTest, EveryBannerTypeOpensItsPage) {
  registerPages();
  // Every banner below is routed with a logged-in session.
  AccountSession::install(std::make_shared<LoggedIn>());

  // A urlType given as text is read the same as a number.
  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", "1"}, {"url", "https://a.example/x"}}));
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<ActivityWebViewController>(top()));

  // The player is presented over the current top page rather than pushed, so that page is kept to
  // find and dismiss it.
  auto container = top();
  TVQGameNavigationManager::navigationWithBannerItem(
      banner({{"urlType", 2}, {"url", "http://v.example/1.mp4"}, {"aid", "v1"}, {"title", "预告"}}));
  settle();
  auto player = std::dynamic_pointer_cast<Player>(container->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->url(), "http://v.example/1.mp4");
  EXPECT_EQ(player->sourceId, "v1");
  // Presenting the player turns on every orientation.
  EXPECT_TRUE(allowAllOrientations());
  EXPECT_TRUE(storedHistoryTitles().empty());  // a banner's video is not remembered
  // Dismissed so the next banner's page is pushed on an unobscured stack.
  container->dismissViewController(false);
  settle();

  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 3}, {"title", "摇奖"}}));
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<RoutedShakePage>(top()));
  EXPECT_EQ(top()->title(), "摇奖");

  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 4}, {"gameSrc", "g1"}}));
  settle();
  auto game = std::dynamic_pointer_cast<TVQGameGameDetailViewController>(top());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->gameInfoItem->game_src, "g1");

  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 5}, {"channelId", "c1"}}));
  settle();
  auto channel = std::dynamic_pointer_cast<ChannelPage>(top());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID, "c1");
  EXPECT_TRUE(channel->view()->window());  // on screen, its header and feeds built
  EXPECT_TRUE(channel->channelHeaderView());

  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 6}, {"feedId", "f1"}}));
  settle();
  auto tweet = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(top());
  ASSERT_TRUE(tweet);
  EXPECT_EQ(tweet->feedItem->feedID, "f1");

  // Type 7 and its tabType: "1_2" is tab 1, page 2; "3" tab 3 alone; others nothing.
  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 7}, {"tabType", "1_2"}}));
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 1);
  auto pager = std::dynamic_pointer_cast<Pager>(top());
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->currentIndex(), 2u);
  // An empty text, a number rather than text, and a tab that does not exist all leave tab 1
  // selected; only the text "3" below selects tab 3.
  for (const nlohmann::json& tabType : {nlohmann::json(""), nlohmann::json(3), nlohmann::json("9")}) {
    TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 7}, {"tabType", tabType}}));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 1) << tabType.dump();
  }
  TVQGameNavigationManager::navigationWithBannerItem(banner({{"urlType", 7}, {"tabType", "3"}}));
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 3);
}

TEST_F(RouterTest, AMissingPageClassOpensNothing) {
  // Both the channel page and the shake page are unregistered, so neither route below can build
  // its page.
  base::ClassRegistry::remove<TVQGameChannelDetailTableViewController>("TVQGameChannelDetailTableViewController");
  base::ClassRegistry::remove<ui::ViewController>("TVQShakeItOffViewController");
  auto before = selectedNavigation()->viewControllers().size();
  auto container = top();
  // Neither the channel route with a container nor a type 7 message pushes or presents anything.
  TVQGameNavigationManager::navigationToChannelWithURLString("c1", "频道", container);
  TVQGameNavigationManager::navigationWithMessageItem(message({{"messageType", 7}}));
  settle();
  EXPECT_EQ(selectedNavigation()->viewControllers().size(), before);
  EXPECT_FALSE(container->presentedViewController());
}

TEST_F(RouterTest, TheWebPageAddressGetsASchemeAndIsTrimmed) {
  const std::pair<std::string, std::string> cases[] = {
      {"www.example.com/a", "http://www.example.com/a"},
      {"https://www.example.com/b", "https://www.example.com/b"},
      {"  www.example.com/c \n", "http://www.example.com/c"},  // trimmed before the scheme test
      {"http://x.example/d  ", "http://x.example/d"},
  };
  for (const auto& [given, opened] : cases) {
    // Each case pushes another web page; from the second case on, top() is the web page the case
    // before opened.
    TVQGameNavigationManager::navigationToWebViewControllerWithURLString(given, "t", top());
    settle();
    auto web = std::dynamic_pointer_cast<ActivityWebViewController>(top());
    ASSERT_TRUE(web);
    ASSERT_TRUE(web->currentRequest());
    // The opened address is read from the page's current request, after trimming and adding the
    // scheme.
    EXPECT_EQ(web->currentRequest()->url, opened) << given;
  }
}

TEST_F(RouterTest, AVideoFromAListIsRememberedAndAnArticleWithoutAddressShowsANotice) {
  registerPages();
  int recorded = 0;
  // Counts record-page-index notifications, so the test can tell that a list video posts one and
  // an article none.
  auto observer = base::NotificationCenter::defaultCenter().addObserver(
      "TVQGameRecordPageIndexNotificationKey", nullptr, [&](const base::Notification&) { ++recorded; });
  auto container = top();
  auto item = std::make_shared<TVQGameVideoItem>();
  item->url = "http://v.example/2.mp4";
  item->title = "新闻";
  // Opening a list video posts one notification and stores its title as the only entry in the
  // watch history.
  TVQGameNavigationManager::navigationToMoviceContainerWithItem(item, true, container);
  settle();
  EXPECT_EQ(recorded, 1);
  EXPECT_EQ(storedHistoryTitles(), std::vector<std::string>{"新闻"});
  auto player = std::dynamic_pointer_cast<Player>(container->presentedViewController());
  ASSERT_TRUE(player);
  // The view loads as the player is presented, which puts the interval back to 3.
  EXPECT_EQ(player->autoHideHUDTimeInterval, 3);
  EXPECT_EQ(player->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
  container->dismissViewController(false);
  settle();

  // An article: no notification, no history (the player itself allows every orientation).
  setAllowAllOrientations(false);
  TVQGameNavigationManager::navigationToMoviceContainerWithArticleItem(item, true, container);
  settle();
  EXPECT_EQ(recorded, 1);
  EXPECT_TRUE(allowAllOrientations());
  // Still one entry: the article was not added to the history.
  EXPECT_EQ(storedHistoryTitles().size(), 1u);
  ASSERT_TRUE(std::dynamic_pointer_cast<Player>(container->presentedViewController()));
  container->dismissViewController(false);
  settle();

  auto noAddress = std::make_shared<TVQGameVideoItem>();
  TVQGameNavigationManager::navigationToMoviceContainerWithArticleItem(noAddress, false, container);
  // The clock is not advanced before the notice is checked.
  runUntilIdle();
  EXPECT_FALSE(container->presentedViewController());
  auto hud = ui::ProgressHUD::HUDForView(container->view());
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->labelText(), "无视频地址");
  // The observer's callback captures recorded by reference, so it is removed before the test
  // returns.
  base::NotificationCenter::defaultCenter().removeObserver(observer);
}

}  // namespace
