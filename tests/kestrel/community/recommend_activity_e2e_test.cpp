// The recommended activity against kestrel-services on the virtual clock: one hourly chain
// however often it is started, the picture floating in at its corner, the activity marked as
// shown only once its picture was on screen, and the flag of an earlier build still honoured.
#include <gtest/gtest.h>

#include "kestrel/games/views/tvq_game_recommend_activity_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/base/files.h"
#include "platform/base/user_defaults.h"
#include "platform/net/network_activity.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/web/web_document_view.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using ActivityManager = TVQGameRecommendActivityManager;

class RecommendActivityTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    ActivityManager::resetShared();
  }
  void TearDown() override {
    ActivityManager::resetShared();
    CommunityScreensTest::TearDown();
  }
  // The activity requests the services have answered.
  long requests() {
    auto text = base::files::read(services->context().requestLog().path()).value_or("");
    long count = 0;
    for (size_t at = text.find("get_recommend_activity"); at != std::string::npos;
         at = text.find("get_recommend_activity", at + 1)) {
      ++count;
    }
    return count;
  }
  static bool shown() { return base::UserDefaults::standard()->boolForKey("recommend_activity_shown.spring-2027"); }
};

TEST_F(RecommendActivityTest, OneHourlyChainShowsThePictureOnceAtItsCorner) {
  auto manager = ActivityManager::sharedRecommnedActivityManager();
  manager->startRunloop();
  manager->startRunloop();  // a second start joins the running chain
  ASSERT_TRUE(pump([&] {
    auto view = manager->activityNotificationAnimationView();
    return view && view->superview();
  }));
  auto view = manager->activityNotificationAnimationView();
  EXPECT_EQ(view->superview(), window);
  // Placement 2: bottom right, 120 wide.
  const ui::Rect frame = view->frame();
  EXPECT_EQ(frame.width(), 120);
  EXPECT_EQ(frame.maxX(), window->bounds().width());
  EXPECT_EQ(frame.maxY(), window->bounds().height() - 50);
  EXPECT_TRUE(shown());
  EXPECT_EQ(requests(), 1);

  // Each hour one more request; the activity is not shown again. The next hour is counted from
  // the reply, so the clock moves on only once no request is in flight (the server logs a request
  // before its reply reaches the app).
  view->dismiss();
  auto answered = [] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; };
  ASSERT_TRUE(pump(answered));
  for (long hour = 1; hour <= 2; ++hour) {
    advance(ActivityManager::kInterval);
    ASSERT_TRUE(pump([&] { return requests() == hour + 1 && answered(); }));
  }
  linger();
  EXPECT_EQ(requests(), 3);
  EXPECT_EQ(manager->activityNotificationAnimationView(), view);
  EXPECT_FALSE(view->superview());
}

// The activity's page opened by a tap on the picture answers its own buttons in place: a call of
// the page to the app loads nothing, so no failure view covers the page.
TEST_F(RecommendActivityTest, TheActivityPagesButtonsAnswerInPlace) {
  auto navigation = std::make_shared<ui::NavigationController>(ui::ViewController::make());
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({navigation});
  window->setRootViewController(tabs);
  auto manager = ActivityManager::sharedRecommnedActivityManager();
  manager->startRunloop();
  ASSERT_TRUE(pump([&] {
    auto view = manager->activityNotificationAnimationView();
    return view && view->superview();
  }));
  settle(1);  // sprung in
  ASSERT_TRUE(ui::input::tap(manager->activityNotificationAnimationView()));
  std::shared_ptr<ActivityNotificationWebViewController> page;
  ASSERT_TRUE(pump([&] {
    page = std::dynamic_pointer_cast<ActivityNotificationWebViewController>(navigation->topViewController());
    return page && page->webView()->title() == "新春礼包活动" && !page->webView()->isLoading();
  }));
  settle(5);  // the loading curtain is gone

  const struct {
    const char* button;
    const char* answer;
  } cases[] = {{"login-state", "<span id=\"onLoginState\">0</span>"}, {"share", "<span id=\"onShareShown\">\u2713</span>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto document = page->webView()->documentView();
    auto top = document->anchorOffset(c.button);
    ASSERT_TRUE(top);
    ui::input::tapAt(ui::input::screenPoint(*document, {60, *top + 15}));
    settle(1);
    EXPECT_NE(page->webView()->pageHTML().find(c.answer), std::string::npos);
    auto failed = UIViewControllerAdditions::netFailedView(*page);
    EXPECT_TRUE(!failed || failed->isHidden());
    EXPECT_EQ(navigation->topViewController(), page);
  }
}

// The placement code as the server sends it: 0 bottom left, 3 top right, and every code
// outside 0 to 4, negative ones too, bottom right.
TEST_F(RecommendActivityTest, EveryPlacementCodeOutsideZeroToFourGoesBottomRight) {
  const struct {
    long long code;
    bool left, top;
  } cases[] = {{0, true, false}, {3, false, true}, {-1, false, false}, {-5, false, false}, {7, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ActivityManager::resetShared();
    const std::string id = "placement" + std::to_string(c.code);
    services->context().store().run("UPDATE community_recommend_activities SET activity_id = ?, show_position = ?",
                                    {id, c.code});
    auto manager = ActivityManager::sharedRecommnedActivityManager();
    manager->startRunloop();
    ASSERT_TRUE(pump([&] {
      auto view = manager->activityNotificationAnimationView();
      return view && view->superview();
    }));
    const ui::Rect frame = manager->activityNotificationAnimationView()->frame();
    EXPECT_EQ(frame.minX(), c.left ? 0 : window->bounds().width() - frame.width());
    if (c.top) {
      EXPECT_EQ(frame.minY(), 64);
    } else {
      EXPECT_EQ(frame.maxY(), window->bounds().height() - 50);
    }
    manager->activityNotificationAnimationView()->dismiss();
  }
}

TEST_F(RecommendActivityTest, APictureThatNeverArrivesLeavesTheActivityToComeAgain) {
  services->context().store().run("UPDATE community_recommend_activities SET animation_pic = '/media/missing.png'",
                                  nlohmann::json::array());
  ActivityManager::sharedRecommnedActivityManager()->startRunloop();
  ASSERT_TRUE(pump([&] { return requests() == 1; }));
  linger();
  EXPECT_FALSE(shown());
  auto view = ActivityManager::sharedRecommnedActivityManager()->activityNotificationAnimationView();
  EXPECT_TRUE(!view || !view->superview());
}

TEST_F(RecommendActivityTest, AFlagStoredUnderTheBareIdIsHonoured) {
  base::UserDefaults::standard()->setBool("spring-2027", true);
  ActivityManager::sharedRecommnedActivityManager()->startRunloop();
  ASSERT_TRUE(pump([&] { return requests() == 1; }));
  linger();
  EXPECT_FALSE(ActivityManager::sharedRecommnedActivityManager()->activityNotificationAnimationView());
}

}  // namespace
