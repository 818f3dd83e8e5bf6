// The gift bag pages against kestrel-services: a game's list with its claim buttons, a claim
// from the list and from the detail page (success, already claimed, none left, an expired
// login), the claim shown where the same bag is listed, my gift bags with copy, the overlay,
// and a detail page opened without a gift bag; two quick taps on a claim send one; a pull-down
// answered after a claim's reload does not show the bag unclaimed again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/data/test_game_data_source.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "platform/net/transport.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/games/games_screen_test.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using GiftList = TVQGameGiftBagTableViewController;
using GiftBag = std::shared_ptr<TVQGameGameGiftBagItem>;

class GiftBagsTest : public test::GamesScreenTest {
 protected:
  std::shared_ptr<GiftList> openList() {
    auto list = std::make_shared<GiftList>();
    list->setTabItem(TVQGameTabItem::initailzerTabItemWithTitleGameSrc("礼包", std::string("rk7")));
    navigation = showInNavigation(list);
    EXPECT_TRUE(waitFor([&] { return list->giftBags().size() == 4; }));
    return list;
  }
  std::shared_ptr<TVQGameGiftBagTableViewCell> rowOf(GiftList& list, long row) {
    auto table = list.tableView();
    return std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
        list.cellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0)));
  }
  std::string windowHUD() {
    auto hud = ui::ProgressHUD::HUDForView(window);
    if (!hud) return "";
    return hud->labelText() ? *hud->labelText() : hud->detailsLabelText().value_or("");
  }
  std::string viewHUD(const ui::ViewPtr& view) {
    auto hud = ui::ProgressHUD::HUDForView(view);
    if (!hud) return "";
    return hud->labelText() ? *hud->labelText() : hud->detailsLabelText().value_or("");
  }
  // The detail page of a bag, pushed over the list.
  std::shared_ptr<TVQGameGiftBagDetailViewController> pushDetail(const GiftBag& bag) {
    auto page = TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(bag);
    navigation->pushViewController(page, false);
    runUntilIdle();
    return page;
  }
  size_t overlays() {
    size_t n = 0;
    for (const auto& view : window->subviews()) {
      if (std::dynamic_pointer_cast<ui::Button>(view) && view->frame() == window->bounds()) ++n;
    }
    return n;
  }

  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(GiftBagsTest, TheListShowsEachBagsStateAndAClaimTurnsItsRow) {
  games.logIn("player1");
  auto list = openList();
  struct Row {
    long row;
    const char* title;
    const char* count;
    bool enabled;
  } rows[] = {{0, "领取", "还剩14个/20个", true}, {1, "领取", "还剩8个/10个", true}, {2, "已领完", "还剩0个/3个", false},
              {3, "已结束", "还剩4个/5个", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    auto cell = rowOf(*list, r.row);
    EXPECT_EQ(cell->operationButton->title(ui::ControlState::Normal).value_or(""), r.title);
    EXPECT_EQ(cell->bagCountLabel->text(), r.count);
    EXPECT_EQ(cell->operationButton->isEnabled(), r.enabled);
  }

  auto bag = list->giftBags()[0];
  rowOf(*list, 0)->getCodeBtnClicked();
  ASSERT_TRUE(waitFor([&] { return bag->user_get; }));
  EXPECT_EQ(overlays(), 1u);
  EXPECT_TRUE(waitFor([&] { return games.missionReports("custom_get_gift") == 1; }));
  // The list asks again: the claimed bag comes back with its code.
  ASSERT_TRUE(waitFor([&] { return list->giftBags()[0] != bag && list->giftBags()[0]->user_get; }));
  EXPECT_EQ(rowOf(*list, 0)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");
  EXPECT_FALSE(list->giftBags()[0]->code.description().empty());
  // The overlay goes by itself after 2 seconds.
  advance(2.1);
  runUntilIdle();
  EXPECT_EQ(overlays(), 0u);

  // The row opens the detail page of that bag, with the code to copy.
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  runUntilIdle();
  auto page = std::dynamic_pointer_cast<TVQGameGiftBagDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  auto detail = page->detailView();
  EXPECT_FALSE(detail->codeLabel->isHidden());
  EXPECT_TRUE(detail->getCodeButton->isHidden());
  detail->topViewCopyButtonClicked(*detail->codeCopyButton);
  EXPECT_EQ(base::Pasteboard::general()->string(), list->giftBags()[0]->code.description());
  ASSERT_TRUE(waitFor([&] { return detail->sections.size() == 4; }));
  EXPECT_EQ(detail->sections[2]->content, "新手卡");
  EXPECT_FALSE(detail->bottomButton->isHidden());
}

// The account switched while a claim or a list was out: the claim's mission is reported for the
// account that claimed, the rows shown to the other account show nothing of it, and a list asked
// before the switch does not show the other account's claims.
TEST_F(GiftBagsTest, RepliesAskedBeforeASwitchOfAccountStayWithTheAccountThatAsked) {
  // Long enough for a held reply to have come.
  auto linger = [this] {
    for (int i = 0; i < 20; ++i) {
      runUntil([] { return false; }, 0.05);
      advance(0.05);
    }
    runUntilIdle();
  };
  games.logIn("player1");
  auto list = openList();
  settle();
  games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "0.5"});
  list->tableView()->layoutIfNeeded();
  auto shown = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(shown);
  ASSERT_TRUE(ui::input::tap(shown->operationButton));
  runUntilIdle();
  games.logIn("player2");
  ASSERT_TRUE(waitFor([&] { return games.missionReports("custom_get_gift") == 1; }));
  EXPECT_EQ(games.missionReporters("custom_get_gift"), std::vector<std::string>{"1001"});
  linger();
  // The rows now shown to player2 show nothing of player1's claim.
  EXPECT_FALSE(list->giftBags()[0]->user_get);
  EXPECT_NE(rowOf(*list, 0)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");

  // A list asked for player2 answers after the one asked for player1 since: it is dropped.
  games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "0.5"});
  list->loadDataSource();
  games.logIn("player1");
  list->loadDataSource();
  ASSERT_TRUE(waitFor([&] { return list->giftBags()[0]->user_get; }));
  linger();
  EXPECT_TRUE(list->giftBags()[0]->user_get);
  EXPECT_EQ(rowOf(*list, 0)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");
}

