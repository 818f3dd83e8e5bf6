// The tools tab's home against kestrel-services: the chosen game and its tools kept across a
// reopening, a late menu of an earlier choice dropped, each tool's dispatch with and without a
// login, the lock tool asking the account's state before it offers to lock or unlock (and
// forgetting a state of another account), an expired login, and the password strip agreeing
// with the token page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/recharge/tvq_recharge_controller.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/game_scroll_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/security/controllers/tvq_secret_view_controller.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/shell_registration.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/user_defaults.h"
#include "platform/net/network_activity.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/web/web_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "services/core/faults.h"
#include "tests/kestrel/games/games_test_support.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using Home = TVQGameToolHomeViewController;

// The accounts as the shell keeps them; the login screen logs in `nextLogin` (or is closed).
class HomeSession : public AccountSession {
 public:
  bool isLogin() const override { return TVQGameUserAccountManager::sharedUserAccountManager()->isLogin(); }
  std::optional<std::string> currentAccount() const override {
    auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
    if (!user) return std::nullopt;
    return user->account.description();
  }
  std::optional<std::string> loginToken() const override { return TVQGameUserManager::shareUserManager()->loadToekn(); }
  void showLogin(const std::shared_ptr<ui::ViewController>&, std::function<void(bool)> done) override {
    ++loginScreens;
    bool ok = static_cast<bool>(logIn) && logIn();
    if (done) done(ok);
  }
  std::function<bool()> logIn;
  int loginScreens = 0;
};

class ShakePageStandIn : public ui::ViewController {};

class ToolHomeTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerGames();
    registerSecurityControllers();
    registerShellPages();
    ui::ViewController::registerClass<ShakePageStandIn>("TVQShakeItOffViewController");
    games.start(root());
    ASSERT_TRUE(games.running);
    AccountSession::install(session);
    // The device's clock stands where the services' does: the token's passwords are good.
    base::Clock::setVirtualWallTime(games.running->context().now());
    // The first-run sheet has its own test.
    base::UserDefaults::standard()->setString(Home::kPreferenceDataKey, "");
  }
  void TearDown() override {
    games.stop();
    UIKitTest::TearDown();
  }
  void logIn(const std::string& account) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken(games.tokenOf(account), account);
  }
  // The requests of a service the services have answered with the status so far.
  size_t answered(const std::string& service, int status) {
    std::ifstream log(games.running->context().requestLog().path());
    const std::string start = service + " ", end = " → " + std::to_string(status);
    size_t count = 0;
    for (std::string line; std::getline(log, line);) count += line.starts_with(start) && line.ends_with(end);
    return count;
  }
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (runUntil(done, 0.05)) return true;
      advance(0.05);
    }
    return done();
  }
  std::shared_ptr<Home> openHome(size_t tools) {
    auto home = std::make_shared<Home>();
    navigation = showInNavigation(home);
    EXPECT_TRUE(waitFor([&] { return home->menuView()->dataSource().size() == tools; }))
        << home->menuView()->dataSource().size();
    return home;
  }
  static std::string shownName(Home& home) { return home.gameNameLabel() ? home.gameNameLabel()->text() : ""; }
  std::shared_ptr<TVQGameToolItem> toolAt(Home& home, long targetIndex) {
    for (const auto& tool : home.menuView()->dataSource()) {
      if (tool->targetIndex.longLongValue() == targetIndex && tool->type == "1") return tool;
    }
    return nullptr;
  }
  static std::shared_ptr<ui::AlertPanel> shownAlert() {
    auto panels = ui::AlertPanel::visiblePanels();
    return panels.empty() ? nullptr : panels.back();
  }
  static std::string hudText(const ui::ViewPtr& view) {
    auto hud = ui::ProgressHUD::HUDForView(view);
    if (!hud) return "";
    if (hud->labelText()) return *hud->labelText();
    return hud->detailsLabelText().value_or("");
  }
  bool frozen(const std::string& account) {
    auto rows = games.running->context().store().query(
        "SELECT frozen FROM game_service_accounts WHERE account = ? AND game = 'rk7'", {account});
    return !rows.empty() && rows[0].value("frozen", 0L) == 1;
  }

  test::GamesServices games;
  std::shared_ptr<HomeSession> session = std::make_shared<HomeSession>();
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ToolHomeTest, TheChosenGameAndItsToolsComeBackAfterAReopening) {
  auto defaults = base::UserDefaults::standard();
  auto home = openHome(7);
  // The first run shows the first game and keeps it.
  EXPECT_EQ(shownName(*home), "霜庭旧梦");
  EXPECT_EQ(defaults->stringForKey(Home::kGameCodeKey), "rk7");
  EXPECT_TRUE(defaults->boolForKey(Home::kFirstTimeShowKey));
  EXPECT_EQ(home->menuView()->frame().height(), 2 * 93);
  EXPECT_EQ(home->tableView()->tableHeaderView()->frame().height(), home->gameScrollView()->frame().maxY());

  // The third game, picked in the switch list.
  home->showGameListView();
  auto list = home->gameListView();
  ASSERT_TRUE(waitFor([&] { return list->tableView()->numberOfRowsInSection(0) == 4; }));
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(2, 0));
  ASSERT_TRUE(waitFor([&] { return home->menuView()->dataSource().size() == 5; }));
  EXPECT_FALSE(list->superview());
  EXPECT_EQ(shownName(*home), "青岚画会");
  EXPECT_EQ(home->tabBarItem()->title(), "游戏");
  EXPECT_EQ(defaults->integerForKey(Home::kGameToolIndexKey), 2);
  EXPECT_EQ(defaults->stringForKey(Home::kGameCodeKey), "ql2");

  // Picked again by the player, the game shown with its tools asks nothing.
  settle();
  const long menus = test::requestsTaken(*games.running, "gametools.php");
  ASSERT_TRUE(ui::input::tap(home->switchGameButton()));
  ASSERT_TRUE(waitFor([&] { return list->window() != nullptr; }));
  ASSERT_TRUE(ui::input::tap(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  for (int i = 0; i < 10; ++i) {
    runUntil([] { return false; }, 0.05);  // a request would go in real time
    settle(0.2);
  }
  EXPECT_FALSE(list->superview());
  EXPECT_EQ(test::requestsTaken(*games.running, "gametools.php"), menus);
  EXPECT_EQ(home->menuView()->dataSource().size(), 5u);

  // Opened again, as on the next launch.
  window->setRootViewController(nullptr);
  auto again = openHome(5);
  EXPECT_EQ(shownName(*again), "青岚画会");
  EXPECT_EQ(again->selectedGameToolIndex(), 2);
  EXPECT_EQ(again->currentMenuItem()->gameId, 3);
}

TEST_F(ToolHomeTest, AMenuOfAnEarlierChoiceArrivingLateIsDropped) {
  auto home = openHome(7);
  home->showGameListView();
  auto list = home->gameListView();
  ASSERT_TRUE(waitFor([&] { return list->tableView()->numberOfRowsInSection(0) == 4; }));
  // The second game's menu comes late, after the third game's.
  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.value = "0.4";
  games.running->injectFault("gamecfg", slow);
  home->didSelectGameAtIndex(1);
  home->didSelectGameAtIndex(2);
  ASSERT_TRUE(waitFor([&] { return home->currentMenuItem() && home->currentMenuItem()->gameId == 3; }));
  // Long enough for the late one to have come.
  for (int i = 0; i < 20; ++i) runUntil([] { return false; }, 0.05);
  runUntilIdle();
  EXPECT_EQ(home->currentMenuItem()->gameId, 3);
  EXPECT_EQ(home->menuView()->dataSource().size(), 5u);
  EXPECT_EQ(shownName(*home), "青岚画会");
}

// A tab whose first load failed (the cards and the switch list) is no white box: the
// network-failure view stands below the password strip and loads again at a tap, and so does the
// tab appearing again; a menu that fails tells the player why in the app's words and comes back
// by its own failure view or the tab appearing again.
TEST_F(ToolHomeTest, WhatFailedToLoadIsAskedAgainWhenTheTabAppears) {
  // The switch list fails twice: at the first load and at the failure view's tap.
  games.running->injectFault("gamecfg", services::Fault{services::Fault::Kind::Status, 2, "500"});
  games.running->injectFault("cms", services::Fault{services::Fault::Kind::Status, 2, "500"});
  auto home = std::make_shared<Home>();
  navigation = showInNavigation(home);
  // The loads have failed at the services `times` times and their failures have come back.
  auto failedTimes = [&](size_t times) {
    const bool came = runUntil(
        [&] {
          return answered("gamecfg", 500) == times && answered("cms", 500) == times &&
                 net::NetworkActivityIndicatorManager::shared().activityCount() == 0;
        },
        60);
    runUntilIdle();
    return came;
  };
  ASSERT_TRUE(failedTimes(1));
  EXPECT_TRUE(home->menuView()->dataSource().empty());
  EXPECT_TRUE(home->dataSource().empty());
  EXPECT_EQ(shownName(*home), "");
  auto failed = UIViewControllerAdditions::netFailedView(*home);
  ASSERT_TRUE(failed && !failed->isHidden());
  const double stripBottom = home->secretToolView()->convertRectTo(home->secretToolView()->bounds(), nullptr).maxY();
  EXPECT_NEAR(failed->convertRectTo(failed->bounds(), nullptr).minY(), stripBottom, 0.5);
  ASSERT_TRUE(ui::input::tap(failed));
  ASSERT_TRUE(failedTimes(2));
  EXPECT_FALSE(failed->isHidden());
  auto comeBack = [&] {
    navigation->pushViewController(ui::ViewController::make(), false);
    runUntilIdle();
    navigation->popViewController(false);
    runUntilIdle();
  };
  comeBack();
  ASSERT_TRUE(waitFor([&] { return home->menuView()->dataSource().size() == 7 && !home->dataSource().empty(); }));
  EXPECT_EQ(shownName(*home), "霜庭旧梦");
  EXPECT_TRUE(failed->isHidden());

  // A game switched to (⇄) whose tools fail: the player hears why in the app's words, and the
  // grid is no blank: its network-failure view stands in the grid's place beside the cards, and
  // a tap on it, or the tab appearing again, brings the game's tools.
  const struct {
    services::Fault::Kind kind;
    const char* message;
    long row;
    size_t tools;
    const char* name;
    bool byTap;
  } failures[] = {{services::Fault::Kind::Status, "网络不给力", 2, 5, "青岚画会", false},
                  {services::Fault::Kind::InvalidJson, "数据出错", 1, 4, "星野奇谈", true}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.message);
    ui::ProgressHUD::hideAllHUDsForView(window, false);
    games.running->injectFault("gamecfg", services::Fault{failure.kind, 1, ""});
    ASSERT_TRUE(ui::input::tap(home->switchGameButton()));
    auto list = home->gameListView()->tableView();
    ASSERT_TRUE(waitFor([&] { return list->window() && list->numberOfRowsInSection(0) == 4; }));
    ASSERT_TRUE(ui::input::tap(list->cellForRowAtIndexPath(ui::IndexPath::forRow(failure.row, 0))));
    ASSERT_TRUE(waitFor([&] { return !hudText(window).empty(); }));
    EXPECT_EQ(hudText(window), failure.message);
    EXPECT_EQ(shownName(*home), failure.name);
    EXPECT_TRUE(home->menuView()->dataSource().empty());
    EXPECT_FALSE(home->dataSource().empty());
    EXPECT_TRUE(failed->isHidden());
    auto toolsFailed = UIViewControllerAdditions::partFailedView(*home->menuView());
    ASSERT_TRUE(toolsFailed && !toolsFailed->isHidden());
    EXPECT_EQ(toolsFailed->convertRectTo(toolsFailed->bounds(), nullptr),
              home->menuView()->convertRectTo(home->menuView()->bounds(), nullptr));
    EXPECT_GE(toolsFailed->bounds().height(), 2 * 93);
    if (failure.byTap) {
      settle(2);
      ASSERT_TRUE(ui::input::tap(toolsFailed));
    } else {
      comeBack();
    }
    ASSERT_TRUE(waitFor([&] { return home->menuView()->dataSource().size() == failure.tools; }));
    EXPECT_TRUE(toolsFailed->isHidden());
    EXPECT_EQ(home->menuView()->frame().height(), (failure.tools > 4 ? 2 : 1) * 93);
  }
}

