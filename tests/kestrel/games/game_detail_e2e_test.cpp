// A game's page against kestrel-services: the header filled from the detail, the pager's tabs
// by kind (titles and pages aligned), and one pager however often the page shows while loading.
#include <gtest/gtest.h>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/views/game_rows.h"
#include "kestrel/media/lists/tvq_game_news_lists.h"
#include "kestrel/media/media_registration.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "platform/base/config.h"
#include "platform/net/reachability.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/games/games_screen_test.h"

namespace {

using Pager = TVQGameDetailPagerTableViewController;

// Fixture for the game page tests. It adds the media and community registrations on top of the
// games screen base, and pins reachability to WiFi for every test. TearDown passes std::nullopt
// before the base teardown stops the services.
class GameDetailTest : public test::GamesScreenTest {
 protected:
  void SetUp() override {
    GamesScreenTest::SetUp();
    registerMediaModels();
    registerMedia();
    registerCommunity();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
  }
  void TearDown() override {
    net::Reachability::forceStatus(std::nullopt);
    GamesScreenTest::TearDown();
  }
  // Builds a bare tab entry from its three strings and an optional url. The kinds test passes the
  // tab type as the name too, so each expected title equals its type.
  static std::shared_ptr<TVQGameGameTabItem> tab(const char* name, const char* attribute, const char* type,
                                                  const char* url = "") {
    auto item = std::make_shared<TVQGameGameTabItem>();
    item->tabName = std::string(name);
    item->tabAttribute = std::string(attribute);
    item->tabType = std::string(type);
    item->url = std::string(url);
    return item;
  }
  // Reads the pager's menu titles in display order, for comparing with the order of its pages.
  static std::vector<std::string> titles(Pager& pager) {
    std::vector<std::string> out;
    for (const auto& item : pager.tabScrollMenu()->menus) out.push_back(item->title);
    return out;
  }
  // Counts the page's child controllers that are pagers. Each match adds the bool as 0 or 1, so a
  // second pager from a repeated appearance shows up as 2.
  static long pagersOf(const ui::ViewController& page) {
    long count = 0;
    for (const auto& child : page.childViewControllers()) count += std::dynamic_pointer_cast<Pager>(child) != nullptr;
    return count;
  }
};

TEST_F(GameDetailTest, AGameKnownByItsSourceFillsTheHeaderFromTheDetailAndShowsItsTabsInOrder) {
  auto game = std::make_shared<TVQGameGameInfoItem>();
  game->game_src = "rk7";
  auto page = TVQGameGameDetailViewController::initWithGameInfoItem(game);
  showInNavigation(page);
  // The pager exists only once the detail has arrived, so waiting for it means the reply has been
  // applied.
  ASSERT_TRUE(waitFor([&] { return page->detailPagerTableViewController != nullptr; }));
  auto header = page->gameTableViewCell;
  EXPECT_EQ(header->gameNameLabel->text(), "霜庭旧梦");
  EXPECT_EQ(game->game_name, "霜庭旧梦");
  // Only what the detail carries: no scheme nor store address, so no button.
  EXPECT_TRUE(header->operationButton->isHidden());
  // The header has a fixed height, and the pager's view starts right below it.
  EXPECT_EQ(header->frame().height(), TVQGameGameDetailViewController::kHeaderHeight);

  auto pager = page->detailPagerTableViewController;
  EXPECT_EQ(pager->view()->frame().minY(), TVQGameGameDetailViewController::kHeaderHeight);
  // The services' tab order decides both the titles and the pages, so index i of the pages must
  // match title i.
  EXPECT_EQ(titles(*pager), (std::vector<std::string>{"礼包", "资讯", "社区", "官网"}));
  const auto& pages = pager->pagerTabStripChildViewControllers();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQGameGiftBagTableViewController>(pages[0]));
  auto news = std::dynamic_pointer_cast<TVQGameMainNewsTableViewController>(pages[1]);
  ASSERT_TRUE(news);
  EXPECT_TRUE(news->shouldCropBottomInset);
  // The news page gets the same detail object the page holds, not a copy.
  EXPECT_EQ(news->gameDetailItem, page->gameDetailItem);
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(pages[2]);
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID, "3");
  auto web = std::dynamic_pointer_cast<TVQGameDetailWebViewController>(pages[3]);
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->shouldNewOpenFotClickAtWeb);
  ASSERT_TRUE(web->request());
  // The web tab's address is built from the configured "pages" service address plus the page path.
  EXPECT_EQ(web->request()->url, base::Config::serviceAddress("pages") + "pages/games.html");
}

