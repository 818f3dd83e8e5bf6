#pragma once
// Shared by the community screen tests: kestrel-services started for the test, the community's
// classes registered, and a login as a seed player.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/net/network_activity.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class CommunityScreensTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerCommunity();
    installShellAccountSession();
    services = startServices(root());
    ASSERT_TRUE(services);
  }
  void TearDown() override {
    services.reset();
    UIKitTest::TearDown();
  }
  // A seed player: "player1" is uid 1001, "player2" uid 1002.
  void logIn(const std::string& account = "player1") {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    user->uid = ModelValue(account == "player1" ? "1001" : "1002");
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-" + account, account);
  }
  // Lets a second of virtual and real time pass (replies that should not come have had their chance).
  void linger() {
    for (int i = 0; i < 20; ++i) {
      advance(0.05);
      runUntil([] { return false; }, 0.05);
    }
  }
  // Waits until no request is in flight, three times over (a reply may start the next request).
  void waitForRequests() {
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
      runUntilIdle();
    }
    settle(0.1);
  }
  // The text of a HUD on the window ("" when none shows).
  std::string windowHUDText() {
    for (const auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view);
      if (!hud) continue;
      auto text = hud->labelText().value_or(hud->detailsLabelText().value_or(""));
      if (!text.empty()) return text;
    }
    return "";
  }
  // Taps away the guides a first launch lays over the community's pages (a half-black mask over
  // the window).
  void tapAwayGuides() {
    for (int i = 0; i < 5 && !window->subviews().empty(); ++i) {
      auto top = window->subviews().back();
      if (top->frame() != window->bounds() || top->backgroundColor() != ui::Color(0, 0, 0, 0.5)) return;
      ui::input::tapAt(ui::Point(20, 20));
      settle();
    }
  }
  // Taps, as the player does, the button of that title on the alert in front; whether it could.
  bool tapAlertButton(const std::string& title) {
    auto panels = ui::AlertPanel::visiblePanels();
    if (panels.empty()) return false;
    for (long i = 0; i < panels.back()->numberOfButtons(); ++i) {
      if (panels.back()->buttonTitleAtIndex(i) == title) return ui::input::tap(panels.back()->buttons()[static_cast<size_t>(i)]);
    }
    return false;
  }
  // Deletes the post on its page as its author does: the page's "more" button, "删除" in the share
  // sheet, "确定" in the alert; whether every tap found its control.
  bool deleteOnItsPage(TVQGameTweetDetailTableViewController& post) {
    if (!ui::input::tap(post.navigationItem()->rightBarButtonItem()->view())) return false;
    settle();
    auto sheet = post.shareViewController();
    if (!sheet || !ui::input::tap(sheet->buttonNamed("delete"))) return false;
    settle();
    return tapAlertButton("确定");
  }
  // The first value of the first row the services' store answers to sql, or -1.
  long long number(const std::string& sql) {
    auto rows = services->context().store().query(sql, nlohmann::json::array());
    return rows.empty() ? -1 : rows[0].begin()->get<long long>();
  }
  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
