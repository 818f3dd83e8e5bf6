// The first-run preference sheet against kestrel-services: a game, then the hot users page by
// page, skipping or following (the choice is sent once somebody is logged in), and the way out
// when the game list cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/config.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/shell/login/login_support.h"

namespace {

#ifndef KESTREL_PICTURES_DIR_E2E
#define KESTREL_PICTURES_DIR_E2E "pictures/kestrel_app"
#endif

class PreferenceSheetTest : public test::LoginPagesTest {
 protected:
  std::shared_ptr<TVQUserPreferenceController> present() {
    seedFollows = allFollows();
    auto sheet = std::make_shared<TVQUserPreferenceController>();
    sheet->willDismissBlock = [this] { ++dismissals; };
    container->presentViewController(sheet, false);
    settle();
    return sheet;
  }
  std::shared_ptr<base::UserDefaults> defaults() { return base::UserDefaults::standard(); }
  long allFollows() {
    auto rows = services->context().store().query("SELECT COUNT(*) AS n FROM community_follows", nlohmann::json::array());
    return rows.empty() ? -1 : rows[0]["n"].get<long>();
  }
  // The follows made since the sheet was presented (the seed's users follow one another).
  long follows() { return allFollows() - seedFollows; }
  long seedFollows = 0;
  // The sheet as drawn with real glyphs, into the build's pictures folder.
  void picture(const std::string& name) {
    auto fixed = ui::fontBackend();
    if (auto real = ui::FreeTypeFontBackend::create()) ui::setFontBackend(real);
    // Every view lays its words out again in the real glyphs.
    std::function<void(const ui::ViewPtr&)> relayout = [&relayout](const ui::ViewPtr& view) {
      view->setNeedsLayout();
      for (const auto& sub : view->subviews()) relayout(sub);
    };
    relayout(window);
    window->layoutIfNeeded();
    auto folder = std::filesystem::path(KESTREL_PICTURES_DIR_E2E) / "shell";
    std::filesystem::create_directories(folder);
    ui::Renderer::writePNG(*window, (folder / (name + ".png")).string(), 2);
    ui::setFontBackend(fixed);
  }
  int dismissals = 0;
};

TEST_F(PreferenceSheetTest, AGameThenPeopleAndTheChoiceIsSentOnceSomebodyLogsIn) {
  auto sheet = present();
  ASSERT_TRUE(waitFor([&] { return sheet->itemCount() > 0; }));
  EXPECT_EQ(sheet->titleLabel()->text(), "选择最喜欢的游戏");
  EXPECT_TRUE(sheet->skipButton()->isHidden());
  auto& grid = *sheet->collectionView();
  sheet->didSelectItemAtIndexPath(grid, ui::IndexPath(0, 0));
  EXPECT_TRUE(defaults()->stringForKey(TVQUserPreferenceController::kGameCodeKey));
  EXPECT_EQ(sheet->titleLabel()->text(), "可能感兴趣的人");
  ASSERT_TRUE(waitFor([&] { return !sheet->users().empty(); }));
  EXPECT_LE(sheet->users().size(), 9u);
  picture("preference_people");
  // Three to a row, every row in the same columns, each name as wide as its cell.
  grid.layoutIfNeeded();
  ASSERT_GE(sheet->users().size(), 4u);
  for (long i = 0; i < static_cast<long>(sheet->users().size()); ++i) {
    auto cell = std::dynamic_pointer_cast<TVQUserPreferenceCell>(grid.cellForItemAtIndexPath(ui::IndexPath(0, i)));
    ASSERT_TRUE(cell) << i;
    auto column = grid.cellForItemAtIndexPath(ui::IndexPath(0, i % 3));
    EXPECT_DOUBLE_EQ(cell->frame().minX(), column->frame().minX()) << i;
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().width(), cell->bounds().width()) << i;
  }

  // Untick the first person, then follow: the others are stored and the alert asks to log in.
  sheet->didSelectItemAtIndexPath(grid, ui::IndexPath(0, 0));
  EXPECT_EQ(sheet->unselectedItems(), std::vector<long>{0});
  auto expected = sheet->users();
  expected.erase(expected.begin());
  sheet->followButtonClicked();
  std::string ids;
  for (size_t i = 0; i < expected.size(); ++i) ids += (i ? "," : "") + expected[i]->uid.description();
  EXPECT_EQ(defaults()->stringForKey(TVQUserPreferenceController::kPreferenceDataKey), ids);

