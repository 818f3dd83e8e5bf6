// The pieces of a photo pager: the page of one asset, the background and the count text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/media/photos/asset_page.h"
#include "platform/media/video/video_decoder.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/pictures.h"

namespace {

using namespace media;

class AssetPageTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    folder = base::files::join(root(), "photos");
    PhotoLibrary::setRootFolder(folder);
    PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
    ui::Bitmap bitmap(300, 200);
    bitmap.fill({30, 120, 200, 255});
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(folder, "Camera/p.png"), *ui::encodePNG(bitmap).value));
    ASSERT_FALSE(writeTestPatternClip(base::files::join(folder, "Videos/clip.mp4"), 0.4, 32, 16, 10));
  }
  AssetPtr asset(const std::string& id) { return PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(id); }
  std::string folder;
};

// The second argument to create is true here, and the next check expects allowsSelection() to
// report it.
TEST_F(AssetPageTest, APhotoPageShowsThePictureReportsSingleTapsAndZoomsOnDoubleTaps) {
  auto page = AssetPageViewController::create(asset("Camera/p.png"), true);
  EXPECT_TRUE(page->allowsSelection());
  window->setRootViewController(page);
  // The picture reaches the image view asynchronously, so the test waits for it before drawing or
  // tapping.
  ASSERT_TRUE(runUntil([&] { return page->imageView()->image() != nullptr; }));
  // A picture of the page over the pager's black background.
  auto background = std::make_shared<AssetsPageBackgroundView>(window->bounds());
  background->setPageBackgroundColor(ui::Color::black());
  window->insertSubview(background, 0);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, testing_support::picturePath("asset_page.png"), 1));
  std::vector<int> taps;
  // The notification carries the tap recognizer as its object, so recording numberOfTapsRequired
  // tells single taps apart from double taps.
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      kAssetZoomViewDidTapNotification, nullptr, [&](const base::Notification& n) {
        taps.push_back(std::static_pointer_cast<ui::TapGestureRecognizer>(n.object)->numberOfTapsRequired());
      });
  ui::input::tap(page->zoomView());
  // The single tap is only reported once the double-tap wait runs out, so time is advanced past it
  // before checking.
  advance(0.5);  // the double tap it waited for did not come
  EXPECT_EQ(taps, std::vector<int>{1});
  // A double tap posts no tap notification (taps keeps its one entry) but zooms the page, and the
  // zoom view's content becomes twice the view's width.
  ui::input::tap(page->zoomView(), 2);
  advance(0.5);
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_TRUE(page->isZoomed());
  EXPECT_EQ(page->zoomView()->contentSize().width, 2 * page->view()->bounds().width());
  // toggleZoom flips back from the zoomed state that the double tap set.
  page->toggleZoom();
  EXPECT_FALSE(page->isZoomed());
  // Play and pause mean nothing for a photo.
  page->play();
  EXPECT_FALSE(page->isPlaying());
  base::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AssetPageTest, AVideoPageTellsOfPlayPauseAndTheEnd) {
  auto page = AssetPageViewController::create(asset("Videos/clip.mp4"));
  window->setRootViewController(page);
  std::vector<std::string> heard;
  // The observers are registered with `this` as owner, so the single removeObserver(this) at the
  // end drops all three of them.
  for (const char* name : {kAssetPageWillPlayNotification, kAssetPageWillPauseNotification, kAssetPageDidPlayToEndNotification})
    base::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [&heard, name](const base::Notification&) {
      heard.push_back(name);
    });
  page->play();
  ASSERT_TRUE(page->player());
  EXPECT_TRUE(page->isPlaying());
  page->pause();
  EXPECT_FALSE(page->isPlaying());
  // The expected list shows that the first play and pause each post their will-notification, and
  // the second play posts another will-play.
  page->play();
  ASSERT_TRUE(runUntil([&] { return page->player()->playbackState() == VideoPlaybackState::Playing; }));
  // One second is well past the end of the 0.4 s clip, so the end notification arrives and the
  // page stops playing.
  advance(1);  // the 0.4 s clip ends
  runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{kAssetPageWillPlayNotification, kAssetPageWillPauseNotification,
                                             kAssetPageWillPlayNotification, kAssetPageDidPlayToEndNotification}));
  EXPECT_FALSE(page->isPlaying());
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AssetPageTest, BackgroundAndCounts) {
  AssetsPageBackgroundView background;
  background.setPageBackgroundColor(ui::Color::black());
  background.setFullscreenBackgroundColor(ui::Color::black());
  background.enterFullscreen();
  EXPECT_TRUE(background.isFullscreen());
  EXPECT_EQ(background.backgroundColor(), ui::Color::black());
  // Changing the fullscreen color while in fullscreen shows at once, and leaving fullscreen
  // restores the page color.
  background.setFullscreenBackgroundColor(ui::Color::white(0.1));
  EXPECT_EQ(background.backgroundColor(), ui::Color::white(0.1));
  background.exitFullscreen();
  EXPECT_EQ(background.backgroundColor(), ui::Color::black());

  struct Case {
    long n;
    const char* text;
  };
  // formattedCount groups thousands with commas, and a negative number keeps its sign before the
  // first group.
  for (const Case& c : {Case{0, "0"}, Case{3, "3"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                        Case{-4321, "-4,321"}})
    EXPECT_EQ(formattedCount(c.n), c.text) << c.n;
}

}  // namespace
