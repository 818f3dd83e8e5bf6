// The launch's version check against kestrel-services: the offer comes at most once a day
// whichever button closes it, the caller hears every check, and only an https store page is
// opened; a store page that no program opens is noticed.
#include <nlohmann/json.hpp>

#include "kestrel/shell/version/check_helper.h"
#include "platform/base/files.h"
#include "platform/extension/url_handlers.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/services.h"

namespace {

class VersionCheckTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
    services = test::startServices(root());
    ASSERT_TRUE(services);
    ui::Application::shared()->installScheme("https");
  }
  void TearDown() override {
    ui::Application::shared()->setExternalURLOpener(nullptr);
    services.reset();
    net::Reachability::forceStatus(std::nullopt);
    UITest::TearDown();
  }
  void storePage(const std::string& address) {
    auto answers = nlohmann::json::parse(*base::files::read(services::defaultSeedDir() + "/misc/misc.json"));
    answers["version"]["results"][0]["trackViewUrl"] = address;
    ASSERT_TRUE(base::files::writeAtomic(root() + "/services/misc.json", answers.dump()));
  }
  // Runs the launch check; whether the finish block ran.
  bool check() {
    bool finished = false;
    CheckHelper::checkNewVersionOnLaunchingWithURLString(
        services->baseAddress("misc") + "appversion.php",
        [&](bool newer, const std::string&, const std::string&, const std::string&) { finished = newer; }, nullptr);
    EXPECT_TRUE(runUntil([&] { return finished; }));
    runUntilIdle();
    return finished;
  }
  static std::shared_ptr<ui::AlertPanel> offer() {
    auto panels = ui::AlertPanel::visiblePanels();
    return panels.empty() ? nullptr : panels.back();
  }

  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(VersionCheckTest, TheOfferComesOnceADayAndOpensOnlyAnHttpsStorePage) {
  storePage("http://store.kestrel.example/app/id1000000001");
  ASSERT_TRUE(check());
  auto alert = offer();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "发现新版本:1.6.1");
  alert->tapButtonAtIndex(1);  // "现在更新"
  advance(1);
  runUntilIdle();
  EXPECT_TRUE(ui::Application::shared()->openedURLs().empty());

  // Closed today: the next check tells the caller but offers nothing.
  ASSERT_TRUE(check());
  EXPECT_FALSE(offer());

  // Tomorrow the offer returns, and its https page opens.
  advance(86400);
  storePage("https://store.kestrel.example/app/id1000000001");
  ASSERT_TRUE(check());
  ASSERT_TRUE(offer());
  offer()->tapButtonAtIndex(1);
  advance(1);
  runUntilIdle();
  EXPECT_EQ(ui::Application::shared()->openedURLs(),
            std::vector<std::string>{"https://store.kestrel.example/app/id1000000001"});
}

// "现在更新" on a desktop whose opener finds no browser: the player is told, and the log says what
// was not opened.
TEST_F(VersionCheckTest, AStorePageThatNoProgramOpensIsNoticed) {
  const std::string opener = root() + "/xdg-open";
  ASSERT_TRUE(base::files::writeAtomic(opener, "#!/bin/sh\necho 'no method available for opening' >&2\nexit 3\n", 0755));
  ui::Application::shared()->setExternalURLOpener([opener](const std::string& url, std::function<void(bool)> done) {
    return ext::openInDesktopBrowser(url, opener, std::move(done));
  });
  const std::string page = "https://store.kestrel.example/app/id1000000001";
  storePage(page);
  ASSERT_TRUE(check());
  auto alert = offer();
  ASSERT_TRUE(alert);
  ASSERT_EQ(alert->buttonTitleAtIndex(1), std::optional<std::string>("现在更新"));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui::input::tap(alert->buttons()[1]));
  ASSERT_TRUE(runUntil([&] { return offer() && offer() != alert; }));
  EXPECT_EQ(offer()->title(), CheckHelper::kNoProgramNotice);
  EXPECT_EQ(offer()->message(), page);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("opened nothing for " + page), std::string::npos);
}

}  // namespace
