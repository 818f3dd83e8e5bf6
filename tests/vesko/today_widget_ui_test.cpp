// The widget as the Today view shows it: the countdown, taps, the URLs it opens in the app,
// the banners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/extension/url_handlers.h"
#include "platform/ui/render/still_screen.h"
#include "platform/ui/window/application.h"
#include "tests/vesko/widget_test_support.h"

namespace {

using vesko_test::keyBytes;
using vesko_test::kSerial;
using vesko_test::passwordOf;

constexpr const char* kBanners = R"({"code": 1, "data": [
    {"title": "春节活动", "url": "https://example.test/a", "urlType": 1},
    "not an entry",
    {"title": 42},
    {"title": "新服开启", "urlType": 5, "channelId": "18"},
    {"url": "no title"},
    {"title": "高光时刻", "urlType": 2, "url": "/media/video-1.mp4", "litPic": "pic/77.png", "aid": "77"}]})";

class TodayWidgetUITest : public vesko_test::WidgetTest {
 protected:
  void shareToken() { ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes())); }
  bool tapDigits() { return ui::input::tap(toolView()->secretButtonView()); }
};

TEST_F(TodayWidgetUITest, HostsTheWidgetAtItsSizeWithoutMarginsAndReportsNewData) {
  shareToken();
  showWidget();
  runUntilIdle();
  EXPECT_EQ(host()->contentSize(), ui::Size(375, 104));
  EXPECT_EQ(host()->marginInsets(), ui::EdgeInsets::zero());
  EXPECT_EQ(toolView()->frame(), ui::Rect(0, 0, 375, 104));
  EXPECT_EQ(host()->lastUpdateResult(), ext::UpdateResult::NewData);
  // The update fetched nothing; the appearance asked for the banners once.
  EXPECT_EQ(bannerRequests(),
            std::vector<std::string>{"https://cms.test/api.php?op=tvq_app_api&callback=getTvqAppArticleList&eventId=1173"});
}

TEST_F(TodayWidgetUITest, TheCountdownShowsTheNextPasswordWhenThePeriodEnds) {
  shareToken();
  showWidget();
  auto left = toolView()->passworldMaxUpdateTime();
  auto first = digits();
  EXPECT_NEAR(barShare(), static_cast<double>(left) / 30, 1e-9);
  advance(static_cast<double>(left));
  EXPECT_EQ(digits(), first);
  EXPECT_NEAR(barShare(), 0, 1e-9);
  // The tick after the bar emptied, one second into the new period, shows its password.
  advance(1);
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
  EXPECT_NE(digits(), first);
  EXPECT_EQ(toolView()->passworldMaxUpdateTime(), 29);
  EXPECT_NEAR(barShare(), 29.0 / 30, 1e-9);
}

TEST_F(TodayWidgetUITest, ItDrawsOnlyItsCountdownBarAndCarouselWhileTheyMove) {
  shareToken();
  answerBanners(kBanners);
  ui::Application::shared()->setStatusBarHidden(true);
  showWidget();
  runUntilIdle();
  // The window's picture is drawn once; then the bar's moved part each second and the carousel
  // as it turns every 3 s draw, each over its short animation, and nothing else.
  auto report = ui::watchStillScreen(30);
  EXPECT_TRUE(report.still()) << report.describe();
  EXPECT_GE(report.frames, 30u);
  EXPECT_LE(report.frames, 30u * 14 + 10u * 20);
  // Without them (no countdown, no titles to turn), it draws nothing.
  toolView()->stopTiming();
  toolView()->setTitlesArray({});
  report = ui::watchStillScreen(30);
  EXPECT_TRUE(report.still()) << report.describe();
  EXPECT_EQ(report.frames, 0u) << report.describe();
}

TEST_F(TodayWidgetUITest, ScanAndBannerTapsReachTheAppsHandler) {
  receiveURLs();
  shareToken();
  answerBanners(kBanners);
  showWidget();
  runUntilIdle();

  ASSERT_TRUE(ui::input::tap(toolView()->scanButton()));
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesko:scanning"});

  // Entries without a text title give no title; the third title is the third titled entry,
  // handed over with its addresses made whole against the banner server (the app would read a
  // relative video address as a file).
  EXPECT_EQ(toolView()->titlesArray(), (std::vector<std::string>{"活动：春节活动", "活动：新服开启", "活动：高光时刻"}));
  auto carousel = toolView()->titleDisplayView();
  // Two turns of the carousel, each 3 s apart, and the second one's scrolling.
  advance(6.5);
  ASSERT_EQ(carousel->currentIndex(), 2);
  ASSERT_TRUE(ui::input::tap(carousel));
  EXPECT_EQ(openedURLs(), (std::vector<std::string>{"vesko:scanning", "vesko://banner"}));
  EXPECT_EQ(group()->objectForKey("vesko_data"),
            nlohmann::json::parse(R"({"title": "高光时刻", "urlType": 2, "url": "https://cms.test/media/video-1.mp4",
                                      "litPic": "https://cms.test/pic/77.png", "aid": "77"})"));
}

