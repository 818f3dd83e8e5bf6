// The in-app web page over pages that kestrel-services serves: the bridge answers an allowed
// page and refuses a foreign one, a subframe and a bad callback name; the log-in answer is
// the account and token enciphered for the activity server; the retry after a lost
// connection reloads the page; and a picture of the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/media/audio/sound_output.h"
#include "platform/net/reachability.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

using json = nlohmann::json;

class ActivityWebPageTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    base::Config::set("activity.public_key", base::files::join(root(), "services/activity-public.pem"));
    base::Config::set("activity.private_key", base::files::join(root(), "services/activity-private.pem"));
  }

  std::string allowedPage() const { return services->baseAddress("pages") + "pages/activity.html"; }
  // The same service reached by another of its names: not on the allow-list.
  std::string foreignPage() const {
    std::string address = services->baseAddress("pages");
    address.replace(address.find("127.0.0.1"), 9, "localhost");
    return address + "pages/elsewhere.html";
  }

  std::shared_ptr<ActivityWebViewController> open(const std::string& address) {
    auto page = std::make_shared<ActivityWebViewController>(address);
    navigation = showInNavigation(page);
    EXPECT_TRUE(runUntil([&] { return !page->webView()->title().empty() && !page->webView()->isLoading(); }));
    return page;
  }

  void logIn() {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
  }

  // What the page is asked to evaluate by a js-call link (title and meta look-ups left out).
  static std::vector<std::string> answers(ActivityWebViewController& page) {
    std::vector<std::string> out;
    for (const auto& script : page.webView()->evaluatedScripts()) {
      if (script.find("document.") != 0) out.push_back(script);
    }
    return out;
  }

  std::unique_ptr<services::KestrelServices> services;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ActivityWebPageTest, AnAllowedPageGetsItsAnswers) {
  logIn();
  auto page = open(allowedPage());
  EXPECT_EQ(page->title(), "新春礼包活动");
  auto& web = *page->webView();

  web.clickLink("js-call://isLogin/onLoginState");  // the link drawn on the page
  web.navigateByScript("js-call://isLogin");         // the stored name answers again
  web.navigateByScript("js-call://Login/other");     // wrong case: no command, but the name is kept
  web.navigateByScript("js-call://displayShare/onShareShown");
  EXPECT_EQ(answers(*page), (std::vector<std::string>{"onLoginState(1);", "onLoginState(1);", "onShareShown();"}));
  // The page shows each answer beside its button.
  EXPECT_NE(web.pageHTML().find("<span id=\"onLoginState\">1</span>"), std::string::npos);
  EXPECT_NE(web.pageHTML().find("<span id=\"onShareShown\">\u2713</span>"), std::string::npos);
  EXPECT_NE(web.pageHTML().find("<span id=\"onLogin\">未登录</span>"), std::string::npos);
  EXPECT_EQ(page->callbackFunc(), "onShareShown");
  EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());  // queued on the main queue
  runUntilIdle();
  EXPECT_TRUE(page->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(web.currentURL(), allowedPage());  // the calls loaded nothing

  // The share item opens the sheet with the page's title, description and first address;
  // a share through it is told to the page.
  auto item = page->navigationItem()->rightBarButtonItem();
  item->perform();
  settle();
  auto sheet = std::dynamic_pointer_cast<TVQGameCommunityShareViewController>(navigation->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->shareTitle(), "新春礼包活动");
  EXPECT_EQ(sheet->contentToShare, "登录领取新春礼包，分享给好友再得一份。");
  EXPECT_EQ(sheet->urlString, allowedPage());
  EXPECT_EQ(sheet->screenShootImageSourceView(), page->webView());
  // The page's snapshot is the picture before the panel can take a tap.
  EXPECT_TRUE(sheet->imageToShare);
  EXPECT_EQ(sheet->modalPresentationStyle(), ui::ModalPresentationStyle::OverCurrentContext);
  sheet->shareSuccBlock("wxsession");
  sheet->shareSuccBlock("somewhere");
  auto got = answers(*page);
  EXPECT_EQ(std::vector<std::string>(got.end() - 2, got.end()),
            (std::vector<std::string>{"shareSuccCallback(\"weixin\");", "shareSuccCallback();"}));
}