// The seeded web tool "官方论坛", tapped in the grid, opens the forum page the services serve.
TEST_F(ToolHomeTest, TheForumToolOpensTheServicesForumPage) {
  auto home = openHome(7);
  long forum = -1;
  const auto& tools = home->menuView()->dataSource();
  for (size_t i = 0; i < tools.size(); ++i) {
    if (tools[i]->name.description() == "官方论坛") forum = static_cast<long>(i);
  }
  ASSERT_GE(forum, 0);
  settle();
  ASSERT_TRUE(ui::input::tap(home->menuView()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(forum, 0))));
  settle();
  auto page = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading() && !page->webView()->title().empty(); }));
  EXPECT_EQ(page->webView()->title(), "官方论坛");
  EXPECT_EQ(page->webView()->currentURL(), games.running->baseAddress("pages") + "pages/forum.html");
  auto failed = UIViewControllerAdditions::netFailedView(*page);
  EXPECT_TRUE(!failed || failed->isHidden());
}

TEST_F(ToolHomeTest, AStoredGameTheHostNoLongerKnowsFallsBackToTheFirstGame) {
  auto defaults = base::UserDefaults::standard();
  defaults->setBool(Home::kFirstTimeShowKey, true);
  defaults->setString(Home::kGameCodeKey, "zz9");
  defaults->setInteger(Home::kGameToolIndexKey, 7);
  auto home = openHome(7);
  EXPECT_EQ(shownName(*home), "霜庭旧梦");
  EXPECT_EQ(home->selectedGameToolIndex(), 0);
  EXPECT_EQ(home->currentMenuItem()->gameId, 1);
}