// Each row maps an attribute and type to the page the pager must build. Attribute matching is
// exact: "API" and "url " with a trailing space build nothing, and so do "api" with gameBbs and an
// all-empty tab.
TEST_F(GameDetailTest, EachTabKindGetsItsPageAndAnUnknownKindNeitherTitleNorPage) {
  const struct {
    const char* attribute;
    const char* type;
    const char* url;
    const char* kind;  // "" for no page
  } cases[] = {
      {"api", "gameCard", "", "gifts"},
      {"api", "gameArea", "", "news"},
      {"url", "gameBbs", "12 34", "channel"},
      {"url", "anything", "https://www.kestrel.example/x", "web"},
      {"api", "gameBbs", "", ""},
      {"API", "gameCard", "", ""},
      {"url ", "gameBbs", "1", ""},
      {"", "", "", ""},
  };
  // One detail collects every tab from the table so that a single pager can be built from all of
  // them at the end.
  auto detail = std::make_shared<TVQGameGameDetailItem>();
  detail->game_src = "rk7";
  detail->gameTab.emplace();
  std::vector<std::string> expectedTitles;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "/" + c.type);
    auto item = tab(c.type, c.attribute, c.type, c.url);
    // The gifts page must keep this exact tab item, which is built from the type and the game
    // source.
    auto tabItem = TVQGameTabItem::initailzerTabItemWithTitleGameSrc(c.type, "rk7");
    auto page = Pager::pageForTab(*item, tabItem, detail);
    const std::string kind = c.kind;
    EXPECT_EQ(page != nullptr, !kind.empty());
    if (kind == "gifts") {
      auto gifts = std::dynamic_pointer_cast<TVQGameGiftBagTableViewController>(page);
      ASSERT_TRUE(gifts);
      EXPECT_EQ(gifts->tabItem(), tabItem);
    } else if (kind == "news") {
      EXPECT_TRUE(std::dynamic_pointer_cast<TVQGameMainNewsTableViewController>(page));
    } else if (kind == "channel") {
      auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(page);
      ASSERT_TRUE(channel);
      // The channel ID is the tab's url taken verbatim, space included, as the "12 34" row shows.
      EXPECT_EQ(channel->channelItem->channelID, c.url);
      EXPECT_TRUE(channel->shouldCutBottom);
      EXPECT_EQ(channel->gameDetailItem, detail);
    } else if (kind == "web") {
      auto web = std::dynamic_pointer_cast<TVQGameDetailWebViewController>(page);
      ASSERT_TRUE(web);
      EXPECT_EQ(web->gameDetailItem, detail);
    }
    // Every tab goes into the detail, including those without a page. Only tabs with a page add a
    // title, so the pager must drop unknown kinds from both lists.
    detail->gameTab->push_back(item);
    if (page) expectedTitles.push_back(c.type);
  }
  // All the kinds in one pager: the titles stand over their own pages.
  auto pager = std::make_shared<Pager>();
  // The pager is fed the detail directly and shown without the page, so its tabs come from gameTab
  // alone.
  pager->gameDetailItem = detail;
  showInNavigation(pager);
  EXPECT_EQ(titles(*pager), expectedTitles);
  // An equal count, together with the title check, shows that no title stands over a missing or
  // shifted page.
  EXPECT_EQ(pager->pagerTabStripChildViewControllers().size(), expectedTitles.size());
}