  // Nobody logged in: the follow request is refused, nothing is marked, and it goes again later.
  TVQUserPreferenceController::handlePreferencedata();
  runUntil([] { return false; }, 1.0);
  EXPECT_FALSE(defaults()->boolForKey(TVQUserPreferenceController::kHandledKey));
  EXPECT_EQ(follows(), 0);

  // After a login the same choice is sent once and marked handled, though the sheet and the
  // login screen both hand it over.
  logIn();
  const long posts = test::actRequestsTaken(*services, "follow_users");
  TVQUserPreferenceController::handlePreferencedata();
  TVQUserPreferenceController::handlePreferencedata();
  ASSERT_TRUE(waitFor([&] { return defaults()->boolForKey(TVQUserPreferenceController::kHandledKey); }));
  // Everyone chosen but the player themselves, who was among the people shown before the login.
  const auto me = services->context().store().query("SELECT uid FROM community_users WHERE account = 'kestrel01'",
                                                    nlohmann::json::array())[0]["uid"].dump();
  const auto others = std::count_if(expected.begin(), expected.end(), [&](const auto& user) { return user->uid.description() != me; });
  EXPECT_EQ(follows(), static_cast<long>(others));
  EXPECT_EQ(services->context().store().query("SELECT 1 FROM community_follows WHERE uid = follow_uid", nlohmann::json::array()).size(), 0u);
  EXPECT_EQ(test::actRequestsTaken(*services, "follow_users"), posts + 1);
}

TEST_F(PreferenceSheetTest, AChoiceLeftByAnEarlierRunGoesAtTheNextLaunch) {
  defaults()->setString(TVQUserPreferenceController::kPreferenceDataKey, "1001,1002");
  logIn();
  seedFollows = allFollows();

  auto app = AppDelegate::make();
  app->setRedirectsOutput(false);
  app->didFinishLaunchingWithOptions(nullptr);
  EXPECT_EQ(app->launchSteps().back(), "handlePreferencedata");
  ASSERT_TRUE(waitFor([&] { return defaults()->boolForKey(TVQUserPreferenceController::kHandledKey); }));
  EXPECT_EQ(follows(), 2);
}

TEST_F(PreferenceSheetTest, AFailedGameListOffersARetryAndAWayOn) {
  base::Config::set("gamecfg.base_url", "https://127.0.0.1:1/gamecfg/");
  auto sheet = present();
  auto failureView = [&] { return UIViewControllerAdditions::netFailedView(*sheet); };
  ASSERT_TRUE(waitFor([&] { return failureView() && !failureView()->isHidden(); }));
  clearNotices();
  picture("preference_game_list_failed");
  EXPECT_FALSE(sheet->skipButton()->isHidden());
  EXPECT_EQ(sheet->itemCount(), 0u);

  // A tap on the failure view loads again once the host answers.
  base::Config::unset("gamecfg.base_url");
  ASSERT_TRUE(ui::input::tap(failureView()));
  ASSERT_TRUE(waitFor([&] { return sheet->itemCount() > 0; }));
  EXPECT_TRUE(failureView()->isHidden());

  // Or go on without a game. The people failing to load say so in the card and come with a tap.
  services->injectFault("community", {services::Fault::Kind::Refuse, 1, ""});
  sheet->skipButtonClicked();
  EXPECT_EQ(sheet->titleLabel()->text(), "可能感兴趣的人");
  ASSERT_TRUE(waitFor([&] { return failureView() && !failureView()->isHidden(); }));
  EXPECT_TRUE(showsNotice("网络不给力"));
  EXPECT_TRUE(sheet->users().empty());
  ASSERT_TRUE(ui::input::tap(failureView()));
  ASSERT_TRUE(waitFor([&] { return !sheet->users().empty(); }));
  EXPECT_TRUE(failureView()->isHidden());

  // Then skip the people: "0" is stored and the sheet goes.
  sheet->skipButtonClicked();
  EXPECT_EQ(defaults()->stringForKey(TVQUserPreferenceController::kPreferenceDataKey), "0");
  EXPECT_EQ(dismissals, 1);
}

}  // namespace