TEST_F(ToolHomeTest, EachToolOpensItsFeature) {
  logIn("kestrel01");
  auto home = openHome(7);
  auto tool = [](const char* type, const char* target, const char* url = "") {
    auto item = std::make_shared<TVQGameToolItem>();
    item->type = type;
    item->targetIndex = target;
    item->targetUrl = url;
    item->name = "工具";
    return item;
  };
  struct Case {
    std::shared_ptr<TVQGameToolItem> tool;
    std::function<bool(const ui::ViewControllerPtr&)> opened;  // null: nothing is pushed
    const char* hud;
  } cases[] = {
      {tool("1", "3"), [](const auto& top) { return std::dynamic_pointer_cast<TVQSeverReminderViewController>(top) != nullptr; }, ""},
      {tool("1", "4"), [](const auto& top) { return std::dynamic_pointer_cast<TVQZbarIos7ViewController>(top) != nullptr; },
       ""},
      {tool("1", "5"), nullptr, Home::kRechargeClosedNotice},
      {tool("1", "6"), [](const auto& top) { return std::dynamic_pointer_cast<ShakePageStandIn>(top) != nullptr; }, ""},
      {tool("1", "7"), nullptr, ""},
      {tool("2", "0", "https://bbs.kestrel.example/rk7"),
       [](const auto& top) {
         auto page = std::dynamic_pointer_cast<ActivityWebViewController>(top);
         return page && page->title() == "工具";
       },
       ""},
      {tool("2", "0", "javascript:alert(1)"), nullptr, ""},
      {tool("3", "4"), nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool->type.description() + "/" + c.tool->targetIndex.description() + " " +
                 c.tool->targetUrl.description());
    navigation->popToRootViewController(false);
    runUntilIdle();
    home->didSelectTool(c.tool);
    runUntilIdle();
    auto top = navigation->topViewController();
    if (c.opened) {
      EXPECT_TRUE(c.opened(top));
      EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    } else {
      EXPECT_EQ(top, home);
    }
    EXPECT_EQ(hudText(home->view()), c.hud);
    if (auto hud = ui::ProgressHUD::HUDForView(home->view())) hud->removeFromSuperview();
  }
  EXPECT_EQ(session->loginScreens, 0);

  // Logged out, a native tool asks for the login first and opens after one.
  TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(nullptr);
  navigation->popToRootViewController(false);
  sdk::Analytics::clearRecords();
  home->didSelectTool(tool("1", "4"));
  runUntilIdle();
  EXPECT_EQ(session->loginScreens, 1);
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_EQ(sdk::Analytics::eventNames(), std::vector<std::string>{"LOGIN_FROM_QR_PV"});
  session->logIn = [this] {
    logIn("kestrel01");
    return true;
  };
  home->didSelectTool(tool("1", "4"));
  runUntilIdle();
  EXPECT_EQ(session->loginScreens, 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQZbarIos7ViewController>(navigation->topViewController()));
}

TEST_F(ToolHomeTest, TheLockToolAsksTheStateFirstAndForgetsTheStateOfAnotherAccount) {
  logIn("kestrel01");
  auto home = openHome(7);
  auto lock = toolAt(*home, Home::Lock);
  ASSERT_TRUE(lock);
  ASSERT_TRUE(waitFor([&] { return lock->state == "0"; }));

  // Frozen behind the tab's back: the tool asks before it offers.
  games.running->context().store().run(
      "INSERT INTO game_service_accounts (account, game, frozen, kicked) VALUES ('kestrel01', 'rk7', 1, 0)",
      nlohmann::json::array());
  home->didSelectTool(lock);
  ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message(), Home::kUnlockQuestion);
  EXPECT_EQ(lock->state, "1");
  shownAlert()->tapButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return !frozen("kestrel01") && lock->state == "0"; }));
  EXPECT_EQ(hudText(home->view()), "解冻成功");

  // Locked again through the tool: the lock icon shows.
  home->didSelectTool(lock);
  ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message(), Home::kLockQuestion);
  shownAlert()->tapButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return frozen("kestrel01") && lock->state == "1"; }));
  EXPECT_EQ(home->toolGameStatus(), -1);

  // Another account: the frozen state of the first is forgotten when the tab shows again.
  logIn("kestrel02");
  home->viewDidAppear(false);
  EXPECT_EQ(home->toolGameStatus(), 0);
  EXPECT_EQ(lock->state, TVQGameToolMenuViewCell::kUnknownState);
  ASSERT_TRUE(waitFor([&] { return lock->state == "0"; }));
  home->didSelectTool(lock);
  ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message(), Home::kLockQuestion);
  shownAlert()->tapButtonAtIndex(0);
  runUntilIdle();
  EXPECT_FALSE(frozen("kestrel02"));
}

