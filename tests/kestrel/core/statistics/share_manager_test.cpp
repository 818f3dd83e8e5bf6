// The statistics and share wrappers over the SDK stand-ins.
#include <algorithm>
#include <functional>
#include <optional>

#include "kestrel/core/statistics/service_settings.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/statistics/tvq_share_manager.h"
#include "platform/base/config.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

class ShareManagerTest : public test::KestrelTest {
 protected:
  // Only these three settings are given values here; TearDown resets the whole configuration.
  void SetUp() override {
    KestrelTest::SetUp();
    base::Config::set("analytics.app_key", "test-analytics-key");
    base::Config::set("share.app_key", "test-share-key");
    base::Config::set("share.wechat.app_secret", "test-secret");
    window = ui::Window::make();
    // The window is made key and visible so that notices have somewhere to appear and notices()
    // can find them.
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    base::Config::reset();
    KestrelTest::TearDown();
  }

  // The texts of the notices showing on the window.
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    // Walks the whole view tree depth-first, parent before children, and collects the text of
    // every label.
    std::function<void(const ui::ViewPtr&)> walk = [&](const ui::ViewPtr& view) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
      for (const auto& sub : view->subviews()) walk(sub);
    };
    walk(window);
    return texts;
  }

  // Sets the answer the service will give, opens the panel, picks the service as a user would, and
  // drains the run loop so the outcome's notice is shown. The ASSERT ends only this helper, not
  // the calling test.
  void share(const std::string& service, int code, bool invite = false) {
    sdk::ShareSDK::setResponseCode(service, code);
    TVQShareManager::sharedManager()->showShareTitle(std::nullopt, std::nullopt, "about_logo", "http://x/1",
                                                     invite);
    ASSERT_TRUE(sdk::ShareSDK::userSelect(service));
    runUntilIdle();
  }

  ui::WindowPtr window;
};

TEST_F(ShareManagerTest, ServicesFollowTheInstalledApps) {
  using V = std::vector<std::string>;
  // Without WeChat or QQ installed, only four services are offered. Installing both adds their
  // services in the order shown.
  EXPECT_EQ(TVQShareManager::shareServices(), (V{"sina", "tencent", "renren", "sms"}));
  sdk::ShareSDK::setInstalled(sdk::SocialApp::WeChat, true);
  sdk::ShareSDK::setInstalled(sdk::SocialApp::QQ, true);
  EXPECT_EQ(TVQShareManager::shareServices(),
            (V{"wxsession", "wxtimeline", "sina", "qq", "qzone", "tencent", "renren", "sms"}));
}

TEST_F(ShareManagerTest, PanelCarriesTheConfiguredKeyAndEachServicesContent) {
  auto manager = TVQShareManager::sharedManager();
  EXPECT_EQ(sdk::ShareSDK::configuration().wechatAppSecret, "test-secret");
  // The panel records the configured share key, a single space as its text, and the app name. The
  // microblog content joins the app name and the link.
  manager->showShareTitle(std::nullopt, std::nullopt, "about_logo", "http://x/1");
  auto panel = sdk::ShareSDK::presentedPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->appKey, "test-share-key");
  EXPECT_EQ(panel->shareText, " ");
  EXPECT_EQ(panel->appName, "云栖坊游戏");
  EXPECT_EQ(sdk::ShareSDK::content("sina").text, "云栖坊游戏。http://x/1");
  EXPECT_EQ(sdk::ShareSDK::content("wxtimeline").title, " ");
  EXPECT_EQ(sdk::ShareSDK::content("qq").url, "http://x/1");
}

