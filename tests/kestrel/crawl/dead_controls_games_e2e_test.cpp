// The dead-control crawler over the games and tools tab: the security pages the password strip
// opens, the games list, the tool home with its switch list, the server reminder, gift bags,
// recharge, the activity pages, a game's page and zone, the shake lottery with its overlays, and
// the video player.
#include <nlohmann/json.hpp>

#include "kestrel/core/common/orientations.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/activity/tvq_game_activity_lists.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/games/lottery/lottery_award_alerts.h"
#include "kestrel/games/lottery/lottery_prompt_view.h"
#include "kestrel/games/lottery/lottery_result_alerts.h"
#include "kestrel/games/lottery/reward_list_view.h"
#include "kestrel/games/base/tvq_lottery_view_controller.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "kestrel/games/views/game_list_view.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/games/zone/tvq_game_new_morvane_view_controller.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "platform/base/config.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

using crawl::DeadControlsTest;
using crawl::pushing;
using crawl::Stop;

// The tools tab shown with its game, password, tools and cards.
std::shared_ptr<TVQGameToolHomeViewController> toolsHome(DeadControlsTest& test) {
  return test.tabRoot<TVQGameToolHomeViewController>(2, [](auto& home) {
    return home.shownGame() && !home.menuView()->dataSource().empty() && !home.dataSource().empty() &&
           TVQAuthTokenManager::sharedManager()->token() != nullptr;
  });
}

// A stop on a page the tools tab opens with `open`.
Stop fromTools(std::string name, std::function<void(TVQGameToolHomeViewController&)> open) {
  return {std::move(name), [open = std::move(open)](DeadControlsTest& test) {
            auto home = toolsHome(test);
            if (!home) return false;
            open(*home);
            crawl::letTimePass(1);
            return test.navigation(2)->topViewController() != home || !ui::AlertPanel::visiblePanels().empty();
          }};
}

// The game rk7's gift bags, or the first one still open for claims.
std::shared_ptr<TVQGameGiftBagTableViewController> giftBags() {
  auto list = std::make_shared<TVQGameGiftBagTableViewController>();
  list->setTitle("礼包");
  list->setTabItem(TVQGameTabItem::initailzerTabItemWithTitleGameSrc("礼包", std::string("rk7")));
  return list;
}

// "我的礼包" with a bag the player (kestrel01, community uid 1003) claimed: the sample player
// claims none, and a stop must not count on the claims of taps on earlier stops (the
// failing-services check taps nothing). The claim is written to the services' store, so that
// it holds whether or not the services answer.
Stop myGiftBags() {
  Stop stop = pushing<TVQMyGiftBagViewController>("my gift bags", 2, [] { return std::make_shared<TVQMyGiftBagViewController>(); },
                                                  [](auto& mine) { return !mine.giftBags().empty(); });
  stop.open = [open = std::move(stop.open)](DeadControlsTest& test) {
    test.services().context().store().run(
        "UPDATE gift_codes SET uid = '1003', get_time = 1700000000 WHERE card_id = 2 AND code = "
        "(SELECT code FROM gift_codes WHERE card_id = 2 AND uid IS NULL ORDER BY code LIMIT 1) "
        "AND NOT EXISTS (SELECT 1 FROM gift_codes WHERE card_id = 2 AND uid = '1003')",
        nlohmann::json::array());
    return open(test);
  };
  return stop;
}

// The server reminder, kestrel01's chosen server (燕云) at the services: what it shows is the
// account's own (kestrel02 has chosen nothing).
Stop serverReminder() {
  Stop stop = fromTools("server reminder",
                        [](auto& home) { home.navigationWithTargetIndex(TVQGameToolHomeViewController::ServerReminder); });
  stop.open = [open = std::move(stop.open)](DeadControlsTest& test) {
    auto& store = test.services().context().store();
    store.run("INSERT OR REPLACE INTO game_server_choices (uid, game, server, created, modified) "
              "VALUES (1003, 'rk7', '燕云', '1700000000', '1700000000')",
              nlohmann::json::array());
    return open(test);
  };
  return stop;
}

class DeadControlsGamesTest : public DeadControlsTest {
 protected:
  void SetUp() override {
    DeadControlsTest::SetUp();
    ASSERT_TRUE(bindToken());
  }
};

// A token page's stop: what its switches change at the passport (the token's binding, the locks,
// the protected games) put back at each opening as the first of them found it, and the passport
// session held (as bindToken left it), or signed out, when every change first sends the passport
// login and shows the SMS dialog.
Stop tokenPage(const std::shared_ptr<crawl::KeptRows>& passport, std::optional<std::string> session, Stop stop) {
  stop.open = [open = std::move(stop.open), session](DeadControlsTest& test) {
    TVQAuthTokenManager::sharedManager()->setSesstionID(session);
    return open(test);
  };
  return crawl::keeping(passport, std::move(stop));
}