// The player pulls the list down and claims a bag before that answer comes: the claim's reload
// answers first; the pull-down's older answer, which still has the bag unclaimed, is dropped.
TEST_F(GiftBagsTest, APullDownAnsweredAfterAClaimsReloadLeavesTheBagClaimed) {
  games.logIn("player1");
  auto list = openList();
  settle();
  games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "600"});
  const long long generation = list->listGeneration;
  pullDown(list->tableView());
  settle(0.2);
  ASSERT_GT(list->listGeneration, generation) << "the pull-down asks again";
  list->tableView()->layoutIfNeeded();
  auto shown = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(shown);
  const auto claimed = list->giftBags()[0];
  ASSERT_TRUE(ui::input::tap(shown->operationButton));
  ASSERT_TRUE(waitFor([&] { return list->giftBags()[0] != claimed && list->giftBags()[0]->user_get; }));
  // The pull-down's answer, held until now, comes.
  games.running->releaseDelays();
  ASSERT_TRUE(waitFor([] { return net::transfersInFlight() == 0; }));
  settle();
  EXPECT_TRUE(list->giftBags()[0]->user_get);
  EXPECT_EQ(rowOf(*list, 0)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");
}

TEST_F(GiftBagsTest, AClaimFromTheDetailPageShowsTheCodeOrTheServersReason) {
  games.logIn("player2");
  auto list = openList();
  struct Case {
    long row;
    const char* token;  // null: the session's own
    bool claimed;
    const char* hud;
  } cases[] = {
      {1, nullptr, true, ""},
      {2, nullptr, false, "礼包已领完"},
      {0, "nobody", false, "您的登入状态已过期，请重新登录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.token) games.session->token = c.token;
    auto bag = list->giftBags()[static_cast<size_t>(c.row)];
    auto page = TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(bag);
    navigation->pushViewController(page, false);
    runUntilIdle();
    ui::ProgressHUD::hideAllHUDsForView(window, false);
    page->detailView()->getCodeButtonClicked();
    ASSERT_TRUE(waitFor([&] { return bag->user_get || !windowHUD().empty(); }));
    EXPECT_EQ(bag->user_get, c.claimed);
    EXPECT_EQ(windowHUD(), c.hud);
    EXPECT_EQ(page->detailView()->codeLabel->isHidden(), !c.claimed);
    if (c.claimed) {
      EXPECT_EQ(page->detailView()->codeLabel->text(), bag->code.description());
    }
    navigation->popToRootViewController(false);
    runUntilIdle();
  }
  // The same bag once more: the server says it was claimed already.
  games.session->token = games.tokenOf("player2");
  ui::ProgressHUD::hideAllHUDsForView(window, false);
  auto again = std::make_shared<TVQGameGameGiftBagItem>();
  again->giftBagId = std::string("2");
  auto page = TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(again);
  navigation->pushViewController(page, false);
  advance(2.1);  // the first claim's overlay has gone
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(page->detailView()->getCodeButton));
  ASSERT_TRUE(waitFor([&] { return !windowHUD().empty(); }));
  EXPECT_EQ(windowHUD(), "您已经领取过该礼包");
  // The page reads the bag again and shows the code claimed before, not "领取".
  ASSERT_TRUE(waitFor([&] { return again->user_get; }));
  EXPECT_FALSE(page->detailView()->codeLabel->isHidden());
  EXPECT_EQ(page->detailView()->codeLabel->text(), list->giftBags()[1]->code.description());
  EXPECT_TRUE(page->detailView()->getCodeButton->isHidden());
}