TEST_F(ShareManagerTest, OutcomesShowTheirNoticeAndCountOnlySuccessfulShares) {
  sdk::ShareSDK::setInstalled(sdk::SocialApp::WeChat, true);
  // A successful WeChat timeline share is counted twice: once as a share and once under the
  // service's own event.
  share("wxtimeline", sdk::kShareResponseSuccess);
  EXPECT_EQ(sdk::Analytics::eventNames(), (std::vector<std::string>{"SHARE_COUNT", "SHARE_WXROUND_COUNT"}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"分享成功"}));
  // The notice lasts about two seconds: it is still there at 1.9 and gone by 2.1.
  advance(1.9);
  EXPECT_EQ(notices().size(), 1u);
  advance(0.2);
  EXPECT_TRUE(notices().empty());

  struct Case {
    const char* service;
    int code;
    bool invite;
    std::vector<std::string> notices;
  };
  // A cancel shows no notice. Success and failure notices switch to the invite wording when the
  // invite flag is set.
  const Case cases[] = {{"sina", sdk::kShareResponseCancel, false, {}},
                        {"sina", sdk::kShareResponseSuccess, true, {"邀请成功"}},
                        {"sms", sdk::kShareResponseFailed, false, {"分享失败"}},
                        {"sms", sdk::kShareResponseFailed, true, {"邀请失败"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    share(c.service, c.code, c.invite);
    EXPECT_EQ(notices(), c.notices);
    // Waiting three seconds lets each notice leave before the next case runs.
    advance(3);
  }
  EXPECT_EQ(sdk::Analytics::eventNames().size(), 2u);  // nothing counted since
}

TEST_F(ShareManagerTest, StatisticsStartTheSdkWithTheAppsConfiguration) {
  // Getting the shared manager is enough to start the analytics SDK, whose configuration is read
  // back here.
  auto statistics = TVQGameStaticsManager::sharedManager();
  auto configuration = sdk::Analytics::configuration();
  EXPECT_EQ(configuration.appKey, "test-analytics-key");
  EXPECT_EQ(configuration.channelId, "appstore");
  EXPECT_TRUE(configuration.crashReportEnabled);
  EXPECT_EQ(configuration.appVersion, "1.0.0");
  statistics->pageStart("Home");
  // Four seconds of test time pass between start and end, and the record shows a duration of 4.
  advance(4);
  statistics->pageEnd("Home");
  EXPECT_EQ(sdk::Analytics::records().back().duration, 4);
}

// The launch line names exactly the settings not set (an empty value is not set) and what they
// turn off: a service is off when any setting it needs is missing; values never appear in it.
TEST_F(ShareManagerTest, TheLaunchLineNamesTheUnsetSettingsAndWhatIsOff) {
  const std::vector<std::string> all = {"analytics.app_key", "share.app_key", "share.wechat.app_id",
                                        "share.wechat.app_secret", "share.qq.app_id", "share.qq.app_key",
                                        "share.redirect_url", "share.weibo.redirect_url"};
  struct Case {
    std::vector<std::string> unset;
    std::optional<std::string> line;
  };
  // Each case lists the unset keys and the expected line. When every key is set there is no line
  // at all.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {all,
       "sharing and statistics settings not set: analytics.app_key, share.app_key, share.wechat.app_id, "
       "share.wechat.app_secret, share.qq.app_id, share.qq.app_key, share.redirect_url, share.weibo.redirect_url; "
       "off: usage statistics; sharing to and signing in with the messenger, QQ and the microblog"},
      {{"analytics.app_key"}, "sharing and statistics settings not set: analytics.app_key; off: usage statistics"},
      {{"share.qq.app_key"},
       "sharing and statistics settings not set: share.qq.app_key; off: sharing to and signing in with QQ"},
      {{"share.redirect_url", "share.weibo.redirect_url"},
       "sharing and statistics settings not set: share.redirect_url, share.weibo.redirect_url; "
       "off: sharing to and signing in with the messenger, QQ and the microblog"},
      {{"share.wechat.app_secret", "share.weibo.redirect_url"},
       "sharing and statistics settings not set: share.wechat.app_secret, share.weibo.redirect_url; "
       "off: sharing to and signing in with the messenger and the microblog"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty configuration.
    base::Config::reset();
    // For example, with {"share.redirect_url", "share.weibo.redirect_url"} the first (index 0) is
    // set to "" and the second (index 1) is left absent, so both ways of being unset are
    // exercised.
    for (const auto& key : all) {
      auto at = std::find(c.unset.begin(), c.unset.end(), key);
      // Every other unset one is given "", which counts as not set.
      if (at == c.unset.end()) base::Config::set(key, "value-of-" + key);
      else if ((at - c.unset.begin()) % 2 == 0) base::Config::set(key, "");
    }
    auto line = service_settings::unsetNotice();
    EXPECT_EQ(line, c.line);
    if (line) {
      // The set values all start with "value-of-", so that prefix must appear nowhere in the line.
      EXPECT_EQ(line->find("value-of-"), std::string::npos) << *line;
    }
  }
}

}  // namespace