// The QR-code scanner, its account button naming the current account.
Stop scanner() {
  return fromTools("scanner", [](auto& home) { home.navigationWithTargetIndex(TVQGameToolHomeViewController::Scan); });
}

TEST_P(DeadControlsGamesTest, SecurityPages) {
  // rk7 is protected, so that the game protection page shows its trade and account locks.
  services().context().store().run("INSERT OR IGNORE INTO token_bound_games (passport, gamecode) VALUES ('kestrel01', 'rk7gc')",
                                   nlohmann::json::array());
  const auto passport = std::make_shared<crawl::KeptRows>(std::vector<std::string>{"token_passports", "token_bound_games"});
  const auto session = TVQAuthTokenManager::sharedManager()->sesstionID();
  auto tokenSettings = [] { return fromTools("token settings", [](auto& home) { home.secretToolView()->secretDidSelected(); }); };
  auto gameProtection = [] { return fromTools("game protection", [](auto& home) { home.secretToolView()->scanButtonClicked(); }); };
  Stop settingsSignedOut = tokenSettings(), protectionSignedOut = gameProtection();
  settingsSignedOut.name += ", passport signed out";
  protectionSignedOut.name += ", passport signed out";
  crawlStops(
      {
          tokenPage(passport, session, tokenSettings()),
          tokenPage(passport, std::nullopt, settingsSignedOut),
          {"sms dialog",
           [](DeadControlsTest& test) {
             test.selectTab(2);
             return TVQLoginVerifyAlertView::showAlertViewInView(nullptr, nullptr) != nullptr;
           }},
          tokenPage(passport, session, gameProtection()),
          tokenPage(passport, std::nullopt, protectionSignedOut),
          scanner(),
          pushing<TVQZbarLoginViewController>("qr confirmation", 2, [] {
            auto confirm = std::make_shared<TVQZbarLoginViewController>();
            confirm->setSerial(482913);
            return confirm;
          }),
      },
      {},
      // No control is known to act twice on a double tap.
      {});
}

// The recharge pages and the bind tips are opened by no control of the app (the tool grid's
// "充值" shows that recharge is closed): no user meets them.
TEST_P(DeadControlsGamesTest, ToolsAndGames) {
  crawlStops(
      {
          serverReminder(),
          pushing<TVQGameGamesTableViewController>(
              "games list", 2,
              [] {
                auto list = std::make_shared<TVQGameGamesTableViewController>();
                list->setTitle("游戏");
                return list;
              },
              [](auto& list) { return !list.games().empty() && !list.bannerDataSource().empty(); }),
          {"tools tab cards",
           [](DeadControlsTest& test) {
             auto home = toolsHome(test);
             if (!home) return false;
             auto table = home->tableView();
             table->setContentOffset(ui::Point(0, std::max(0.0, table->contentSize().height - table->bounds().height() +
                                                                   table->contentInset().bottom)));
             return true;
           }},
          {"games switch list",
           [](DeadControlsTest& test) {
             auto home = toolsHome(test);
             if (!home) return false;
             home->showGameListView();
             return true;
           }},
          pushing<TVQGameGiftBagTableViewController>("gift bags", 2, giftBags,
                                                     [](auto& list) { return !list.giftBags().empty(); }),
          {.name = "gift bag detail",
           .open = [](DeadControlsTest& test) {
             auto list = giftBags();
             if (!test.push(list, 2) || !test.waitFor([&] { return !list->giftBags().empty(); })) return false;
             std::shared_ptr<TVQGameGameGiftBagItem> bag;
             for (const auto& entry : list->giftBags()) {
               if (entry->card_status == "0") bag = entry;
             }
             if (!bag) return false;
             auto page = TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(bag);
             return test.push(page, 2) && test.waitFor([&] { return !page->detailView()->sections.empty(); });
           }},
          myGiftBags(),
      },
      {{"server reminder", "TVQGameZoneCellTableViewCell row 0.0 \"电信一区\"",
        "the zone whose servers show is chosen already: a tap asks nothing"}},
      // No control is known to act twice on a double tap.
      {},
      // Nothing is known to go wrong while the services fail.
      {},
      // The bell toggled by kestrel01 and answered once kestrel02 is current leaves the device's
      // push tags to kestrel02's own bell, by design: a stay (kestrel01 still current) subscribes.
      {{"server reminder", "ui::Button @348,42", "the services' push_devices differ from a stay's"}});
}

