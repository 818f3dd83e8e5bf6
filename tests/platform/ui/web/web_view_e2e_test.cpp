/*
 * End-to-end tests that drive a WebView against pages served by the net services fixture and check
 * the order of delegate calls, history, failures and the user agent, then the drawn pages
 * themselves: layout, scrolling, taps, scaling and word breaking. A Recorder delegate writes each
 * callback as a string, and tests wait on the count of those strings together with the view no
 * longer loading. DrawnPageTest puts the view in a visible window so that taps and rendering reach
 * it, and it writes screenshots beside the test program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/codec.h"
#include "platform/base/user_defaults.h"
#include "platform/net/errors.h"
#include "platform/net/reachability.h"
#include "platform/ui/image/image.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/web/web_document_view.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/window.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using ui::WebView;
using ui::WebViewNavigationType;

// Writes every delegate call as a line.
struct Recorder : ui::WebViewDelegate {
  // Delegate calls in arrival order, e.g. "should <url> <type as int> main", "start", "finish
  // <title>", "fail <code>".
  std::vector<std::string> calls;
  // When unset, every navigation is allowed; tests swap it in and out between steps.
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
    // Builds a reply URL whose body is the percent-encoded HTML; `extra` appends more query
    // parameters such as "&status=404" or "&delay=30".
    return base("test-plain") + "reply?type=text/html%3B%20charset%3Dutf-8&body=" + base::codec::percentEncode(html) + extra;
  }
  void load(const std::string& url) {
    net::Request request;
    request.url = url;
    web->loadRequest(request);
  }
  bool settle(size_t calls) {
    // Waits for at least `calls` delegate lines and an idle view; a plain successful load needs 3
    // (should, start, finish).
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
  // The title " 签到\n 活动 &amp; 奖励 " comes back trimmed, with its whitespace collapsed and the
  // entity decoded: "签到 活动 & 奖励".
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + url + " 5 main", "start", "finish 签到 活动 & 奖励"}));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "签到 活动 & 奖励");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"description\")[0].content"),
            "每日签到领礼包");
  // Name matching is case-sensitive here, so "Description" finds the second meta and "description"
  // the first.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"Description\")[0].content"), "lower");
  // An element that is not there evaluates to an empty string.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"keywords\")[0].content"), "");
  EXPECT_EQ(web->links(), (std::vector<std::string>{"rules.html", "js-call://isLogin/cb"}));

  // The page's script calls the app; the bridge address cannot be loaded and the page stays.
  recorder->calls.clear();
  web->navigateByScript("js-call://isLogin/cb");
  web->stringByEvaluatingJavaScriptFromString("cb(1);");
  ASSERT_TRUE(settle(2));
  // A refused or unloadable bridge address goes straight from "should" to a fail, with no "start".
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should js-call://isLogin/cb 5 main",
                                                       "fail " + std::to_string(net::kErrorUnsupportedURL)}));
  EXPECT_EQ(web->currentURL(), url);
  EXPECT_EQ(web->evaluatedScripts().back(), "cb(1);");
  // Four scripts evaluated above plus "cb(1);" make 5.
  EXPECT_EQ(web->evaluatedScripts().size(), 5u);
  // The failed bridge load added no history entry.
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
  // The recorder writes the navigation type as an int: link clicks show 0 and loadRequest shows 5.
  EXPECT_EQ(recorder->calls[0], "should " + second + " 0 main");
  EXPECT_EQ(web->title(), "two");
  ASSERT_TRUE(web->canGoBack());

  recorder->calls.clear();
  EXPECT_TRUE(web->goBack());
  ASSERT_TRUE(settle(3));
  // Going back is asked about with type 2 and returns to the first page.
  EXPECT_EQ(recorder->calls[0], "should " + first + " 2 main");
  EXPECT_EQ(web->title(), "签到 活动 & 奖励");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());

  // A refused navigation loads nothing; a frame's navigation is only asked about.
  recorder->allow = [](const net::Request& r) { return r.url.find("refused") == std::string::npos; };
  recorder->calls.clear();
  web->clickLink(base("test-plain") + "refused");
  // The second argument marks the navigation as not in the main frame; the delegate is asked, and
  // nothing else follows.
  web->navigateByScript("js-call://displayShare/cb", false);
  // With no expected call count to wait for, the test runs the loop until idle.
  runUntilIdle();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + base("test-plain") + "refused 0 main",
                                                       "should js-call://displayShare/cb 5 frame"}));
  EXPECT_EQ(web->title(), "签到 活动 & 奖励");

  // A 404 page still finishes.
  recorder->calls.clear();
  load(page("<title>missing</title>", "&status=404"));
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls.back(), "finish missing");
  // Loading a new page after goBack drops the forward entry.
  EXPECT_FALSE(web->canGoForward());
}

TEST_F(WebViewTest, CancelledAndOfflineLoadsFailWithTheirCodes) {
  std::string slow = page("<title>slow</title>", "&delay=30");
  load(slow);
  std::string fast = page("<title>fast</title>");
  load(fast);  // replaces the slow load at once
  ASSERT_TRUE(settle(5));
  // The second load is asked about before the first one fails with -999; the slow page never
  // reaches "start".
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + slow + " 5 main", "should " + fast + " 5 main",
                                                       "fail -999", "start", "finish fast"}));

  recorder->calls.clear();
  // Running until idle lets the slow load start, so stopLoading cancels a load in progress.
  load(slow);
  runUntilIdle();
  web->stopLoading();
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + slow + " 5 main", "start", "fail -999"}));

  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  recorder->calls.clear();
  web->reload();
  ASSERT_TRUE(settle(3));
  // The reload targets the fast page, because the stopped slow load never replaced it; offline it
  // fails with -1009.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + fast + " 3 main", "start", "fail -1009"}));
  // Clears the forced status so later tests see real reachability.
  net::Reachability::forceStatus(std::nullopt);
  // A failed load leaves the previous page's title.
  EXPECT_EQ(web->title(), "fast");
}

TEST_F(WebViewTest, SendsTheRegisteredUserAgent) {
  base::UserDefaults::standard()->setString("UserAgent", "KestrelApp/1.0");
  // The echo path returns the request's user agent in the page, which shows the stored setting is
  // sent.
  load(base("test-plain") + "echo/ua");
  ASSERT_TRUE(settle(3));
  EXPECT_NE(web->pageHTML().find("KestrelApp/1.0"), std::string::npos);
  web->loadHTMLString("<title>local</title>", "https://example.invalid/");
  ASSERT_TRUE(runUntil([&] { return web->title() == "local"; }));
  // A string loaded with a base URL counts as a new history entry.
  EXPECT_TRUE(web->canGoBack());
}

// ---- Drawn pages ---------------------------------------------------------------------------

// Pictures of the pages go next to the test program, for people to look at.
std::string picturePath(const std::string& name) {
  std::error_code error;
  // On failure read_symlink returns an empty path, so the directory falls back to "pictures/web"
  // under the working directory; errors are ignored.
  auto dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "pictures" / "web";
  std::filesystem::create_directories(dir, error);
  return (dir / name).string();
}

bool isRed(const ui::RGBA& p) { return p.r > 200 && p.g < 60 && p.b < 60; }

// Dark pixels (text) in a rectangle of a picture at scale 1.
int darkPixels(const ui::Bitmap& bitmap, const ui::Rect& rect) {
  int n = 0;
  for (int y = static_cast<int>(rect.y()); y < static_cast<int>(rect.maxY()); ++y)
    for (int x = static_cast<int>(rect.x()); x < static_cast<int>(rect.maxX()); ++x) {
      ui::RGBA p = bitmap.rgba(x, y);
      // Counts only nearly opaque pixels whose three channels are all below 110.
      n += p.a > 200 && p.r < 110 && p.g < 110 && p.b < 110 ? 1 : 0;
    }
  return n;
}

class DrawnPageTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    window = ui::Window::make();
    window->makeKeyAndVisible();
    // Taps made through screenPoint and rendered pictures need the web view in a visible window.
    window->addSubview(web);
  }
  // A picture served by kestrel-services.
  std::string picture(const ui::Color& color, ui::Size size) {
    return base("test-plain") + "reply?type=image/png&body=" +
           base::codec::percentEncode(ui::Image::withColor(color, size, 1)->pngData());
  }
  bool loadAndSettle(const std::string& html) {
    load(page(html));
    // After the load settles, the test also waits for every image fetch to finish, so that layout
    // includes the pictures.
    return settle(3) && runUntil([&] { return web->documentView()->pendingImageCount() == 0; });
  }
  std::shared_ptr<ui::Window> window;
};

TEST_F(DrawnPageTest, APageWithPicturesAndThreeScreensOfTextIsLaidOutScrolledAndItsLinksTapped) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "<p>第" + std::to_string(i + 1) +
            "段：每日签到可领取游戏礼包，连续签到七天还有额外奖励。Daily check-in rewards for every player.</p>";
  std::string html =
      "<html><head><title>签到活动</title><style>body{margin:0} .bar{display:block;height:60px;"
      "background:#e0e0e0}</style></head><body>"
      "<img src='" + picture({1, 0, 0, 1}, {120, 80}) + "' style='display:block'>"
      "<img src='" + base("test-plain") + "reply?status=404&body=gone' alt='missing'>"
      "<img src='data:image/png;base64," + base::codec::base64Encode(ui::Image::withColor({0, 0, 1, 1}, {10, 10}, 1)->pngData()) +
      "'>"
      "<a class='bar' href='rules.html'>活动规则</a><h1>连续签到 拿大奖</h1>" + text +
      "<a class='bar' href='js-call://isLogin/cb'>立即签到</a></body></html>";
  // The 40 paragraphs make the page more than three 667-point screens tall.
  ASSERT_TRUE(loadAndSettle(html));
  auto scroll = web->scrollView();

  // Laid out at the view's width (CJK text wraps between characters), more than three screens
  // long, pictures in place: the red one at the top left, the broken one taking no room.
  EXPECT_EQ(web->documentView()->pageSize().width, 375);
  EXPECT_GT(scroll->contentSize().height, 3 * 667);
  EXPECT_EQ(scroll->contentSize().width, 375);
  auto top = ui::Renderer::render(*web, 1);
  ui::Renderer::writePNG(*web, picturePath("page-top.png"));
  // (60, 40) is the centre of the 120×80 red picture, (119, 79) its last pixel and (121, 40) just
  // past its right edge.
  EXPECT_TRUE(isRed(top->bitmap().rgba(60, 40)));
  EXPECT_TRUE(isRed(top->bitmap().rgba(119, 79)));
  EXPECT_FALSE(isRed(top->bitmap().rgba(121, 40)));
  EXPECT_GT(darkPixels(top->bitmap(), {0, 200, 375, 400}), 2000);  // the glyphs drew

  // Tapping the link below the picture asks the delegate about a link click to its address.
  recorder->allow = [](const net::Request&) { return false; };
  recorder->calls.clear();
  ui::input::tapAt(ui::input::screenPoint(*web, {40, 110}));
  // The relative "rules.html" resolves against the page URL, giving base("test-plain") +
  // "rules.html".
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"should " + base("test-plain") + "rules.html 0 main"});

  // A finger drags the page up; then it is scrolled to the end, where the bridge link sits at
  // the bottom of the screen.
  ui::input::drag(web, {187, 600}, {187, 100}, 0.5);
  advance(3);
  // A 500-point drag over 0.5 s, with 3 s to decelerate, moves past 450 but not to the end.
  EXPECT_GT(scroll->contentOffset().y, 450);
  EXPECT_LT(scroll->contentOffset().y, scroll->maximumContentOffset().y);
  scroll->setContentOffset(scroll->maximumContentOffset(), true);
  advance(1);
  // The maximum offset is the content height minus the 667-point view height.
  EXPECT_EQ(scroll->contentOffset().y, scroll->contentSize().height - 667);
  auto bottom = ui::Renderer::render(*web, 1);
  ui::Renderer::writePNG(*web, picturePath("page-bottom.png"));
  // The bottom bar's #e0e0e0 background fills the lower right corner at the end of the page.
  EXPECT_EQ(bottom->bitmap().rgba(370, 640), (ui::RGBA{0xe0, 0xe0, 0xe0, 0xff}));
  EXPECT_GT(darkPixels(bottom->bitmap(), {0, 0, 375, 600}), 2000);
  recorder->allow = nullptr;
  recorder->calls.clear();
  ui::input::tapAt(ui::input::screenPoint(*web, {40, 640}));
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should js-call://isLogin/cb 0 main",
                                                       "fail " + std::to_string(net::kErrorUnsupportedURL)}));
  // A tap beside the links navigates nowhere.
  recorder->calls.clear();
  ui::input::tapAt(ui::input::screenPoint(*web, {40, 300}));
  runUntilIdle();
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(DrawnPageTest, AWidePageIsScaledToFitAndALinkWithinThePageScrollsToItsAnchor) {
  web->setScalesPageToFit(true);
  std::string filler;
  for (int i = 0; i < 30; ++i) filler += "<p>很长的一行文字，用来把页面撑到好几屏那么高。</p>";
  ASSERT_TRUE(loadAndSettle("<body style='margin:0'><div style='width:750px;height:100px;background:#3060c0'>"
                            "<a href='#rules' style='display:block;height:100px'>规则</a></div>" +
                            filler + "<h2 id='rules'>活动规则</h2>" + filler + filler + "</body>"));
  auto scroll = web->scrollView();
  // A 750 px wide div in a 375-point view gives a page scale of 375 / 750 = 0.5.
  EXPECT_EQ(web->documentView()->pageScale(), 0.5);
  EXPECT_EQ(scroll->contentSize().width, 375);
  ui::Renderer::writePNG(*web, picturePath("page-scaled.png"));
  auto anchor = web->documentView()->anchorOffset("rules");
  ASSERT_TRUE(anchor);

  recorder->calls.clear();
  // At scale 0.5, the screen point (300, 25) is page point (600, 50), inside the 750×100 link
  // block.
  ui::input::tapAt(ui::input::screenPoint(*web, {300, 25}));
  runUntilIdle();
  // Asked about as a link click, then scrolled there without a load.
  ASSERT_EQ(recorder->calls.size(), 1u);
  // An in-page anchor is asked about as the current URL plus "#rules", and the view then scrolls
  // without loading.
  EXPECT_EQ(recorder->calls[0], "should " + web->currentURL() + "#rules 0 main");
  EXPECT_EQ(scroll->contentOffset().y, *anchor);
  EXPECT_FALSE(web->isLoading());
}

// A long word breaks between any two characters where "word-break: break-all" asks for it (from a
// style sheet, or inherited from a style attribute), so it stays in its card; elsewhere it runs on.
TEST_F(DrawnPageTest, ALongWordBreaksAnywhereWhereBreakAllAsks) {
  // One unbroken run with no spaces, far wider than the 200 px paragraph.
  const std::string word = "eyJkYXRhIjoiNGY3YTljMmUxYjVkOGYwMzZhMWM0ZTdiOWQyZjZhOGMiLCJjb2RlIjoiMSJ9";
  const struct {
    const char* name;
    std::string body;
    bool breaks;
  } cases[] = {
      {"style sheet", "<p class='answer'>" + word + "</p>", true},
      {"inherited", "<div style='word-break: BREAK-ALL'><p>" + word + "</p></div>", true},
      {"normal", "<p>" + word + "</p>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(loadAndSettle("<html><head><style>body{margin:0} p{width:200px;margin:0;font-size:16px}"
                              " .answer{word-break:break-all}</style></head><body>" +
                              c.body + "</body></html>"));
    auto picture = ui::Renderer::render(*web, 1);
    EXPECT_GT(darkPixels(picture->bitmap(), {0, 0, 200, 200}), 200);
    // No dark pixels from x 205 to 374 means the word wrapped inside its 200 px paragraph.
    EXPECT_EQ(darkPixels(picture->bitmap(), {205, 0, 170, 200}) == 0, c.breaks);
    // At 16 px a single line stays under 40 px tall, so a greater height means several lines.
    EXPECT_EQ(web->documentView()->pageSize().height > 40, c.breaks);  // several lines
  }
}

}  // namespace
