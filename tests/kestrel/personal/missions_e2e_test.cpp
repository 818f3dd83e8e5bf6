// The missions, experience history and sign-in pages against kestrel-services: long mission
// lists cut to six rows with a detail row opened under its mission, each go-to code's place,
// the history paged by ten and grouped by day, a sign-in that earns once a day, two quick taps
// on "查看更多" or the sign button that send one request, and a refused check-in list that ends
// the page's loading with the server's message.
#include <nlohmann/json.hpp>

#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/tvq_history_record_item.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/personal/data/tvq_mission_models.h"
#include "kestrel/personal/data/tvq_sign_in_data_manager.h"
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"
#include "kestrel/personal/missions/tvq_history_record_view_controller.h"
#include "kestrel/personal/missions/tvq_my_mission_view_controller.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/testing/input.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using nlohmann::json;

class MissionPagesTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    logIn("player1");
  }
  // The sign-in page, shown with its month loaded (null when it does not load).
  std::shared_ptr<TVQGameSignViewController> openSignPage() {
    auto page = std::make_shared<TVQGameSignViewController>();
    showInNavigation(page);
    bool loaded = pump([&] { return page->signView() && !page->signView()->dayButtons().empty() && page->loadingCount() == 0; });
    return loaded ? page : nullptr;
  }
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> out;
    for (auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<BHTaskHUD>(view); hud && hud->desLabel()) out.push_back(hud->desLabel()->text());
    }
    return out;
  }
};

TEST_F(MissionPagesTest, LongListsAreCutToSixRowsAndARowOpensItsDetailBelowIt) {
  auto page = std::make_shared<TVQMyMissionViewController>();
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return page->dataSourceList().size() == 2; }));
  auto& table = *page->tableView();
  // 7 growth missions: 6 rows and a "more" footer; 5 novice missions, unfinished first.
  EXPECT_TRUE(page->showFirstFooterView());
  EXPECT_FALSE(page->showSecondFooterView());
  EXPECT_EQ(page->numberOfRowsInSection(table, 0), 6);
  EXPECT_EQ(page->heightForFooterInSection(table, 0), 47.0);
  EXPECT_EQ(page->numberOfRowsInSection(table, 1), 5);
  const auto& novice = page->dataSourceList()[1];
  EXPECT_EQ(novice.front()->status, 0);
  EXPECT_NE(novice.back()->status, 0);
  // The sixth row of the cut section runs on into the footer.
  auto sixth = std::dynamic_pointer_cast<MissionCell>(page->cellForRowAtIndexPath(table, ui::IndexPath(0, 5)));
  ASSERT_TRUE(sixth);
  EXPECT_EQ(sixth->cellType(), MissionCell::kMiddle);

  // Opening row 2 of the novice missions: its detail is row 3, the last mission row 5, typed last.
  page->didSelectRowAtIndexPath(table, ui::IndexPath(1, 2));
  EXPECT_EQ(page->numberOfRowsInSection(table, 1), 6);
  EXPECT_TRUE(page->isDetailRow(ui::IndexPath(1, 3)));
  EXPECT_EQ(page->missionAtIndexPath(ui::IndexPath(1, 3)), novice[2]);
  EXPECT_EQ(page->missionAtIndexPath(ui::IndexPath(1, 4)), novice[3]);
  auto last = std::dynamic_pointer_cast<MissionCell>(page->cellForRowAtIndexPath(table, ui::IndexPath(1, 5)));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->cellType(), MissionCell::kLast);
  auto detail = std::dynamic_pointer_cast<MissionExpandCell>(page->cellForRowAtIndexPath(table, ui::IndexPath(1, 3)));
  ASSERT_TRUE(detail);
  EXPECT_FALSE(detail->operationButton->isHidden());  // unfinished, with a place to go
  // A finished mission's detail has no button.
  page->didSelectRowAtIndexPath(table, ui::IndexPath(0, 0));  // any tap closes
  EXPECT_FALSE(page->selectedIndexPath());
  page->didSelectRowAtIndexPath(table, ui::IndexPath(1, 4));
  detail = std::dynamic_pointer_cast<MissionExpandCell>(page->cellForRowAtIndexPath(table, ui::IndexPath(1, 5)));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->operationButton->isHidden());

  auto more = ui::Button::make();
  more->setTag(0);
  page->loadMoreButtonClicked(*more);
  EXPECT_EQ(page->numberOfRowsInSection(table, 0), 7);
  EXPECT_EQ(page->heightForFooterInSection(table, 0), 10.0);
  settle();
  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("missions_page")));
}