// The server reminder on the zone of kestrel01's chosen server (网通一区, 燕云 chosen): each server
// row makes a choice, the chosen one among them. Only the double-tap check has more to do here than
// on the "server reminder" stop: each row tapped again once its choice came, and the chosen one.
TEST_P(DeadControlsGamesTest, ServerReminderChoices) {
  if (GetParam() != crawl::Check::DoubleTaps) GTEST_SKIP() << "the server reminder stop covers it";
  Stop chosenZone = serverReminder();
  chosenZone.name = "server reminder, the chosen server's zone";
  chosenZone.open = [open = std::move(chosenZone.open)](DeadControlsTest& test) {
    if (!open(test)) return false;
    auto page = std::dynamic_pointer_cast<TVQSeverReminderViewController>(test.navigation(2)->topViewController());
    if (!page || !test.waitFor([&] { return page->gameZoneArray().size() > 2 && page->userServerItem(); })) return false;
    auto zone = page->zoneTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
    return zone && ui::input::tap(zone) && test.waitFor([&] {
             return page->gameServerArray().size() == 3 && page->gameServerArray()[0]->server == "燕云";
           });
  };
  chosenZone.choices = [](const crawl::Target& target) { return target.name.starts_with("TVQGameServerTableViewCell "); };
  crawlStops({chosenZone}, {});
}

// A game switched to (⇄) on the tools tab while the services fail: the page says so and shows the
// network-failure view in place of the tools it cannot show. Only the failing-services check does
// something here that the tools tab's other stops do not.
bool switchGame(DeadControlsTest& test) {
  // The tab as it stands (a game whose tools failed included).
  auto stack = test.selectTab(2);
  auto home = stack && !stack->viewControllers().empty()
                  ? std::dynamic_pointer_cast<TVQGameToolHomeViewController>(stack->viewControllers().front())
                  : nullptr;
  if (!home || !ui::input::tap(home->switchGameButton())) return false;
  auto list = home->gameListView()->tableView();
  if (!test.waitFor([&] { return list->window() && list->numberOfRowsInSection(0) == 4; })) return false;
  // 星野奇谈, or 青岚画会 when that one shows.
  const long row = home->shownGame() && home->shownGame()->gameName == "星野奇谈" ? 2 : 1;
  const auto before = home->currentMenuItem();
  auto cell = list->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  return cell && ui::input::tap(cell) && test.waitFor([&] {
           return home->currentMenuItem() && home->currentMenuItem() != before && !home->menuView()->dataSource().empty();
         });
}

TEST_P(DeadControlsGamesTest, GameSwitchWithFailingServices) {
  if (GetParam() != crawl::Check::FailingServices) GTEST_SKIP() << "the tools tab's stops cover it";
  Stop tools{"tools tab, a game switched to", [](DeadControlsTest& test) { return toolsHome(test) != nullptr; }};
  tools.act = switchGame;
  crawlStops({tools}, {});
}

// The discover tab's home, on its page `index`.
std::shared_ptr<TVQGameDiscoverHomeViewController> discoverHome(DeadControlsTest& test, size_t index) {
  auto home = test.tabRoot<TVQGameDiscoverHomeViewController>(1, [](auto&) { return true; });
  if (!home) return nullptr;
  home->moveToViewControllerAtIndex(index, false);
  crawl::letTimePass(1);
  return home;
}

TEST_P(DeadControlsGamesTest, ActivitiesAndGamePages) {
  crawlStops(
      {
          {"activity page",
           [](DeadControlsTest& test) {
             auto home = discoverHome(test, 2);
             if (!home || home->pagerTabStripChildViewControllers().size() < 3) return false;
             auto page = std::dynamic_pointer_cast<TVQGameNewActivitiesViewController>(home->pagerTabStripChildViewControllers()[2]);
             return page && test.waitFor([&] {
                      return !page->homeURLString().empty() && !page->webView()->isLoading() &&
                             page->webView()->currentURL() == page->homeURLString();
                    });
           }},
          pushing<TVQActivitiesReviewController>("activity review", 1, [] {
            auto review = TVQActivitiesReviewController::activitiesReviewControllerWithTitle("", "95");
            review->setTitle(std::string("精彩回顾"));
            return review;
          }),
          pushing<TVQGameActivitysTableViewController>(
              "activity grid", 1,
              [] {
                auto grid = std::make_shared<TVQGameActivitysTableViewController>();
                grid->setTitle(std::string("活动"));
                grid->hasTabItemMenu = false;
                grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("活动", std::string("97")));
                return grid;
              },
              [](auto& grid) { return grid.dataSource().size() == 2; }),
          pushing<TVQGameNewMorvaneViewController>(
              "game zone", 1,
              [] {
                auto zone = std::make_shared<TVQGameNewMorvaneViewController>();
                zone->setTitle(std::string("游戏专区"));
                return zone;
              },
              [](auto& zone) { return zone.activityItem() && !zone.bannerDataSource().empty(); }),
      },
      {});
}