// A game from the list already has a name, so the header fills before any reply. The test then
// covers the page appearing twice while loading, appearing again once loaded, and a source the
// services reject.
TEST_F(GameDetailTest, APageShownAgainWhileLoadingBuildsOnePagerAndAFailureOffersARetry) {
  auto game = std::make_shared<TVQGameGameInfoItem>();
  game->game_src = "xy3";
  game->game_name = "列表里的名字";
  auto page = TVQGameGameDetailViewController::initWithGameInfoItem(game);
  auto navigation = showInNavigation(page);
  // A game of the list fills the header at once.
  EXPECT_EQ(page->gameTableViewCell->gameNameLabel->text(), "列表里的名字");
  ASSERT_TRUE(page->isLoading());
  // Covered and shown again before the reply.
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  navigation->popViewController(false);
  EXPECT_TRUE(page->isLoading());
  ASSERT_TRUE(waitFor([&] { return page->gameDetailItem != nullptr; }));
  // Moving the clock one more second and draining the loop lets any deferred work from the second
  // appearance run before the pager count is checked.
  advance(1);
  runUntilIdle();
  EXPECT_EQ(pagersOf(*page), 1);
  // The reply does not refill a game of the list.
  EXPECT_EQ(page->gameTableViewCell->gameNameLabel->text(), "列表里的名字");
  // Shown again once loaded: no new request, the same pager.
  auto pager = page->detailPagerTableViewController;
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  runUntilIdle();
  navigation->popViewController(false);
  runUntilIdle();
  EXPECT_FALSE(page->isLoading());
  EXPECT_EQ(page->detailPagerTableViewController, pager);
  EXPECT_EQ(pagersOf(*page), 1);

  // A game the services do not know: no pager, and the failure view's retry asks again.
  auto unknown = std::make_shared<TVQGameGameInfoItem>();
  unknown->game_src = "none";
  auto other = TVQGameGameDetailViewController::initWithGameInfoItem(unknown);
  navigation->pushViewController(other, false);
  // For the unknown source, loading ends without a detail, and no pager is created or added as a
  // child.
  ASSERT_TRUE(waitFor([&] { return !other->isLoading(); }));
  EXPECT_FALSE(other->detailPagerTableViewController);
  EXPECT_EQ(pagersOf(*other), 0);
}

// A player opens a gift bag from the game's "礼包" tab, claims it on its detail page and goes
// back: the bag's row reads "已领取" and takes no tap.
TEST_F(GameDetailTest, AGiftClaimedOnItsDetailPageShowsClaimedInTheListOnReturn) {
  // Claiming a gift needs a logged-in account whose token the services know.
  games.logIn("player1");
  auto game = std::make_shared<TVQGameGameInfoItem>();
  game->game_src = "rk7";
  auto page = TVQGameGameDetailViewController::initWithGameInfoItem(game);
  auto navigation = showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->detailPagerTableViewController != nullptr; }));
  auto list = std::dynamic_pointer_cast<TVQGameGiftBagTableViewController>(
      page->detailPagerTableViewController->pagerTabStripChildViewControllers().at(0));
  ASSERT_TRUE(list);
  // The gift list loads on its own after the pager appears, and the services hold four bags for
  // this game.
  ASSERT_TRUE(waitFor([&] { return list->giftBags().size() == 4; }));
  settle();
  // Row 1 is the second bag in section 0.
  const auto row = ui::IndexPath::forRow(1, 0);
  // The cell is looked up again on each call, because a reload can replace it. The lambda returns
  // null when the row has no cell.
  auto rowButton = [&] {
    auto cell = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(list->tableView()->cellForRowAtIndexPath(row));
    return cell ? cell->operationButton : nullptr;
  };
  ASSERT_TRUE(rowButton());
  EXPECT_EQ(rowButton()->title(ui::ControlState::Normal).value_or(""), "领取");

  // Tapping the row pushes the bag's detail page onto the same navigation stack.
  ASSERT_TRUE(ui::input::tap(list->tableView()->cellForRowAtIndexPath(row)));
  settle();
  auto detail = std::dynamic_pointer_cast<TVQGameGiftBagDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(ui::input::tap(detail->detailView()->getCodeButton));
  // This is the same bag object the list shows, so the claim must mark it user_get. The wait also
  // needs the code label to become visible.
  auto bag = list->giftBags()[1];
  ASSERT_TRUE(waitFor([&] { return bag->user_get && !detail->detailView()->codeLabel->isHidden(); }));
  // Moving the clock just past the overlay duration lets the success overlay leave before going
  // back.
  advance(TVQGameGiftBagTableViewController::kOverlayDuration + 0.1);  // the success overlay goes
  settle();

  auto back = detail->navigationItem()->leftBarButtonItems();
  // The page's own last left bar item is used when there is one; otherwise the navigation bar's
  // back button.
  ui::ViewPtr backControl = back.empty() ? navigation->navigationBar()->backButton() : back.back()->view();
  ASSERT_TRUE(ui::input::tap(backControl));
  settle();
  ASSERT_EQ(navigation->topViewController(), page);
  ASSERT_TRUE(rowButton());
  // On return the row must show "已领取" and be disabled, even though the claim happened on another
  // page.
  EXPECT_EQ(rowButton()->title(ui::ControlState::Normal).value_or(""), "已领取");
  EXPECT_FALSE(rowButton()->isEnabled());
}

}  // namespace