// A security state the tab has not read for the current account (nobody logged in, or every read
// failed) is never drawn as a default: the strip says it does not know whether protection is on,
// the token page shows no switch, the lock tool is neither locked nor open. A read that fails
// later keeps what was read last.
TEST_F(ToolHomeTest, ASecurityStateNotReadIsNeverShownAsKnown) {
  auto home = openHome(7);
  auto strip = home->secretToolView();
  auto lock = toolAt(*home, Home::Lock);
  ASSERT_TRUE(lock);
  const auto& tools = home->menuView()->dataSource();
  const long item = std::find(tools.begin(), tools.end(), lock) - tools.begin();
  auto lockCell = [&] {
    return std::dynamic_pointer_cast<TVQGameToolMenuViewCell>(
        home->menuView()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  };
  auto lockIcon = [&]() -> std::string {
    auto cell = lockCell();
    auto image = cell ? cell->imageView()->image() : nullptr;
    for (const char* name : {"icon_tool_lock_unknown", "icon_tool_lock", "icon_tool_unlock"}) {
      if (image && image == ui::Image::named(name)) return name;
    }
    return "";
  };
  // The strip's "设置 >" opens the token page; its back control comes back to the tab.
  auto tokenPage = [&]() -> std::shared_ptr<TVQSecretViewController> {
    ui::input::tapAt(ui::input::screenPoint(*strip->settingButton()));
    if (!waitFor([&] { return std::dynamic_pointer_cast<TVQSecretViewController>(navigation->topViewController()) != nullptr; })) {
      return nullptr;
    }
    auto page = std::dynamic_pointer_cast<TVQSecretViewController>(navigation->topViewController());
    waitFor([&] { return !page->isBinding(); });
    settle();
    return page;
  };
  auto bindRowKnown = [&](TVQSecretViewController& page) {
    auto cell = std::dynamic_pointer_cast<TVQBindCell>(page.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    return cell && !cell->mySwitch()->isHidden() && cell->unknownButton()->isHidden();
  };
  auto goBack = [&](ui::ViewController& page) {
    auto back = page.navigationItem()->leftBarButtonItems();
    ASSERT_TRUE(ui::input::tap(back.empty() ? navigation->navigationBar()->backButton() : back.back()->view()));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == home; }));
    settle();
  };
  settle(1);
  EXPECT_EQ(strip->serialNumberLabel()->text(), TVQGameSecretToolView::kUnknownStatusText);
  EXPECT_EQ(lockIcon(), "icon_tool_lock_unknown");

  // Logged in through the lock tool while the activity and token services fail: nothing read (the
  // phone holds its token: without one, nothing is bound to it).
  ASSERT_TRUE(waitFor([] { return TVQAuthTokenManager::sharedManager()->token() != nullptr; }));
  games.running->context().store().run(
      "INSERT INTO game_service_accounts (account, game, frozen, kicked) VALUES ('kestrel01', 'rk7', 1, 0)",
      nlohmann::json::array());
  games.running->injectFault("activity", {services::Fault::Kind::Status, 1000, "500"});
  games.running->injectFault("token", {services::Fault::Kind::Status, 1000, "500"});
  session->logIn = [&] {
    logIn("kestrel01");
    return true;
  };
  ASSERT_TRUE(ui::input::tap(lockCell()));
  ASSERT_TRUE(waitFor([&] { return !ControlRequest::held(*home); }));
  settle();
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_EQ(lockIcon(), "icon_tool_lock_unknown");
  auto page = tokenPage();
  ASSERT_TRUE(page);
  EXPECT_FALSE(bindRowKnown(*page));
  goBack(*page);
  EXPECT_EQ(strip->serialNumberLabel()->text(), TVQGameSecretToolView::kUnknownStatusText);

  // Read once: the frozen account's lock and the binding show.
  games.running->context().faults().clear();
  ASSERT_TRUE(ui::input::tap(lockCell()));
  ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message(), Home::kUnlockQuestion);
  shownAlert()->tapButtonAtIndex(0);
  settle();
  EXPECT_EQ(lockIcon(), "icon_tool_lock");
  page = tokenPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(bindRowKnown(*page));
  goBack(*page);
  EXPECT_EQ(strip->serialNumberLabel()->text(), Home::kUnboundText);

  // Read again while the services fail: what was read last stays, on the tab and the token page.
  games.running->injectFault("activity", {services::Fault::Kind::Status, 1000, "500"});
  games.running->injectFault("token", {services::Fault::Kind::Status, 1000, "500"});
  ASSERT_TRUE(ui::input::tap(lockCell()));
  ASSERT_TRUE(waitFor([&] { return !ControlRequest::held(*home); }));
  settle();
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_EQ(lockIcon(), "icon_tool_lock");
  page = tokenPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(bindRowKnown(*page));
  EXPECT_FALSE(page->bindStatus());
  goBack(*page);
  EXPECT_EQ(strip->serialNumberLabel()->text(), Home::kUnboundText);
  games.running->context().faults().clear();
}