// A bag claimed from elsewhere (another device) while the list showed it open: "领取" is refused
// as claimed already, and the row then shows the bag claimed with the count the server has now.
TEST_F(GiftBagsTest, ARowRefusedAsClaimedAlreadyShowsTheClaimAndTheCountNow) {
  games.logIn("player1");
  auto list = openList();
  ASSERT_EQ(rowOf(*list, 0)->bagCountLabel->text(), "还剩14个/20个");
  games.running->context().store().run(
      "UPDATE gift_codes SET uid = '1001', get_time = 1700000000 WHERE card_id = 1 AND code = "
      "(SELECT code FROM gift_codes WHERE card_id = 1 AND uid IS NULL ORDER BY code LIMIT 1)",
      nlohmann::json::array());
  list->tableView()->layoutIfNeeded();
  auto shown = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(shown);
  ASSERT_TRUE(ui::input::tap(shown->operationButton));
  ASSERT_TRUE(waitFor([&] { return windowHUD() == "您已经领取过该礼包"; }));
  ASSERT_TRUE(waitFor([&] { return list->giftBags()[0]->user_get; }));
  EXPECT_EQ(rowOf(*list, 0)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");
  EXPECT_FALSE(rowOf(*list, 0)->operationButton->isEnabled());
  EXPECT_EQ(rowOf(*list, 0)->bagCountLabel->text(), "还剩13个/20个");
}

// After an account switch the detail page reads the bag's claim for the new account; the player
// claims before that read has come. The read, asked before the claim and answered after it, does
// not undo the claim on the page: the code stays, "领取" is not offered again.
TEST_F(GiftBagsTest, AReadAskedBeforeAClaimAndAnsweredAfterItLeavesTheClaimShown) {
  games.logIn("player1");
  auto list = openList();
  auto bag = list->giftBags()[0];
  auto detail = pushDetail(bag)->detailView();
  ASSERT_TRUE(waitFor([&] { return !detail->sections.empty(); }));
  ASSERT_FALSE(detail->getCodeButton->isHidden());

  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  runUntilIdle();
  games.logIn("player2");
  // player2's read of the bag is held by the server; the page offers "领取" meanwhile.
  games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "600"});
  navigation->popViewController(false);
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(detail->getCodeButton));
  ASSERT_TRUE(waitFor([&] { return bag->user_get && !detail->codeLabel->isHidden(); }));
  const std::string code = detail->codeLabel->text();
  EXPECT_FALSE(code.empty());
  games.running->releaseDelays();
  ASSERT_TRUE(waitFor([] { return net::transfersInFlight() == 0; }));
  settle();
  EXPECT_TRUE(bag->user_get);
  EXPECT_FALSE(detail->codeLabel->isHidden());
  EXPECT_EQ(detail->codeLabel->text(), code);
  EXPECT_TRUE(detail->getCodeButton->isHidden());
}