TEST_P(DeadControlsGamesTest, GameDetailTabs) {
  std::vector<Stop> stops;
  const char* names[] = {"game detail", "game detail news", "game detail channel", "game detail web"};
  for (size_t tab = 0; tab < 4; ++tab) {
    stops.push_back(pushing<TVQGameGameDetailViewController>(
        names[tab], 1,
        [] {
          auto game = std::make_shared<TVQGameGameInfoItem>();
          game->game_src = "rk7";
          return TVQGameGameDetailViewController::initWithGameInfoItem(game);
        },
        [](auto& detail) { return detail.detailPagerTableViewController != nullptr; },
        [tab](auto& detail, DeadControlsTest&) {
          if (tab > 0) detail.detailPagerTableViewController->moveToViewControllerAtIndex(tab, false);
          crawl::letTimePass(2);
          return true;
        }));
  }
  // The channel's own tag on its page (the game's page shows the channel's page).
  crawlStops(stops,
             {{"game detail channel", "ui::Button \" 霜庭旧梦\" in row 0.2", "the channel's own tag on its page"},
              {"game detail channel", "ui::Button \" 霜庭旧梦\" in row 0.3", "the channel's own tag on its page"}},
             {});
}

// The shake lottery page of the seeded open round, with `then` shown over it.
Stop lottery(std::string name, std::function<void(TVQShakeItOffViewController&, DeadControlsTest&)> then = {}) {
  return pushing<TVQShakeItOffViewController>(
      std::move(name), 2,
      [] {
        auto page = std::make_shared<TVQShakeItOffViewController>();
        page->setTitle("摇一摇");
        return page;
      },
      [](auto& page) { return page.requstStatus == 0 && page.lotteryStatus() == 1; },
      [then = std::move(then)](auto& page, DeadControlsTest& test) {
        if (then) then(page, test);
        crawl::letTimePass(1);
        return true;
      });
}

// A shake of the phone on the open lottery page: whether the draw was recorded.
bool shakeForADraw(DeadControlsTest& test) {
  auto page = std::dynamic_pointer_cast<TVQShakeItOffViewController>(test.navigation(2)->topViewController());
  if (!page) return false;
  page->shakeEnable();
  ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Began);
  ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Ended);
  return test.waitFor([&] { return page->signUpAlertView() && page->signUpAlertView()->viewShowed(); });
}

// The lottery's other overlays (the prompt, the not-yet and award cards, the activity switcher)
// are shown by no path of the app: no user meets their buttons.
TEST_P(DeadControlsGamesTest, Lottery) {
  Stop shakePage = lottery("lottery shake page");
  shakePage.act = shakeForADraw;
  crawlStops(
      {
          shakePage,
          lottery("lottery draw recorded",
                  [](auto& page, DeadControlsTest& test) {
                    page.shakeEnable();
                    ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Began);
                    ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Ended);
                    test.waitFor([&] { return page.signUpAlertView() && page.signUpAlertView()->viewShowed(); });
                  }),
          lottery("lottery not open", [](auto& page, DeadControlsTest&) { page.showLotteryClosedAlertView(); }),
          lottery("lottery no win", [](auto& page, DeadControlsTest&) { page.showUnWin(); }),
          lottery("lottery win", [](auto& page, DeadControlsTest&) { page.showWinAlertView(); }),
      },
      {});
}

// Turns the screen and the key window to the size given, as a phone turned on its side.
void turnScreen(const ui::Size& size) {
  ui::Screen::setMain(size, ui::Screen::main().scale());
  if (auto window = ui::Application::shared()->keyWindow()) {
    window->setFrame(ui::Rect(0, 0, size.width, size.height));
    window->layoutIfNeeded();
  }
}

TEST_P(DeadControlsGamesTest, VideoPlayer) {
  const ui::Size portrait = ui::Screen::main().bounds().size;
  auto player = [portrait](bool input) {
    return [portrait, input](DeadControlsTest& test) {
      turnScreen(portrait);
      auto viewer = MovieContainerViewer::movieViewControllerWithContentPath(
          base::Config::serviceAddress("media") + "media/video-1.mp4", {});
      if (!viewer) return false;
      viewer->sourceId = "20038";
      viewer->setTitle("高光时刻第一期");
      setAllowAllOrientations(true);
      turnScreen(ui::Size(portrait.height, portrait.width));
      if (!test.present(viewer)) return false;
      test.waitFor([&] { return viewer->player()->isPlaying() && !viewer->danmakuDataArray().empty(); }, 5);
      viewer->showHUD(true);
      if (input) {
        auto send = ui::Button::make(ui::ButtonType::Custom);
        viewer->sendBarrageDidSelected(*send);
      }
      return true;
    };
  };
  crawlStops({{"player", player(false)}, {"player danmaku input", player(true)}}, {});
  turnScreen(portrait);
}

INSTANTIATE_CRAWL_CHECKS(DeadControlsGamesTest);

}  // namespace