TEST_F(ToolHomeTest, TheLockQuestionOfALateStateOpensOnlyOverTheToolsHome) {
  logIn("kestrel01");
  auto home = std::make_shared<Home>();
  navigation = std::make_shared<ui::NavigationController>(home);
  auto tabs = ui::TabBarController::make();
  tabs->setViewControllers({navigation, std::make_shared<ui::NavigationController>(ui::ViewController::make())});
  window->setRootViewController(tabs);
  runUntilIdle();
  window->layoutIfNeeded();
  ASSERT_TRUE(waitFor([&] { return home->menuView()->dataSource().size() == 7; }));
  auto lock = toolAt(*home, Home::Lock);
  ASSERT_TRUE(lock);
  ASSERT_TRUE(waitFor([&] { return lock->state == "0" && !ControlRequest::held(*home); }));
  settle();
  long item = -1;
  const auto& tools = home->menuView()->dataSource();
  for (size_t i = 0; i < tools.size(); ++i) item = tools[i] == lock ? static_cast<long>(i) : item;
  auto tapLock = [&] {
    return ui::input::tap(home->menuView()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  };

  // The state comes after the player went to another tab: nothing is offered there, and the
  // tool is free again.
  games.running->injectFault("activity", {services::Fault::Kind::Delay, 1, "0.4"});
  ASSERT_TRUE(tapLock());
  runUntilIdle();
  ASSERT_TRUE(ControlRequest::held(*home));
  tabs->tapTab(1);
  ASSERT_TRUE(waitFor([&] { return !ControlRequest::held(*home); }));
  settle();
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_FALSE(frozen("kestrel01"));

  // Back on the tools home the tool asks again and offers to lock.
  tabs->tapTab(0);
  settle();
  ASSERT_TRUE(tapLock());
  ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message(), Home::kLockQuestion);
  shownAlert()->tapButtonAtIndex(0);
  runUntilIdle();
}