// The detail page follows an account switch: a bag player1 claimed there, shown again once
// player2 is current, offers player2 the claim instead of player1's code, and the claim is
// player2's own.
TEST_F(GiftBagsTest, ShownAgainForAnotherAccountTheDetailPageShowsThatAccountsClaim) {
  games.logIn("player1");
  auto list = openList();
  auto bag = list->giftBags()[0];
  auto detail = pushDetail(bag)->detailView();
  ASSERT_TRUE(ui::input::tap(detail->getCodeButton));
  ASSERT_TRUE(waitFor([&] { return bag->user_get && !detail->codeLabel->isHidden(); }));
  const std::string player1Code = detail->codeLabel->text();
  advance(2.1);  // the claim's overlay goes
  runUntilIdle();

  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  runUntilIdle();
  games.logIn("player2");
  navigation->popViewController(false);
  ASSERT_TRUE(waitFor([&] { return !detail->getCodeButton->isHidden(); }));
  EXPECT_TRUE(detail->codeLabel->isHidden());
  EXPECT_TRUE(detail->codeCopyButton->isHidden());

  ASSERT_TRUE(ui::input::tap(detail->getCodeButton));
  ASSERT_TRUE(waitFor([&] { return !detail->codeLabel->isHidden(); }));
  EXPECT_NE(detail->codeLabel->text(), player1Code);
}

TEST_F(GiftBagsTest, AClaimElsewhereUpdatesTheListsEntryOfTheSameBag) {
  games.logIn("player1");
  auto list = openList();
  // The detail of another row was opened last; the notification names bag 2 by its id.
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  navigation->popToRootViewController(false);
  runUntilIdle();
  auto claimed = std::make_shared<TVQGameGameGiftBagItem>();
  claimed->giftBagId = std::string("2");
  claimed->user_get = true;
  base::NotificationCenter::defaultCenter().post(kGiftBagReloadNotification, nullptr, {{"item", claimed}});
  EXPECT_FALSE(list->giftBags()[0]->user_get);
  EXPECT_TRUE(list->giftBags()[1]->user_get);
  EXPECT_EQ(rowOf(*list, 1)->operationButton->title(ui::ControlState::Normal).value_or(""), "已领取");
  // A bag the list does not hold changes nothing.
  claimed->giftBagId = std::string("404");
  base::NotificationCenter::defaultCenter().post(kGiftBagReloadNotification, nullptr, {{"item", claimed}});
  EXPECT_FALSE(list->giftBags()[2]->user_get);
}