// An unfinished mission's button, tapped in its opened detail row, takes the player to its place:
// a tab, or a page pushed on the personal tab.
TEST_F(MissionPagesTest, EachGoToCodeOpensItsPlace) {
  logIn("player2");  // who has finished no mission yet
  auto tabs = ui::TabBarController::make();
  std::vector<ui::ViewControllerPtr> roots;
  for (int i = 0; i < 3; ++i) roots.push_back(std::make_shared<ui::NavigationController>(ui::ViewController::make()));
  auto page = std::make_shared<TVQMyMissionViewController>();
  auto personal = std::make_shared<ui::NavigationController>(page);
  roots.push_back(personal);
  tabs->setViewControllers(roots);
  window->setRootViewController(tabs);
  const struct {
    const char* code;
    long tab;            // the tab selected afterwards
    const char* pushed;  // the page pushed on the personal tab, if any
  } cases[] = {
      {"1", 0, nullptr}, {"2", 3, page_names::kCreateChannel}, {"3", 3, page_names::kSignIn},
      {"4", 3, page_names::kChannelDetail}, {"5", 3, page_names::kPersonalInformation}, {"6", 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code);
    tabs->setSelectedIndex(3);
    personal->popToRootViewController(false);
    settle();
    ASSERT_TRUE(pump([&] { return page->dataSourceList().size() == 2; }));
    auto table = page->tableView();
    // The detail row opened last time closes with a tap on its mission.
    if (auto open = page->selectedIndexPath()) {
      table->scrollToRowAtIndexPath(*open, ui::TableViewScrollPosition::Top, false);
      settle();
      ASSERT_TRUE(ui::input::tap(table->cellForRowAtIndexPath(*open)));
      settle();
    }
    std::optional<ui::IndexPath> row;
    for (long section = 0; section < 2 && !row; ++section) {
      const auto& missions = page->dataSourceList()[static_cast<size_t>(section)];
      for (size_t i = 0; i < missions.size() && i < 6; ++i) {
        if (missions[i]->status == 0 && missions[i]->url.description() == c.code) {
          row = ui::IndexPath(section, static_cast<long>(i));
        }
      }
    }
    ASSERT_TRUE(row);
    table->scrollToRowAtIndexPath(*row, ui::TableViewScrollPosition::Top, false);
    settle();
    ASSERT_TRUE(ui::input::tap(table->cellForRowAtIndexPath(*row)));
    settle();
    const ui::IndexPath below(row->section, row->row + 1);
    ASSERT_TRUE(page->isDetailRow(below));
    table->scrollToRowAtIndexPath(below, ui::TableViewScrollPosition::Middle, false);
    settle();
    auto detail = std::dynamic_pointer_cast<MissionExpandCell>(table->cellForRowAtIndexPath(below));
    ASSERT_TRUE(detail);
    ASSERT_TRUE(ui::input::tap(detail->operationButton));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), c.tab);
    auto top = personal->topViewController();
    EXPECT_EQ(top->className(), c.pushed ? c.pushed : page->className());
  }
}

