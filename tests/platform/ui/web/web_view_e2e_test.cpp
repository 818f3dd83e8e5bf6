#include <gtest/gtest.h>

#include "platform/base/codec.h"
#include "platform/base/user_defaults.h"
#include "platform/net/errors.h"
#include "platform/net/reachability.h"
#include "platform/ui/web/web_view.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using ui::WebView;
using ui::WebViewNavigationType;

// Writes every delegate call as a line.
struct Recorder : ui::WebViewDelegate {
  std::vector<std::string> calls;
  std::function<bool(const net::Request&)> allow;
  bool shouldStartLoadWithRequest(WebView&, const net::Request& request, WebViewNavigationType type, bool mainFrame) override {
    calls.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)) + (mainFrame ? " main" : " frame"));
    return allow ? allow(request) : true;
  }
  void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(WebView& view) override { calls.push_back("finish " + view.title()); }
  void webViewDidFailLoadWithError(WebView&, const base::Error& error) override {
    calls.push_back("fail " + std::to_string(error.code));
  }
};

class WebViewTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    web = std::make_shared<WebView>(ui::Rect{0, 0, 375, 667});
    web->setDelegate(recorder);
  }
  // A page served by kestrel-services with this HTML.
  std::string page(const std::string& html, const std::string& extra = {}) {
    return base("test-plain") + "reply?type=text/html%3B%20charset%3Dutf-8&body=" + base::codec::percentEncode(html) + extra;
  }
  void load(const std::string& url) {
    net::Request request;
    request.url = url;
    web->loadRequest(request);
  }
  bool settle(size_t calls) {
    return runUntil([&] { return recorder->calls.size() >= calls && !web->isLoading(); });
  }

  std::shared_ptr<WebView> web;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

const char* kActivityPage =
    "<html><head><title> 签到\n 活动 &amp; 奖励 </title>"
    "<meta name=\"description\" content=\"每日签到领礼包\"><meta content='lower' name='Description'></head>"
    "<body><a href=\"rules.html\">规则</a><a href='js-call://isLogin/cb'>x</a></body></html>";

TEST_F(WebViewTest, DelegateOrderForAPageWithAScriptBridgeNavigation) {
  std::string url = page(kActivityPage);
  load(url);
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + url + " 5 main", "start", "finish 签到 活动 & 奖励"}));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "签到 活动 & 奖励");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"description\")[0].content"),
            "每日签到领礼包");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"Description\")[0].content"), "lower");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"keywords\")[0].content"), "");
  EXPECT_EQ(web->links(), (std::vector<std::string>{"rules.html", "js-call://isLogin/cb"}));

  // The page's script calls the app; the bridge address cannot be loaded and the page stays.
  recorder->calls.clear();
  web->navigateByScript("js-call://isLogin/cb");
  web->stringByEvaluatingJavaScriptFromString("cb(1);");
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should js-call://isLogin/cb 5 main",
                                                       "fail " + std::to_string(net::kErrorUnsupportedURL)}));
  EXPECT_EQ(web->currentURL(), url);
  EXPECT_EQ(web->evaluatedScripts().back(), "cb(1);");
  EXPECT_EQ(web->evaluatedScripts().size(), 5u);
  EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, LinksHistoryAndTheDelegatesRefusal) {
  std::string first = page(kActivityPage);
  load(first);
  ASSERT_TRUE(settle(3));
  std::string second = page("<title>two</title>");
  recorder->calls.clear();
  web->clickLink(second);
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls[0], "should " + second + " 0 main");
  EXPECT_EQ(web->title(), "two");
  ASSERT_TRUE(web->canGoBack());

  recorder->calls.clear();
  EXPECT_TRUE(web->goBack());
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls[0], "should " + first + " 2 main");
  EXPECT_EQ(web->title(), "签到 活动 & 奖励");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());

  // A refused navigation loads nothing; a frame's navigation is only asked about.
  recorder->allow = [](const net::Request& r) { return r.url.find("refused") == std::string::npos; };
  recorder->calls.clear();
  web->clickLink(base("test-plain") + "refused");
  web->navigateByScript("js-call://displayShare/cb", false);
  runUntilIdle();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + base("test-plain") + "refused 0 main",
                                                       "should js-call://displayShare/cb 5 frame"}));
  EXPECT_EQ(web->title(), "签到 活动 & 奖励");

  // A 404 page still finishes.
  recorder->calls.clear();
  load(page("<title>missing</title>", "&status=404"));
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls.back(), "finish missing");
  EXPECT_FALSE(web->canGoForward());
}

TEST_F(WebViewTest, CancelledAndOfflineLoadsFailWithTheirCodes) {
  std::string slow = page("<title>slow</title>", "&delay=30");
  load(slow);
  std::string fast = page("<title>fast</title>");
  load(fast);  // replaces the slow load at once
  ASSERT_TRUE(settle(5));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + slow + " 5 main", "should " + fast + " 5 main",
                                                       "fail -999", "start", "finish fast"}));

  recorder->calls.clear();
  load(slow);
  runUntilIdle();
  web->stopLoading();
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + slow + " 5 main", "start", "fail -999"}));

  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  recorder->calls.clear();
  web->reload();
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + fast + " 3 main", "start", "fail -1009"}));
  net::Reachability::forceStatus(std::nullopt);
  EXPECT_EQ(web->title(), "fast");
}

TEST_F(WebViewTest, SendsTheRegisteredUserAgent) {
  base::UserDefaults::standard()->setString("UserAgent", "KestrelApp/1.0");
  load(base("test-plain") + "echo/ua");
  ASSERT_TRUE(settle(3));
  EXPECT_NE(web->pageHTML().find("KestrelApp/1.0"), std::string::npos);
  web->loadHTMLString("<title>local</title>", "https://example.invalid/");
  ASSERT_TRUE(runUntil([&] { return web->title() == "local"; }));
  EXPECT_TRUE(web->canGoBack());
}

}  // namespace