TEST_F(ActivityWebPageTest, TheLogInAnswerIsAQuotedCipherOfAccountAndToken) {
  auto page = open(allowedPage());
  auto& web = *page->webView();
  // Logged out: the log-in screen comes; closing it answers code 0 as an object.
  web.clickLink("js-call://login/onLogin/ignored");
  runUntilIdle();
  auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
  ASSERT_TRUE(loginNavigation);
  auto login = std::dynamic_pointer_cast<TVQLoginViewController>(loginNavigation->viewControllers().front());
  ASSERT_TRUE(login);
  login->finish(false);
  settle();
  EXPECT_EQ(answers(*page), (std::vector<std::string>{R"(onLogin({"code":"0"});)"}));

  logIn();
  web.clickLink("js-call://login/onLogin");
  auto script = answers(*page).back();
  ASSERT_EQ(script.rfind("onLogin(\"", 0), 0u) << script;
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  // The argument is one JSON string holding the JSON answer.
  json argument = json::parse(script.substr(8, script.size() - 10));
  ASSERT_TRUE(argument.is_string());
  json answer = json::parse(argument.get<std::string>());
  EXPECT_EQ(answer["code"], "1");
  auto plain = TVQGameDornellAPI::decryptParameters({{"data", answer["data"]}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (json{{"account", "player1"}, {"uuid", "seed-token-player1"}}));
}

TEST_F(ActivityWebPageTest, ForeignPagesSubframesAndBadCallbackNamesAreRefused) {
  logIn();
  struct Case {
    const char* name;
    bool foreign;
    std::string call;
    bool mainFrame;
  };
  const std::vector<Case> cases = {
      {"foreign host", true, "js-call://login/steal", true},
      {"foreign host asking the state", true, "js-call://isLogin/cb", true},
      {"subframe of an allowed page", false, "js-call://login/cb", false},
      {"script as the callback", false, "js-call://login/alert(document.cookie)", true},
      {"statement separator", false, "js-call://isLogin/cb;steal", true},
      {"quote", false, "js-call://isLogin/cb'x", true},
      {"escaped parenthesis", false, "js-call://isLogin/cb%28%29", true},
      {"empty name", false, "js-call://isLogin/", true},
  };
  auto allowed = open(allowedPage());
  auto foreign = std::make_shared<ActivityWebViewController>(foreignPage());
  foreign->loadViewIfNeeded();
  ASSERT_TRUE(runUntil([&] { return !foreign->webView()->title().empty() && !foreign->webView()->isLoading(); }));
  EXPECT_EQ(foreign->webView()->title(), "别处的活动页");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& page = c.foreign ? *foreign : *allowed;
    page.webView()->navigateByScript(c.call, c.mainFrame);
    runUntilIdle();
    EXPECT_TRUE(answers(page).empty());
    EXPECT_TRUE(page.callbackFunc().empty());
    EXPECT_FALSE(navigation->presentedViewController());  // no log-in screen either
  }

  // The allow-list is a setting: naming the other host turns the two pages round.
  base::Config::set(WebBridgePolicy::kAllowedHostsSetting, " LocalHost ");
  foreign->webView()->navigateByScript("js-call://isLogin/cb");
  allowed->webView()->navigateByScript("js-call://isLogin/cb");
  EXPECT_EQ(answers(*foreign), std::vector<std::string>{"cb(1);"});
  EXPECT_TRUE(answers(*allowed).empty());
}