// A detail row is open when the page's reload on coming back fails: the page shows the failure
// view and no row at all, not an empty detail row; its retry (two quick taps while the server is
// slow ask once) brings the missions back closed.
TEST_F(MissionPagesTest, AFailedReloadLeavesNoEmptyDetailRow) {
  auto page = std::make_shared<TVQMyMissionViewController>();
  auto navigation = showInNavigation(ui::ViewController::make());
  navigation->pushViewController(page, false);
  ASSERT_TRUE(pump([&] { return page->dataSourceList().size() == 2; }));
  settle();
  auto table = page->tableView();
  ASSERT_TRUE(ui::input::tap(table->cellForRowAtIndexPath(ui::IndexPath(1, 0))));
  settle();
  ASSERT_TRUE(page->isDetailRow(ui::IndexPath(1, 1)));

  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  navigation->pushViewController(ui::ViewController::make(), false);
  settle();
  navigation->popViewController(false);
  auto failed = [&] {
    auto view = UIViewControllerAdditions::netFailedView(*page);
    return view && !view->isHidden();
  };
  ASSERT_TRUE(pump(failed));
  EXPECT_FALSE(page->selectedIndexPath());
  EXPECT_EQ(page->numberOfRowsInSection(*table, 0), 0);
  EXPECT_EQ(page->numberOfRowsInSection(*table, 1), 0);

  const long asked = test::actRequestsTaken(*services, "user_task_list");
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  ASSERT_TRUE(ui::input::tap(UIViewControllerAdditions::netFailedView(*page), 2));
  ASSERT_TRUE(pump([&] { return page->dataSourceList().size() == 2; }));
  EXPECT_EQ(test::actRequestsTaken(*services, "user_task_list"), asked + 1);
  EXPECT_FALSE(page->selectedIndexPath());
  EXPECT_EQ(page->numberOfRowsInSection(*table, 0), 6);
}

TEST_F(MissionPagesTest, TheHistoryPagesByTenAndKeepsADayThatThePageBreakSplitsInOneGroup) {
  auto page = std::make_shared<TVQHistoryRecordViewController>();
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return page->originArray().size() == 10; }));
  EXPECT_TRUE(page->showsLoadMore());
  EXPECT_EQ(page->totalExpLabel->text(), "120");
  EXPECT_EQ(page->levelUpNeededLabel->text(), "60");
  EXPECT_EQ(page->desLabel->text(), "再得60米粒可升级为Lv4");
  // Page 1 ends in the middle of 2026-11-22 (three records, two on this page).
  ASSERT_EQ(page->dataSource().size(), 4u);
  EXPECT_EQ(page->dataSource().back().size(), 2u);

  page->loadMoreClicked();
  ASSERT_TRUE(pump([&] { return page->originArray().size() == 15; }));
  EXPECT_FALSE(page->showsLoadMore());
  ASSERT_EQ(page->dataSource().size(), 6u);
  EXPECT_EQ(page->dataSource()[3].size(), 3u);
  EXPECT_EQ(page->dataSource()[3].front()->format_day.description(), "2026-11-22");
  auto row = std::dynamic_pointer_cast<HistoryTableViewCell>(page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath(5, 1)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->contentLabel->text(), "新手任务-完善个人资料");
  EXPECT_EQ(row->numberLabel->text(), "+5");
  settle();
  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("missions_history")));
}

// Two quick taps on "查看更多" while the server is slow ask one page; that page failing, its retry
// asks it again, so no record is skipped.
TEST_F(MissionPagesTest, TwoQuickTapsOnMoreAskOnePageAndItsRetryAsksTheSamePage) {
  auto page = std::make_shared<TVQHistoryRecordViewController>();
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return page->originArray().size() == 10; }));
  auto pages = [&] { return test::actRequestsTaken(*services, "user_exp_history_list"); };
  EXPECT_EQ(pages(), 1);
  // Down to the list's end, where the button is.
  auto table = page->tableView();
  const double x = table->bounds().midX();
  ui::input::drag(table, ui::Point(x, 500), ui::Point(x, 100), 0.5);
  settle(2);
  auto footer = table->footerViewForSection(table->numberOfSections() - 1);
  ASSERT_TRUE(footer && !footer->subviews().empty());
  auto more = std::dynamic_pointer_cast<ui::Button>(footer->subviews().front());
  ASSERT_TRUE(more);
  EXPECT_EQ(more->title(ui::ControlState::Normal).value_or(""), "查看更多");

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  ASSERT_TRUE(ui::input::tap(more, 2));
  auto failed = [&] {
    auto view = UIViewControllerAdditions::netFailedView(*page);
    return view && !view->isHidden();
  };
  ASSERT_TRUE(pump(failed));
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(page->currentPage(), 2);

  ASSERT_TRUE(ui::input::tap(UIViewControllerAdditions::netFailedView(*page)));
  ASSERT_TRUE(pump([&] { return page->originArray().size() == 15; }));
  EXPECT_EQ(pages(), 3);
  EXPECT_FALSE(page->showsLoadMore());
}

