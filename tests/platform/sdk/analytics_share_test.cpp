// The analytics log and the share stand-in: what they keep and how they answer.
#include "platform/sdk/analytics.h"
#include "platform/sdk/share.h"
#include "tests/support/fixture.h"

namespace {

using namespace sdk;

class AnalyticsShareTest : public test::KestrelTest {};

TEST_F(AnalyticsShareTest, AnalyticsKeepsEventsAndTimesPagesAfterStart) {
  // This event is logged before start, so it appears neither among the records nor among the event
  // names below.
  Analytics::event("BEFORE_START");
  Analytics::start({"key", 0, "appstore", true, "1.0.0"});
  Analytics::event("OPEN", "tab2");
  Analytics::event("LAUNCH", {{"version", "1.0.0"}}, 3);
  Analytics::beginLogPageView("Home");
  Analytics::beginEvent("PLAY", "video");
  advance(2.5);
  Analytics::endEvent("PLAY", "video");
  Analytics::endEvent("PLAY", "never begun");
  advance(1);
  Analytics::endLogPageView("Home");

  auto records = Analytics::records();
  // The seven records are two events, the page begin, the timed event's begin and end, the
  // unmatched end and the page end.
  ASSERT_EQ(records.size(), 7u);
  // eventNames lists only the plain events, not the timed or page records.
  EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"OPEN", "LAUNCH"}));
  EXPECT_EQ(records[0].label, "tab2");
  EXPECT_EQ(records[1].counter, 3);
  EXPECT_EQ(records[1].attributes.at("version"), "1.0.0");
  EXPECT_EQ(records[4].duration, 2.5);
  // An end with no matching begin is still recorded, but it carries no duration.
  EXPECT_FALSE(records[5].duration);
  EXPECT_EQ(records[6].kind, AnalyticsRecord::Kind::PageEnd);
  // The page stayed open for 2.5 plus 1 seconds of advanced time, giving 3.5.
  EXPECT_EQ(records[6].duration, 3.5);
  EXPECT_EQ(Analytics::configuration().channelId, "appstore");
}

// Keeps every response the panel delivers. direct answers whether to share straight from the icon
// sheet, and the shares below show that it decides whether an edit page is shown.
struct Listener : SharePanelDelegate {
  bool direct = true;
  std::vector<ShareResponse> responses;
  bool isDirectShareInIconActionSheet() override { return direct; }
  void didFinishGetShareResponse(const ShareResponse& response) override { responses.push_back(response); }
};

TEST_F(AnalyticsShareTest, PanelSharesWithFallbacksAndConfiguredAnswers) {
  auto listener = std::make_shared<Listener>();
  SharePanel panel;
  panel.shareText = "description";
  panel.services = {kShareToSina, kShareToSms};
  panel.delegate = listener;
  // This content overrides the panel's text for Sina only. The SMS share below has no content of
  // its own and falls back to the panel's shareText.
  ShareSDK::setContent(kShareToSina, {std::nullopt, "title。http://x", std::nullopt, nullptr});

  ShareSDK::presentSharePanel(panel);
  EXPECT_FALSE(ShareSDK::userSelect(kShareToQQ));  // not on the panel
  EXPECT_TRUE(ShareSDK::userSelect(kShareToSina));
  // Selecting a service closes the panel.
  EXPECT_FALSE(ShareSDK::presentedPanel());
  EXPECT_TRUE(listener->responses.empty());  // answered on the main queue
  runUntilIdle();
  ASSERT_EQ(listener->responses.size(), 1u);
  EXPECT_EQ(listener->responses[0].responseCode, kShareResponseSuccess);
  EXPECT_EQ(listener->responses[0].data.count(kShareToSina), 1u);

  // Sets the answer for the next SMS share. With direct off, that share also shows the edit page.
  ShareSDK::setResponseCode(kShareToSms, kShareResponseCancel);
  listener->direct = false;
  ShareSDK::presentSharePanel(panel);
  ASSERT_TRUE(ShareSDK::userSelect(kShareToSms));
  runUntilIdle();
  EXPECT_EQ(listener->responses.back().responseCode, kShareResponseCancel);

  ShareSDK::presentSharePanel(panel);
  // Closing without a choice delivers no response, so the count stays at two.
  ShareSDK::userClose();
  runUntilIdle();
  EXPECT_EQ(listener->responses.size(), 2u);

  auto shares = ShareSDK::shares();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].content.text, "title。http://x");
  EXPECT_FALSE(shares[0].editPageShown);
  EXPECT_EQ(shares[1].content.text, "description");  // the panel's text
  EXPECT_TRUE(shares[1].editPageShown);
}

TEST_F(AnalyticsShareTest, LoginAuthorisesUntilRevokedAndInstalledAppsAreTestControlled) {
  EXPECT_FALSE(ShareSDK::isInstalled(SocialApp::WeChat));
  // Marks the app as installed but without API support, which the next two checks read back.
  ShareSDK::setInstalled(SocialApp::WeChat, true, false);
  EXPECT_TRUE(ShareSDK::isInstalled(SocialApp::WeChat));
  EXPECT_FALSE(ShareSDK::isAPISupported(SocialApp::WeChat));

  std::vector<int> codes;
  // QQ is set to fail, while Sina has no code set and answers success. Only the successful
  // authorisation is remembered.
  ShareSDK::setResponseCode(kShareToQQ, kShareResponseFailed);
  ShareSDK::authorize(kShareToSina, [&](const ShareResponse& r) { codes.push_back(r.responseCode); });
  ShareSDK::authorize(kShareToQQ, [&](const ShareResponse& r) { codes.push_back(r.responseCode); });
  // Authorisation answers arrive on the main queue, in the order they were asked.
  runUntilIdle();
  EXPECT_EQ(codes, (std::vector<int>{kShareResponseSuccess, kShareResponseFailed}));
  EXPECT_TRUE(ShareSDK::isAuthorized(kShareToSina));
  EXPECT_FALSE(ShareSDK::isAuthorized(kShareToQQ));
  ShareSDK::revokeAuthorization(kShareToSina);
  EXPECT_FALSE(ShareSDK::isAuthorized(kShareToSina));
}

}  // namespace