// A load that fails, without a connection or at an address nothing answers, shows the failure
// view; its retry loads the page that failed.
TEST_F(ActivityWebPageTest, AFailedLoadShowsTheFailureViewWhoseRetryReloadsThePage) {
  const std::string rules = services->baseAddress("pages") + "pages/elsewhere.html";
  const struct {
    const char* name;
    bool offline;
    std::string address;
  } cases[] = {{"no connection", true, rules}, {"nothing answers", false, "https://127.0.0.1:1/pages/elsewhere.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(allowedPage());
    if (c.offline) net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
    page->webView()->clickLink(c.address);
    ASSERT_TRUE(runUntil([&] {
      auto failed = UIViewControllerAdditions::netFailedView(*page);
      return !page->webView()->isLoading() && failed && !failed->isHidden();
    }));
    auto failed = UIViewControllerAdditions::netFailedView(*page);
    // A js-call in between is no page (and hides the view): the retry still loads the page
    // that failed.
    page->webView()->navigateByScript("js-call://isLogin/cb");
    EXPECT_TRUE(failed->isHidden());
    ASSERT_TRUE(page->currentRequest());
    EXPECT_EQ(page->currentRequest()->url, c.address);
    if (!c.offline) continue;

    net::Reachability::forceStatus(std::nullopt);
    failed->refreshBlock()();
    ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "别处的活动页" && !page->webView()->isLoading(); }));
    EXPECT_EQ(page->webView()->currentURL(), rules);
    EXPECT_EQ(page->title(), "别处的活动页");
  }
}

// Taps the bar item's button.
void tap(const ui::BarButtonItemPtr& item) {
  std::dynamic_pointer_cast<ui::Control>(item->customView())->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

TEST_F(ActivityWebPageTest, BackWalksTheWebHistoryFirstAndCloseLeaves) {
  auto root = std::make_shared<ui::ViewController>();
  navigation = showInNavigation(root);
  auto page = std::make_shared<ActivityWebViewController>(allowedPage());
  navigation->pushViewController(page, false);
  ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "新春礼包活动" && !page->webView()->isLoading(); }));
  page->webView()->clickLink("elsewhere.html");
  ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "别处的活动页" && !page->webView()->isLoading(); }));

  auto items = page->navigationItem()->leftBarButtonItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->width(), -8);
  tap(items[1]);  // back: one step of the page's history
  ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "新春礼包活动" && !page->webView()->isLoading(); }));
  items = page->navigationItem()->leftBarButtonItems();
  ASSERT_EQ(items.size(), 2u);  // back and close, no spacer
  EXPECT_EQ(items[1]->width(), 0);
  tap(items[1]);  // close leaves at once
  settle();
  EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(ActivityWebPageTest, AShakeAnswersTheStoredCallbackOnceTheSoundHasEnded) {
  auto page = open(allowedPage());
  page->webView()->navigateByScript("js-call://isLogin/onShake");
  page->enableShake();
  media::SoundOutput::clear();
  ui::input::shake();
  EXPECT_EQ(answers(*page).back(), "onShake();");
  ASSERT_EQ(media::SoundOutput::played().size(), 1u);
  EXPECT_FALSE(page->shakeEnable());  // a shake during the sound is not reported
  ui::input::shake();
  EXPECT_EQ(answers(*page).size(), 2u);
  settle(1);
  EXPECT_TRUE(page->shakeEnable());
  ui::input::shake();
  EXPECT_EQ(answers(*page).size(), 3u);
}

TEST_F(ActivityWebPageTest, TheProgressBarRunsWithEachLoadAndGoesAtTheEnd) {
  auto page = std::make_shared<BaseWebViewController>(allowedPage());
  page->hasProgressHUD = true;
  showInNavigation(page);
  ASSERT_TRUE(page->hasProgressView());
  auto first = page->progressView();
  ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
  settle(1);  // full width, faded and removed
  EXPECT_FALSE(page->hasProgressView());
  EXPECT_FALSE(first->superview());

  page->webView()->clickLink("elsewhere.html");
  runUntilIdle();
  ASSERT_TRUE(page->hasProgressView());
  EXPECT_NE(page->progressView(), first);
  EXPECT_EQ(page->progressView()->alpha(), 1);
}

TEST_F(ActivityWebPageTest, PictureOfTheActivityPage) {
  ui::setFontBackend(nullptr);  // real glyphs
  auto page = open(allowedPage());
  page->webView()->navigateByScript("js-call://displayShare/onShareShown");
  settle(5);  // the loading curtain is gone
  EXPECT_FALSE(page->loadingView());
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("activity_web_page"), 2));
  ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
}

}  // namespace