TEST_F(ToolHomeTest, ARefusedLockOrKickSaysTheServersWordsOrTheNetworks) {
  logIn("kestrel01");
  auto home = openHome(7);
  auto lock = toolAt(*home, Home::Lock);
  auto kick = toolAt(*home, Home::Kick);
  ASSERT_TRUE(lock && kick);
  ASSERT_TRUE(waitFor([&] { return lock->state == "0" && !ControlRequest::held(*home); }));
  settle();
  auto tap = [&](const std::shared_ptr<TVQGameToolItem>& tool) {
    const auto& tools = home->menuView()->dataSource();
    const long item = std::find(tools.begin(), tools.end(), tool) - tools.begin();
    return ui::input::tap(home->menuView()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  };
  // The activity service refuses with no words ("msg" empty), or with words under "msg" where
  // the app reads "tips".
  for (const char* words : {"", "系统维护中"}) {
    SCOPED_TRACE(std::string("refused with \"") + words + "\"");
    const std::string said = *words ? words : "网络不给力";
    // The lock asks the account's state first: refused, it says so and offers nothing.
    games.running->injectFault("activity", {services::Fault::Kind::Refuse, 100, words});
    ASSERT_TRUE(tap(lock));
    ASSERT_TRUE(waitFor([&] { return !ControlRequest::held(*home); })) << hudText(home->view());
    EXPECT_EQ(hudText(home->view()), said);
    EXPECT_EQ(shownAlert(), nullptr);
    games.running->context().faults().clear();
    advance(3);  // the notice goes
    settle();
    ASSERT_EQ(hudText(home->view()), "");

    // The kick is refused after its question is answered.
    ASSERT_TRUE(tap(kick));
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    games.running->injectFault("activity", {services::Fault::Kind::Refuse, 100, words});
    shownAlert()->tapButtonAtIndex(1);
    ASSERT_TRUE(waitFor([&] { return !ControlRequest::held(*home) && hudText(home->view()) == said; }))
        << hudText(home->view());
    games.running->context().faults().clear();
    advance(3);
    settle();
  }
}

TEST_F(ToolHomeTest, AnExpiredLoginIsToldAndLoggedOut) {
  logIn("kestrel01");
  // A token the account service does not know.
  TVQGameUserManager::shareUserManager()->setupToken("expired-token", "kestrel01");
  auto home = openHome(7);
  ASSERT_TRUE(waitFor([&] { return home->toolGameStatus() == -5; }));
  EXPECT_EQ(hudText(home->view()), "登录已失效，请重新登录");
  EXPECT_FALSE(TVQGameUserAccountManager::sharedUserAccountManager()->isLogin());
}

TEST_F(ToolHomeTest, TheStripShowsTheTokensPasswordAndTheBindingOfTheTokenPage) {
  logIn("kestrel01");
  auto home = openHome(7);
  auto tokens = TVQAuthTokenManager::sharedManager();
  auto strip = home->secretToolView();
  ASSERT_TRUE(waitFor([&] {
    return tokens->token() && test::stripDigits(*strip->numberPropgressView()) == tokens->token()->genOTPWithLeftSeconds(nullptr);
  }));
  EXPECT_EQ(test::stripDigits(*strip->numberPropgressView()), tokens->token()->genOTPWithLeftSeconds(nullptr));
  ASSERT_TRUE(waitFor([&] { return strip->serialNumberLabel()->text() == Home::kUnboundText; }));

  // Bound to this token: the strip and the token page say so alike.
  games.running->context().store().run("UPDATE token_passports SET bound_sn = ? WHERE passport = 'kestrel01'",
                                       {*tokens->token()->SN});
  home->viewWillAppear(false);
  ASSERT_TRUE(waitFor([&] { return strip->serialNumberLabel()->text() == Home::kBoundText; }));

  // Its status asked again while the token service fails or refuses says nothing of the binding:
  // the strip keeps "密保已开启".
  for (auto kind : {services::Fault::Kind::Status, services::Fault::Kind::Refuse}) {
    games.running->context().faults().clear();
    games.running->injectFault("token", services::Fault{kind, 100, ""});
    const size_t asked = answered("token", kind == services::Fault::Kind::Status ? 500 : 200);
    home->viewWillAppear(false);
    ASSERT_TRUE(waitFor([&] { return answered("token", kind == services::Fault::Kind::Status ? 500 : 200) > asked; }));
    settle(1);
    EXPECT_EQ(strip->serialNumberLabel()->text(), Home::kBoundText);
  }
  games.running->context().faults().clear();
  strip->secretDidSelected();
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<TVQSecretViewController>(navigation->topViewController()) != nullptr; }));
  auto page = std::dynamic_pointer_cast<TVQSecretViewController>(navigation->topViewController());
  ASSERT_TRUE(waitFor([&] { return !page->isBinding(); }));
  EXPECT_TRUE(page->bindStatus());

  // A new period: the strip follows the token.
  navigation->popToRootViewController(false);
  advance(31);
  runUntilIdle();
  EXPECT_EQ(test::stripDigits(*strip->numberPropgressView()), tokens->token()->genOTPWithLeftSeconds(nullptr));
}