// Two quick taps on a claim button while the server is slow send one claim, in the list and on
// the detail page; the claim's end, failed or not, frees the button.
TEST_F(GiftBagsTest, TwoQuickTapsOnAClaimSendOneClaim) {
  games.logIn("player1");
  auto list = openList();
  auto claims = [&] { return test::requestsTaken(*games.running, TVQGameGameDataSource::kCodeGetPath); };
  auto shownRow = [&](long row) {
    return std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
        list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  };
  // Bag 1 in the list, then bag 2 on its detail page, opened from its row. The first claim's
  // answer is lost (the server took it); the second's says the bag is taken.
  long sent = 0;
  for (long row : {0, 1}) {
    SCOPED_TRACE(row);
    ui::ViewController* screen = list.get();
    auto button = shownRow(row)->operationButton;
    if (row == 1) {
      ASSERT_TRUE(ui::input::tap(shownRow(row)));
      advance(ui::NavigationController::kTransitionDuration);  // the page slides in before it takes taps
      runUntilIdle();
      auto page = std::dynamic_pointer_cast<TVQGameGiftBagDetailViewController>(navigation->topViewController());
      ASSERT_TRUE(page);
      // Its card information is in: the faults below are for the claims.
      ASSERT_TRUE(waitFor([&] { return !page->detailView()->sections.empty(); }));
      screen = page.get();
      button = page->detailView()->getCodeButton;
    }
    auto claiming = [&] {
      auto hud = ui::ProgressHUD::HUDForView(screen->view());
      return hud && hud->isShowing();
    };
    games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "0.5"});
    games.running->injectFault("card", {services::Fault::Kind::Status, 1, "500"});
    ASSERT_TRUE(ui::input::tap(button, 2));
    ASSERT_TRUE(claiming());
    ASSERT_TRUE(waitFor([&] { return !claiming(); }));
    EXPECT_EQ(claims(), ++sent);

    games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "0.5"});
    ASSERT_TRUE(ui::input::tap(button, 2));
    ASSERT_TRUE(waitFor([&] { return windowHUD() == "您已经领取过该礼包"; }));
    EXPECT_EQ(claims(), ++sent);
    ui::ProgressHUD::hideAllHUDsForView(window, false);
  }
}

// "领取" on a row, then the row itself before the claim's reply: the bag's detail page sends no
// second claim of it while the row's is out.
TEST_F(GiftBagsTest, ARowsClaimStillOutHoldsTheSameBagsClaimOnItsDetailPage) {
  games.logIn("player1");
  auto list = openList();
  auto claims = [&] { return test::requestsTaken(*games.running, TVQGameGameDataSource::kCodeGetPath); };
  auto row = std::dynamic_pointer_cast<TVQGameGiftBagTableViewCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  games.running->injectFault("card", {services::Fault::Kind::Delay, 1, "2"});
  ASSERT_TRUE(ui::input::tap(row->operationButton));
  ASSERT_TRUE(waitFor([&] { return claims() == 1; }));
  ui::input::tapAt(ui::input::screenPoint(*row->titleLabel));
  auto page = std::dynamic_pointer_cast<TVQGameGiftBagDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(ui::input::tap(page->detailView()->getCodeButton));
  EXPECT_EQ(claims(), 1);
  ASSERT_TRUE(waitFor([&] { return list->giftBags()[0]->user_get; }));
  EXPECT_EQ(claims(), 1);
}

