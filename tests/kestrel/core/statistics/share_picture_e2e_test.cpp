// A share picture named by an address is downloaded before the panel shows: only over the page
// that shared, and with that share's own invite flag.
#include "kestrel/core/statistics/tvq_share_manager.h"
#include "platform/net/image_downloader.h"
#include "platform/sdk/share.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/window.h"
#include "tests/platform/net/services_fixture.h"

namespace {

class SharePictureTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    // Any panel left open from before is closed first.
    sdk::ShareSDK::userClose();
    // A navigation controller is made the window's root, so the page that started a share can be
    // told apart from a page pushed later.
    navigation = std::make_shared<ui::NavigationController>(ui::ViewController::make());
    window = ui::Window::make();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    runUntilIdle();
  }
  void TearDown() override {
    sdk::ShareSDK::userClose();
    window->setHidden(true);
    NetServicesTest::TearDown();
  }
  // Builds an address for the named file under the test-plain base's files path.
  std::string picture(const std::string& file) { return base("test-plain") + "files/" + file; }
  // Whether the window shows a notice with the text.
  bool notice(const std::string& text) const {
    // Searches depth-first and stops at the first label whose text matches.
    std::function<bool(const ui::ViewPtr&)> walk = [&](const ui::ViewPtr& view) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text) return true;
      for (const auto& sub : view->subviews()) {
        if (walk(sub)) return true;
      }
      return false;
    };
    return walk(window);
  }

  std::shared_ptr<ui::NavigationController> navigation;
  ui::WindowPtr window;
};

TEST_F(SharePictureTest, PanelShowsWithTheDownloadedPictureOrWithoutOne) {
  auto manager = TVQShareManager::sharedManager();
  struct Case {
    std::string file;
    bool picture;
  };
  for (const Case& c : {Case{"pixel.png", true}, Case{"missing.png", false}}) {
    SCOPED_TRACE(c.file);
    sdk::ShareSDK::userClose();
    // The picture at the address is downloaded first, so no panel is shown right after the call. A
    // panel appears once the download ends, with the picture, or without one for the missing file.
    manager->showShareTitle("title", "text", picture(c.file), "http://x/1", false, nullptr);
    EXPECT_FALSE(sdk::ShareSDK::presentedPanel());
    ASSERT_TRUE(runUntil([] { return sdk::ShareSDK::presentedPanel().has_value(); }));
    auto panel = sdk::ShareSDK::presentedPanel();
    EXPECT_EQ(panel->shareImage != nullptr, c.picture);
    if (c.picture) {
      EXPECT_GT(panel->shareImage->size().width, 0);
    }
  }
}

TEST_F(SharePictureTest, APictureArrivingAfterThePlayerMovedOnShowsNoPanel) {
  auto manager = TVQShareManager::sharedManager();
  bool arrived = false;
  manager->showShareTitle("title", "text", picture("pixel.png"), "http://x/1", false, nullptr);
  // Another page is pushed before the download ends. The share was started over the root page, so
  // its panel must not appear.
  navigation->pushViewController(ui::ViewController::make(), false);
  // The same picture asked again answers after the share's own download.
  net::ImageDownloader::shared()->load(picture("pixel.png"), nullptr,
                                       [&](const net::ImagePtr&, const std::optional<base::Error>&,
                                           net::ImageCacheType, const std::string&) { arrived = true; });
  ASSERT_TRUE(runUntil([&] { return arrived; }));
  // Once the second load has answered, the share's own download has too, so a missing panel shows
  // that the share was dropped, not merely late.
  runUntilIdle();
  EXPECT_FALSE(sdk::ShareSDK::presentedPanel());
}

TEST_F(SharePictureTest, APanelKeepsItsOwnCallsInviteFlag) {
  auto manager = TVQShareManager::sharedManager();
  sdk::ShareSDK::setResponseCode("sms", sdk::kShareResponseSuccess);
  // An invitation waits for its picture; a share with a bundle picture shows and is closed.
  manager->showShareTitle("title", "text", picture("pixel.png"), "http://x/1", true, nullptr);
  manager->showShareTitle("title", "text", "about_logo", "http://x/2", false, nullptr);
  // The share with the bundle picture shows at once and is closed. The invitation's panel then
  // appears when its picture arrives.
  ASSERT_TRUE(sdk::ShareSDK::presentedPanel());
  sdk::ShareSDK::userClose();
  ASSERT_TRUE(runUntil([] { return sdk::ShareSDK::presentedPanel().has_value(); }));
  // Choosing sms with a success answer must show the invite notice. This shows that the later
  // share's false flag did not replace the earlier call's true one.
  ASSERT_TRUE(sdk::ShareSDK::userSelect("sms"));
  runUntilIdle();
  EXPECT_TRUE(notice("邀请成功"));
  EXPECT_FALSE(notice("分享成功"));
}

}  // namespace