TEST_F(ToolHomeTest, TheFirstRunSheetComesAfterLoadingOnlyOnceAndItsGameIsFollowed) {
  base::UserDefaults::standard()->remove(Home::kPreferenceDataKey);
  auto home = openHome(7);
  ASSERT_TRUE(waitFor([&] { return home->presentedViewController() != nullptr; }));
  auto sheet = std::dynamic_pointer_cast<TVQUserPreferenceController>(home->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(waitFor([&] { return sheet->itemCount() == 4; }));
  // The second game, then no people.
  sheet->didSelectItemAtIndexPath(*sheet->collectionView(), ui::IndexPath::forItem(1, 0));
  sheet->skipButtonClicked();
  ASSERT_TRUE(waitFor([&] { return !home->presentedViewController() && home->menuView()->dataSource().size() == 4; }));
  EXPECT_EQ(shownName(*home), "星野奇谈");
  EXPECT_EQ(home->selectedGameToolIndex(), 1);

  // With the choice kept, a new load presents nothing.
  window->setRootViewController(nullptr);
  auto again = openHome(4);
  advance(1);
  runUntilIdle();
  EXPECT_FALSE(again->presentedViewController());
}

// Before system 8 the sheet comes over the window root's current context, which goes back to
// full screen once it has presented.
TEST_F(ToolHomeTest, OnAnOlderSystemTheFirstRunSheetComesOverTheRootsContext) {
  ui::Device::current().systemVersion = "7.1";  // the process state's reset puts the device back
  base::UserDefaults::standard()->remove(Home::kPreferenceDataKey);
  auto home = openHome(7);
  ASSERT_TRUE(waitFor([&] { return home->presentedViewController() != nullptr; }));
  auto sheet = std::dynamic_pointer_cast<TVQUserPreferenceController>(home->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  auto root = std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  advance(1);
  runUntilIdle();
  EXPECT_EQ(sheet->view()->window(), window);
}

// The operations no control of the tab calls: the banner, the recharge and account manager
// entries, the bind tips and the login-token check.
// The launch's store-review ask failed; it is answered again while the home is shown, with the
// build under review: the cards go at once, as they would after a restart.
TEST_F(ToolHomeTest, AStoreReviewFlagAnsweredLateHidesTheCardsAtOnce) {
  games.running->injectFault("misc", services::Fault{services::Fault::Kind::Status, 1, "500"});
  auto review = TVQGameAppreviewManager::sharedAppreviewManager();
  review->need();  // as the launch asks
  auto home = openHome(7);
  ASSERT_FALSE(review->appReviewing());
  EXPECT_FALSE(home->gameScrollView()->isHidden());
  // Under review from build 1, the build running.
  auto answers = nlohmann::json::parse(*base::files::read(services::defaultSeedDir() + "/misc/misc.json"));
  answers["review"] = {{"minVersion", 1}};
  ASSERT_TRUE(base::files::writeAtomic(games.running->context().dataDir() + "/misc.json", answers.dump()));
  advance(FetchAgain::kDelays[0]);
  ASSERT_TRUE(waitFor([&] { return review->appReviewing(); }));
  EXPECT_TRUE(home->gameScrollView()->isHidden());
  EXPECT_EQ(home->gameScrollView()->frame().height(), 0);
}

TEST_F(ToolHomeTest, TheBannerOpensItsArticlesAndTheEntriesOpenTheirPages) {
  logIn("kestrel01");
  auto home = openHome(7);
  home->loadBannerDataSource();
  ASSERT_TRUE(waitFor([&] { return home->bannerItems().size() == 3; }));
  EXPECT_EQ(home->bannerView()->totalItemsCount() > 0, true);
  sdk::Analytics::clearRecords();
  home->didSelectBannerAtIndex(0);
  runUntilIdle();
  auto web = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), home->bannerItems()[0]->title.description());
  EXPECT_EQ(sdk::Analytics::eventNames(), std::vector<std::string>{"BANNER"});
  navigation->popToRootViewController(false);
  home->didSelectBannerAtIndex(7);
  runUntilIdle();
  EXPECT_EQ(navigation->topViewController(), home);

  // Recharge: the channels, the payment page with the values encoded.
  home->navigationToRecharge();
  runUntilIdle();
  auto list = std::dynamic_pointer_cast<TVQRechargeController>(navigation->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "充值/余额");
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
  list->didSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(3, 0));
  runUntilIdle();
  auto pay = std::dynamic_pointer_cast<TVQRechargeCenterViewController>(navigation->topViewController());
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->title(), "充值中心");
  EXPECT_EQ(pay->channel, "88");
  EXPECT_EQ(pay->paymentAddress(), TVQRechargeCenterViewController::baseAddress() +
                                       "/?r=mcard%2Fselectmcard&game=rk7&channel=88&account=kestrel01");
  logIn("a&b=c");
  EXPECT_NE(pay->paymentAddress().find("&account=a%26b%3Dc"), std::string::npos);

  navigation->popToRootViewController(false);
  home->navigationToAccountManager();
  runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<TVQAccountManagerTableViewController>(navigation->topViewController()));
}

TEST_F(ToolHomeTest, TheBindTipsShowOnceAndTheTokenCheckLogsARefusedLoginOut) {
  logIn("kestrel01");
  auto home = openHome(7);
  home->showBindTips();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title(), "琉光密保锁");
  shownAlert()->tapButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<TVQSecretViewController>(navigation->topViewController()) != nullptr; }));
  navigation->popToRootViewController(false);
  runUntilIdle();
  home->showBindTips();
  EXPECT_FALSE(shownAlert());

  // A good login stays; a login token the account server no longer knows is logged out.
  home->checkCurrentUserTokenValid();
  for (int i = 0; i < 20; ++i) runUntil([] { return false; }, 0.05);
  EXPECT_TRUE(TVQGameUserAccountManager::sharedUserAccountManager()->isLogin());
  TVQGameUserManager::shareUserManager()->setupToken("expired-token", "kestrel01");
  home->checkCurrentUserTokenValid();
  ASSERT_TRUE(waitFor([] { return !TVQGameUserAccountManager::sharedUserAccountManager()->isLogin(); }));
}

}  // namespace