// Two quick taps on the sign button while the server is slow send one check-in; its end, failed
// or not, frees the button.
TEST_F(MissionPagesTest, TwoQuickTapsOnTheSignButtonSendOneCheckIn) {
  logIn("player2");
  auto page = openSignPage();
  ASSERT_TRUE(page);
  auto top = page->topView();
  auto checkIns = [&] { return test::actRequestsTaken(*services, "check_in"); };

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  ASSERT_TRUE(ui::input::tap(top->signButton(), 2));
  ASSERT_TRUE(pump([&] { return windowHUDText() == TVQGameSignViewController::kLoadFailedText; }));
  EXPECT_EQ(checkIns(), 1);
  EXPECT_FALSE(top->hasSigned());

  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  ASSERT_TRUE(ui::input::tap(top->signButton(), 2));
  ASSERT_TRUE(pump([&] { return top->hasSigned() && page->loadingCount() == 0; }));
  EXPECT_EQ(checkIns(), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_exp_history WHERE uid = 1002"), 1);
}

TEST_F(MissionPagesTest, ASignInEarnsOnceADay) {
  logIn("player2");
  auto page = openSignPage();
  ASSERT_TRUE(page);
  auto top = page->topView();
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->hasSigned());

  page->topViewDidClickSignButton(*top);
  ASSERT_TRUE(pump([&] { return top->hasSigned() && page->loadingCount() == 0; }));
  runUntilIdle();
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"米粒+2\n签到成功"});
  EXPECT_EQ(page->awardView()->continuousSignDays(), 1);
  EXPECT_EQ(page->signView()->signedDsysList().size(), 1u);
  advance(4);
  settle();
  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("missions_sign_in")));

  // A second sign-in on the same day, from another device: refused with the server's message.
  std::optional<base::Error> refusal;
  bool called = false;
  TVQSignInDataManager::requestCheckInWithParameters(json::object(), [&](const auto& result, const auto& error) {
    called = true;
    EXPECT_FALSE(result);
    refusal = error;
  });
  ASSERT_TRUE(runUntil([&] { return called; }, 60));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->localizedDescription, "今天已经签到过了");
  // The page itself does not ask again.
  page->topViewDidClickSignButton(*top);
  EXPECT_EQ(page->loadingCount(), 0u);
  EXPECT_EQ(windowHUDText(), "您今天已经签到过了！");
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_exp_history WHERE uid = 1002"), 1);
  EXPECT_EQ(number("SELECT CAST(exp AS INTEGER) FROM community_users WHERE uid = 1002"), 17);
}

TEST_F(MissionPagesTest, ARefusedCheckInListEndsTheLoadingWithTheServersMessage) {
  TVQGameUserManager::shareUserManager()->setupToken("expired-token", "player1");
  std::optional<base::Error> refusal;
  bool called = false;
  TVQSignInDataManager::requestUserCheckInListWithParameters(json::object(), [&](const auto& result, const auto& error) {
    called = true;
    EXPECT_FALSE(result);
    refusal = error;
  });
  ASSERT_TRUE(runUntil([&] { return called; }, 60));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->code, -90001);
  EXPECT_EQ(refusal->localizedDescription, "登录已过期，请重新登录");

  // The page's loading ends when its reply comes (however long that takes), and the notice it
  // shows then is the server's message. The clock stands still meanwhile: the notice is up.
  auto page = std::make_shared<TVQGameSignViewController>();
  showInNavigation(page);
  ASSERT_TRUE(runUntil([&] { return page->loadingCount() == 0; }, 60));
  EXPECT_EQ(windowHUDText(), "登录已过期，请重新登录");
  EXPECT_TRUE(page->signView()->dayButtons().empty());

  // A failed transport has no words for the player: the page's own text, not the HTTP status.
  ui::ProgressHUD::hideAllHUDsForView(window, false);
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  auto again = std::make_shared<TVQGameSignViewController>();
  showInNavigation(again);
  ASSERT_TRUE(runUntil([&] { return again->loadingCount() == 0; }, 60));
  EXPECT_EQ(windowHUDText(), TVQGameSignViewController::kLoadFailedText);
}

}  // namespace