TEST_F(GiftBagsTest, MyGiftBagsListTheClaimedCodesToCopy) {
  games.logIn("player1");
  auto mine = std::make_shared<TVQMyGiftBagViewController>();
  navigation = showInNavigation(mine);
  ASSERT_TRUE(waitFor([&] { return UIViewControllerAdditions::blankView(*mine) && !UIViewControllerAdditions::blankView(*mine)->isHidden(); }));
  EXPECT_TRUE(mine->giftBags().empty());

  // Two claims, then the page again.
  for (const char* card : {"1", "4"}) {
    games.running->context().store().run(
        "UPDATE gift_codes SET uid = '1001', get_time = 1700000000 WHERE card_id = ? AND code = "
        "(SELECT code FROM gift_codes WHERE card_id = ? AND uid IS NULL ORDER BY code LIMIT 1)",
        {std::stoll(card), std::stoll(card)});
  }
  mine->startPullDownRefreshing();
  ASSERT_TRUE(waitFor([&] { return mine->giftBags().size() == 2; }));
  EXPECT_TRUE(UIViewControllerAdditions::blankView(*mine)->isHidden());
  EXPECT_EQ(mine->title(), "我的礼包");
  auto rowAt = [&](long row) {
    return std::dynamic_pointer_cast<TVQGameMyGameGiftCell>(
        mine->cellForRowAtIndexPath(*mine->tableView(), ui::IndexPath::forRow(row, 0)));
  };
  for (long row = 0; row < 2; ++row) {
    auto cell = rowAt(row);
    auto bag = mine->giftBags()[static_cast<size_t>(row)];
    const bool expired = bag->card_status == "-2";
    EXPECT_EQ(cell->copyBtn->isHidden(), expired);
    EXPECT_EQ(cell->subLabel2->isHidden(), !expired);
    if (!expired) {
      cell->copyClicked();
      EXPECT_EQ(base::Pasteboard::general()->string(), bag->code.description());
      EXPECT_EQ(windowHUD(), "复制成功");
    }
  }

  // An expired login: told, and the rows stay.
  games.session->token = "nobody";
  mine->startPullDownRefreshing();
  ASSERT_TRUE(waitFor([&] { return viewHUD(mine->view()) == "您的登入状态已过期，请重新登录!"; }));
  EXPECT_EQ(mine->giftBags().size(), 2u);
}

TEST_F(GiftBagsTest, APageWithoutAGiftBagOffersNoClaimAndTheOverlayGoesOnATap) {
  games.logIn("player1");
  auto page = std::make_shared<TVQGameGiftBagDetailViewController>();
  navigation = showInNavigation(page);
  EXPECT_TRUE(page->detailView()->getCodeButton->isHidden());
  EXPECT_TRUE(page->detailView()->sections.empty());
  page->getUserActivityCodeWithItem(nullptr);
  runUntilIdle();
  EXPECT_EQ(viewHUD(page->view()), "");

  GiftList::showGetCodeSuccessAlertView();
  ASSERT_EQ(overlays(), 1u);
  for (const auto& view : window->subviews()) {
    if (auto overlay = std::dynamic_pointer_cast<ui::Button>(view); overlay && view->frame() == window->bounds()) {
      overlay->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
  }
  EXPECT_EQ(overlays(), 0u);
}

TEST_F(GiftBagsTest, TheSampleRequestsUseTheCurrentAccountsLoginToken) {
  using Samples = TestGameDataSource;
  std::vector<void (*)(Samples::Done)> samples = {&Samples::testGameList,  &Samples::testGameDetail, &Samples::testBannar,
                                                  &Samples::testArticleList, &Samples::testGiftList, &Samples::testCardInfo,
                                                  &Samples::testUserInfo,  &Samples::testActivatecode,
                                                  &Samples::testMorvaneActivity};
  auto run = [&] {
    std::vector<int> answers(samples.size(), -1);
    for (size_t i = 0; i < samples.size(); ++i) samples[i]([&answers, i](bool ok) { answers[i] = ok ? 1 : 0; });
    EXPECT_TRUE(waitFor([&] { return std::count(answers.begin(), answers.end(), -1) == 0; }));
    return answers;
  };
  // Without an account the two that need a login are not sent.
  EXPECT_EQ(run(), (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 1}));
  games.logIn("player2");
  auto answers = run();
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 9);
  auto claimed = games.running->context().store().query("SELECT COUNT(*) AS n FROM gift_codes WHERE card_id = 2 AND uid = '1002'", {});
  EXPECT_EQ(claimed[0]["n"], 1);
}

}  // namespace