TEST_F(TodayWidgetUITest, DigitsOfAMissedTokenOpenTheToolsTabThenLookAgain) {
  receiveURLs();
  settings()->setBool("vesko_hasGetToken", true);
  showWidget();
  // As after a single miss: the app's tools tab provisions the token and shares it.
  globals().kIsLocked = false;
  shareToken();
  ASSERT_TRUE(tapDigits());
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesko://tool"});
  EXPECT_EQ(digits(), passwordOf(keyBytes()));
  EXPECT_TRUE(toolView()->isTiming());
}

TEST_F(TodayWidgetUITest, DigitsOfALockedWidgetLookAgainWithoutOpeningTheApp) {
  receiveURLs();
  settings()->setBool("vesko_hasGetToken", true);
  showWidget();
  ASSERT_TRUE(globals().kIsLocked);
  long misses = globals().global_missCount;
  ASSERT_TRUE(tapDigits());
  EXPECT_EQ(globals().global_missCount, misses + 1);
  // The initialising text (no password was shown in this process) for 3 seconds.
  EXPECT_EQ(digits(), "初始化中。。");
  advance(2.9);
  EXPECT_EQ(digits(), "初始化中。。");
  advance(0.2);
  EXPECT_EQ(digits(), "获取最新密保");
  EXPECT_TRUE(openedURLs().empty());

  // With a password shown earlier in the process, the tap shows that one.
  globals().global_dynamicPwd = "135790";
  ASSERT_TRUE(tapDigits());
  EXPECT_EQ(digits(), "135790");
  advance(3.1);
  EXPECT_EQ(digits(), "获取最新密保");
}

TEST_F(TodayWidgetUITest, TheVersion15NoticeOpensTheToolsTab) {
  receiveURLs();
  SharedTokenStore::setCompatibleWithV1_5(true);
  showWidget();
  ASSERT_TRUE(tapDigits());
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesko://tool"});
  EXPECT_EQ(digits(), "初始化中。。");
  advance(5);
  EXPECT_EQ(digits(), "初始化中。。");
}

// The system's URL opener, noting each URL with the answer it gave.
class AnsweredOpener : public ext::URLOpener {
 public:
  using ext::URLOpener::URLOpener;
  void open(const std::string& url, const std::string& source, Completion completion) override {
    ext::URLOpener::open(url, source, [this, url, completion](bool ok, std::optional<base::Error> error) {
      answers.emplace_back(url, ok);
      if (completion) completion(ok, std::move(error));
    });
  }
  std::vector<std::pair<std::string, bool>> answers;
};

TEST_F(TodayWidgetUITest, WithoutAHandlerNothingOpensAndNothingRestarts) {
  settings()->setBool("vesko_hasGetToken", true);
  showWidget();
  globals().kIsLocked = false;
  shareToken();
  ASSERT_TRUE(tapDigits());
  runUntilIdle();
  EXPECT_EQ(digits(), "初始化中。。");
  EXPECT_FALSE(toolView()->isTiming());

  // The scan button asks the system for "vesko:scanning"; with no handler the open is refused,
  // the widget stays as it was and nothing waits to be opened once a handler comes.
  auto opener = std::make_shared<AnsweredOpener>(root() + "/groups");
  host()->setURLOpener(opener);
  ASSERT_TRUE(ui::input::tap(toolView()->scanButton()));
  runUntilIdle();
  EXPECT_EQ(opener->answers, (std::vector<std::pair<std::string, bool>>{{"vesko:scanning", false}}));
  EXPECT_EQ(digits(), "初始化中。。");
  EXPECT_FALSE(toolView()->isTiming());
  receiveURLs();
  EXPECT_TRUE(openedURLs().empty());
}

TEST_F(TodayWidgetUITest, BannersAreReplacedWholeAndKeptWhenARequestFails) {
  shareToken();
  answerBanners(kBanners);
  auto widget = showWidget();
  runUntilIdle();
  ASSERT_EQ(widget->bannerDataSource().size(), 3u);

  for (const char* unusable : {"not json", "[1, 2]", R"({"data": {"title": "x"}})", R"({"code": 0})"}) {
    answerBanners(unusable);
    widget->loadBannerDataSource();
    runUntilIdle();
    EXPECT_EQ(widget->bannerDataSource().size(), 3u) << unusable;
  }
  answerBanners(R"({"data": [{"title": "唯一"}]})");
  host()->hide();
  host()->show();
  runUntilIdle();
  EXPECT_EQ(widget->bannerDataSource(), std::vector<std::string>{"活动：唯一"});
  EXPECT_EQ(widget->dataDictsArray().size(), 1u);
  EXPECT_EQ(toolView()->titlesArray(), std::vector<std::string>{"活动：唯一"});
  // One title does not scroll.
  advance(10);
  EXPECT_EQ(toolView()->titleDisplayView()->currentIndex(), 0);
}

}  // namespace
