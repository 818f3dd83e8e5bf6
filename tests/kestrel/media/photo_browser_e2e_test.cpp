// The post picture browser over pictures that kestrel-services' media service serves: paging
// with its "%ld/%ld" title and pictures loaded when scrolled to, a picture that fails, the
// post's bars and the opener's blocks, the menu per user, zooming, saving to the album, the
// paging view shown over the key window, and pictures of the browser with a post and without.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/photo_browser_page.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/base/class_registry.h"
#include "platform/base/codec.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/image/image_codec.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

// The post page as the browser's opener uses it: it fills the blocks with recorders.
class PostPage : public ui::ViewController, public VRPhotoBrowserOperationPage {
 public:
  // Keeps the post this page was given, so the test can check which post the detail button opened
  // (see the check after the "详情" tap).
  void setFeedItem(std::shared_ptr<TVQGameFeedItem> item) override { feedItem = std::move(item); }
  std::shared_ptr<TVQGameFeedItem> feedDetailItem() const override { return detail; }
  void setFeedDetailItem(std::shared_ptr<TVQGameFeedItem> item) override { detail = std::move(item); }
  // The opener is held only weakly, so this page never keeps it alive; the test checks it locks to
  // the list controller that opened the browser.
  void setOperationDelegate(std::weak_ptr<ui::ViewController> container) override { delegate = std::move(container); }
  // Sets a flag the test reads right after opening, to show that the browser hid this page's
  // comment input bar.
  void hideCommentInputBar() override { inputBarHidden = true; }
  // Each block appends a fixed word to done, so the test can read back which buttons ran and in
  // what order. The comment block also appends the browser's title, giving "comment 2/3" when the
  // second of three pictures is shown.
  void setupPhotoBrowser(const std::shared_ptr<VRPhotoBrowserController>& browser) override {
    auto* self = this;
    browser->likeButtonClickedOperation = [self] { self->done.push_back("like"); };
    browser->commentButtonClickedOperation = [self](VRPhotoBrowserController& b) {
      self->done.push_back("comment " + *b.title());
    };
    browser->shareButtonClickedOperation = [self](VRPhotoBrowserController&) { self->done.push_back("share"); };
    browser->collectButtonClickedOperation = [self] { self->done.push_back("collect"); };
    browser->deleteButtonClickedOperation = [self] { self->done.push_back("delete"); };
  }
  // feedItem holds what setFeedItem received. detail backs both the feedDetailItem getter and its
  // setter.
  std::shared_ptr<TVQGameFeedItem> feedItem, detail;
  std::weak_ptr<ui::ViewController> delegate;
  bool inputBarHidden = false;
  std::vector<std::string> done;
};

// Each test gets an account session, the media services under the test root, and a plain list
// controller shown inside a navigation controller. Browsers are opened from that list controller.
class PhotoBrowserTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    installShellAccountSession();
    registerPhotoBrowser();
    // With PostPage registered under this class name, the browser's operation controller and the
    // post's detail page both come out as PostPage. The casts in the post test depend on this.
    base::ClassRegistry::add<ui::ViewController, PostPage>("TVQGameTweetDetailTableViewController");
    services = test::startServices(root());
    ASSERT_TRUE(services);
    list = ui::ViewController::make();
    navigation = showInNavigation(list);
  }
  // The registration is removed again so that a later test does not create PostPage under that
  // name.
  void TearDown() override {
    base::ClassRegistry::remove<ui::ViewController>("TVQGameTweetDetailTableViewController");
    UIKitTest::TearDown();
  }

  // Builds a picture URL from the media service's base address, for example base +
  // "media/picture-1.jpg".
  std::string media(const std::string& name) const { return services->baseAddress("media") + "media/" + name; }
  // Five pictures; the last, none.png, is one the server does not have, so its page ends with the
  // failure label.
  std::vector<std::string> fivePictures() const {
    return {media("picture-1.jpg"), media("cover-1.png"), media("picture-2.png"), media("cover-2.png"),
            media("none.png")};
  }

  // Returns null whenever the navigation's top controller is not a photo browser, so callers
  // assert on it.
  std::shared_ptr<VRPhotoBrowserController> top() const {
    return std::dynamic_pointer_cast<VRPhotoBrowserController>(navigation->topViewController());
  }
  // A page counts as loaded only when it has an image and its progress view is gone. A failed page
  // has neither, so it never counts as loaded.
  static bool loaded(const VRBrowserImageView& page) { return page.image() && !page.progressView(); }
  // The scroll view's width covers a page plus its gap: 375 + 20 = 395. Page 3 therefore sits at x
  // = 1185. Running until idle lets the browser update its title and start that page's load.
  void scrollTo(VRPhotoBrowser& browser, long page) {
    auto scroll = browser.scrollView();
    scroll->setContentOffset(ui::Point(page * scroll->bounds().size.width, 0));
    runUntilIdle();
  }

  // The author id is parsed with std::stoll, so a non-numeric author throws std::invalid_argument.
  std::shared_ptr<TVQGameFeedItem> post(const std::string& author) const {
    return kit_samples::postWithPictures(services->baseAddress("media"), std::stoll(author));
  }
  // Replaces the current user. The browser's menu compares this uid with the post's author, so
  // calling it between steps changes which items appear.
  void logInAs(const std::string& uid) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->uid = uid;
    user->account = "player" + uid;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
  }

  std::unique_ptr<services::KestrelServices> services;
  ui::ViewControllerPtr list;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(PhotoBrowserTest, OpensOnTheAskedPictureAndLoadsTheOthersWhenScrolledTo) {
  // Index 2 is zero-based; the title counts from 1, giving "3/5".
  auto opened = UIViewControllerAdditions::showAndReturnPhotoBrowserWithPhotoURLs(*list, fivePictures(), {}, {},
                                                                                   nullptr, 2);
  ASSERT_TRUE(opened);
  settle();
  auto browser = top();
  ASSERT_EQ(browser, opened);
  EXPECT_EQ(browser->title(), "3/5");
  const auto& pages = browser->photoBrowser()->imageViews();
  ASSERT_EQ(pages.size(), 5u);
  ASSERT_TRUE(runUntil([&] { return loaded(*pages[2]); }));
  EXPECT_EQ(pages[2]->image()->size(), ui::Size(120, 120));
  // Neighbouring pages are not loaded ahead; each loads only once it is scrolled to.
  EXPECT_FALSE(pages[1]->hasLoadedImage);
  EXPECT_FALSE(pages[3]->hasLoadedImage);
  // The offset is the index times the page-plus-gap width: 2 × (375 + 20) = 790.
  EXPECT_DOUBLE_EQ(browser->photoBrowser()->scrollView()->contentOffset().x, 2 * (375 + 20));
  // Within its 395-point slot, the page starts 10 points in, half of the 20-point gap: 2 × 395 +
  // 10 = 800.
  EXPECT_EQ(pages[2]->frame(), ui::Rect(2 * 395 + 10, 0, 375, 603 - 50));
  // Pictures without a post: no bottom bar, no text, only "保存图片" in the menu.
  EXPECT_TRUE(browser->photoBrowser()->bottomBar()->isHidden());
  EXPECT_TRUE(browser->photoBrowser()->textPanel()->isHidden());
  EXPECT_EQ(browser->menuTitles(), std::vector<std::string>{"保存图片"});
  // Writes a snapshot of the window for the pictures of the browser without a post.
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_browser_without_post")));

  scrollTo(*browser->photoBrowser(), 3);
  EXPECT_EQ(browser->title(), "4/5");
  ASSERT_TRUE(runUntil([&] { return loaded(*pages[3]); }));
  // The seed covers are drawn 1280 pixels wide: sharp at full width.
  EXPECT_EQ(pages[3]->image()->size(), ui::Size(1280, 720));
  // currentImage follows the page being shown, not the one first opened.
  EXPECT_EQ(browser->currentImage(), pages[3]->image());

  // A picture the server does not have says so in its page; the others keep theirs.
  scrollTo(*browser->photoBrowser(), 4);
  EXPECT_EQ(browser->title(), "5/5");
  // The test waits on the failure label rather than on loaded(), because a failed page never gets
  // an image.
  ASSERT_TRUE(runUntil([&] { return pages[4]->failureLabel() != nullptr; }));
  EXPECT_EQ(pages[4]->failureLabel()->text(), "图片加载失败");
  EXPECT_FALSE(pages[4]->progressView());
  EXPECT_TRUE(loaded(*pages[3]));
  // Page 0 was never scrolled to, so it was never loaded.
  EXPECT_FALSE(pages[0]->hasLoadedImage);
}

TEST_F(PhotoBrowserTest, TheBrowserAsksAControllersListsForItsPicturesAndAShownPictureSetsTheBarsLook) {
  // Three photos but only one thumbnail. The two lists are answered separately, each against its
  // own length.
  UIViewControllerAdditions::setPhotos(*list, {media("picture-1.jpg"), media("cover-1.png"), media("picture-2.png")});
  UIViewControllerAdditions::setThumbnails(*list, {media("cover-2.png")});
  auto answers = UIViewControllerAdditions::photoBrowserDataSource(*list);
  EXPECT_EQ(answers->numberOfPhotosInPhotoBrowser(), 3);
  EXPECT_EQ(answers->photoAtIndex(2), media("picture-2.png"));
  // Indexes past either end, including -1, give nullopt rather than failing.
  EXPECT_EQ(answers->photoAtIndex(3), std::nullopt);
  EXPECT_EQ(answers->photoAtIndex(-1), std::nullopt);
  EXPECT_EQ(answers->thumbPhotoAtIndex(0), media("cover-2.png"));
  EXPECT_EQ(answers->thumbPhotoAtIndex(1), std::nullopt) << "past the thumbnails' end";
  // The bar appearance is still unset at this point, so the checks after the first load show that
  // showing a picture is what sets it.
  EXPECT_FALSE(ui::NavigationBar::appearance().titleTextAttributes.color) << "nothing shown yet";

  // The browser is created from its page name through the registry, then fed the data source
  // instead of URL lists.
  auto browser = std::dynamic_pointer_cast<VRPhotoBrowserController>(ui::ViewController::create(page_names::kPhotoBrowser));
  ASSERT_TRUE(browser);
  browser->setPhotoBrowserDataSource(answers);
  navigation->pushViewController(browser, false);
  settle();
  EXPECT_EQ(browser->title(), "1/3");
  ASSERT_EQ(browser->photoBrowser()->imageViews().size(), 3u);
  ASSERT_TRUE(runUntil([&] { return loaded(*browser->photoBrowser()->imageViews()[0]); }));
  EXPECT_EQ(ui::NavigationBar::appearance().titleTextAttributes.color, Configuration::mainTitleTintColor());
  EXPECT_EQ(ui::NavigationBar::appearance().titleTextAttributes.font, ui::Font::system(18));
  EXPECT_EQ(ui::BarButtonItem::appearance().tintColor, ui::Color::black());
  scrollTo(*browser->photoBrowser(), 2);
  EXPECT_EQ(browser->title(), "3/3");
  ASSERT_TRUE(runUntil([&] { return loaded(*browser->photoBrowser()->imageViews()[2]); }));

  // The answers do not keep the controller.
  std::weak_ptr<ui::ViewController> gone;
  {
    auto other = ui::ViewController::make();
    UIViewControllerAdditions::setPhotos(*other, {media("picture-1.jpg")});
    answers = UIViewControllerAdditions::photoBrowserDataSource(*other);
    gone = other;
  }
  EXPECT_TRUE(gone.expired());
  // With its controller gone, the data source reports zero photos.
  EXPECT_EQ(answers->numberOfPhotosInPhotoBrowser(), 0);
}

TEST_F(PhotoBrowserTest, APostShowsItsBarsOnATapAndItsButtonsRunTheOpenersBlocks) {
  // The viewer is 1002 and the post is by 1001, so this starts as another user's post.
  logInAs("1002");
  auto item = post("1001");
  // Picture index 1 of the sample post's three gives "2/3".
  auto browser = VRPhotoBrowserController::showPhotoBrowserWithFeedItem(item, 1, list);
  ASSERT_TRUE(browser);
  settle();
  ASSERT_EQ(top(), browser);
  // The operation controller was created from the registered name, so it is a PostPage holding the
  // recorder blocks.
  auto operations = std::dynamic_pointer_cast<PostPage>(browser->photoBrowserOperationController);
  ASSERT_TRUE(operations);
  EXPECT_TRUE(operations->inputBarHidden);
  EXPECT_EQ(operations->delegate.lock(), list);
  EXPECT_EQ(browser->feedItem(), item);
  EXPECT_EQ(browser->title(), "2/3");

  auto photo = browser->photoBrowser();
  auto bar = photo->bottomBar();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(bar->detailButton()->isHidden());
  EXPECT_EQ(bar->likeButton()->currentTitle(), "99+");
  EXPECT_EQ(bar->commentButton()->currentTitle(), "99");
  EXPECT_TRUE(bar->likeButtonIsSelected());
  EXPECT_EQ(photo->textLabel()->text(), item->feedContent.string());

  // The bars start hidden; a tap shows both, the next hides both.
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_EQ(photo->textPanel()->alpha(), 0);
  const auto& page = photo->imageViews()[1];
  ASSERT_TRUE(runUntil([&] { return loaded(*page); }));
  ASSERT_TRUE(ui::input::tap(page));
  settle();
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_EQ(photo->textPanel()->alpha(), 1);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_browser_with_post")));
  ASSERT_TRUE(ui::input::tap(page));
  settle();
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_EQ(photo->textPanel()->alpha(), 0);
  // A third tap leaves the bars shown for the button taps that follow.
  ASSERT_TRUE(ui::input::tap(page));
  settle();

  // Another user's post: save, share and collect; the author's own also delete.
  EXPECT_EQ(browser->menuTitles(), (std::vector<std::string>{"保存图片", "分享", "收藏"}));
  // The author logs in after the browser opened. The menu shown next has four items with "删除"
  // last, so it is built from the user current when it is shown.
  logInAs("1001");
  ASSERT_TRUE(ui::input::tap(bar->likeButton()));
  ASSERT_TRUE(ui::input::tap(bar->commentButton()));
  browser->showMenu();
  auto items = ui::PopupMenu::itemButtons();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3]->currentTitle(), "删除");
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_browser_menu")));
  // items[1] is "分享", which runs the share block.
  ASSERT_TRUE(ui::input::tap(items[1]));
  settle();
  // collect and deleteItem are called directly through member pointers, in that order, and add the
  // last two entries.
  for (auto action : {&VRPhotoBrowserController::collect, &VRPhotoBrowserController::deleteItem}) (*browser.*action)();
  // The like button passes no browser, while the comment block reads the title, still "2/3".
  EXPECT_EQ(operations->done, (std::vector<std::string>{"like", "comment 2/3", "share", "collect", "delete"}));

  // "详情" opens the post's page.
  ASSERT_TRUE(ui::input::tap(bar->detailButton()));
  settle();
  auto detail = std::dynamic_pointer_cast<PostPage>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->feedItem, item);

  // A post without pictures opens nothing.
  item->attachResourceItem->imageItems->clear();
  EXPECT_FALSE(VRPhotoBrowserController::showPhotoBrowserWithFeedItem(item, 0, list));
}

TEST_F(PhotoBrowserTest, PinchAndDoubleTapZoomWithinTheirLimitsAndScrollingAwayResetsTheZoom) {
  auto browser = std::dynamic_pointer_cast<VRPhotoBrowserController>(
      UIViewControllerAdditions::showAndReturnPhotoBrowserWithPhotoURLs(
          *list, {media("picture-1.jpg"), media("cover-1.png")}, {}, {}, nullptr, 0));
  ASSERT_TRUE(browser);
  settle();
  auto page = browser->photoBrowser()->imageViews()[0];
  ASSERT_TRUE(runUntil([&] { return loaded(*page); }));

  struct Case {
    double from, pinch, expected;
  };
  // Each pinch adds its scale minus 1 to the current zoom: 2.5 with 0.9 gives 2.4, and 1.0 with
  // 1.5 gives 1.5. A step past the limits leaves the scale as it was: 2.5 with 1.2 would be 2.7
  // and stays 2.5, and 0.45 with 0.9 would be 0.35 and stays 0.45.
  for (const Case& c : {Case{2.5, 1.2, 2.5}, Case{2.5, 0.9, 2.4}, Case{0.45, 0.9, 0.45}, Case{0.45, 1.1, 0.55},
                        Case{1.0, 1.5, 1.5}}) {
    // The page is reset and prepared, then set to the case's starting zoom, so each case begins
    // from a known scale.
    page->eliminateScale();
    page->prepareForImageViewScaling();
    page->zoomWithScale(c.from);
    ui::PinchGestureRecognizer pinch;
    pinch.setScale(c.pinch);
    page->zoomImage(pinch);
    EXPECT_NEAR(page->totalScale(), c.expected, 1e-9) << c.from << " × " << c.pinch;
    // The recognizer's scale is put back to 1 after each step, which is why every pinch event
    // counts as a fresh increment.
    EXPECT_EQ(pinch.scale(), 1);
  }
  page->eliminateScale();
  // At scale 1 there is no zooming scroll view.
  EXPECT_FALSE(page->zoomingScrollView());

  // Double tap: to 2 with the zoom view, and back to 1 without it.
  page->doubleTapToZommWithScale(2);
  // Waits 0.6 seconds so the double-tap zoom animation finishes before its result is read.
  settle(0.6);
  EXPECT_EQ(page->totalScale(), 2);
  ASSERT_TRUE(page->zoomingScrollView());
  // At zoom 2 the content is twice the page-fitted size: 375 × 281.25 doubled.
  EXPECT_EQ(page->zoomingScrollView()->contentSize(), ui::Size(750, 562.5));
  page->doubleTapToZommWithScale(1);
  settle(0.6);
  EXPECT_FALSE(page->isScaled());
  EXPECT_FALSE(page->zoomingScrollView());

  // Zoomed, then dragged more than 150 points toward the next picture: the zoom goes.
  page->doubleTapToZommWithScale(2);
  settle(0.6);
  // Dragging to 160 points passes the 150-point threshold, so the zoomed page is reset.
  browser->photoBrowser()->scrollView()->setContentOffset(ui::Point(160, 0));
  settle(0.6);
  EXPECT_FALSE(page->isScaled());
  EXPECT_FALSE(page->zoomingScrollView());

  // A picture three times as high as wide scrolls vertically inside its page.
  page->setImage(ui::Image::withColor(ui::Color::gray(), ui::Size(100, 300)));
  page->setNeedsLayout();
  page->layoutIfNeeded();
  ASSERT_TRUE(page->longImageScrollView());
  EXPECT_EQ(page->longImageScrollView()->contentSize(), ui::Size(375, 1125));
  // A 300 × 100 picture fits within the page's height, so the long-picture scroll view is removed.
  page->setImage(ui::Image::withColor(ui::Color::gray(), ui::Size(300, 100)));
  page->setNeedsLayout();
  page->layoutIfNeeded();
  EXPECT_FALSE(page->longImageScrollView());
}

// The browser shows every picture as wide as its page: a wider one decodes at the page's width
// at the deepest zoom, its size in points kept. A picture beyond the decoding budget fails its
// page, with the reason.
TEST_F(PhotoBrowserTest, APictureDecodesForThePagesWidthAtTheDeepestZoom) {
  // A 2000 × 100 red PNG is written into the downloader's disk cache under its URL. The memory
  // cache is then cleared, so the browser decodes it from the stored bytes.
  ui::Bitmap wide(2000, 100);
  wide.fill({255, 0, 0, 255});
  auto stored = std::make_shared<net::DownloadedImage>();
  stored->url = media("wide.png");
  stored->data = std::make_shared<const std::string>(ui::encodePNG(wide).value.value_or(""));
  auto cache = WebImages::downloader()->cache();
  cache->storeImage(stored, true);
  cache->clearMemory();
  // A GIF of 5,000 × 4,000 pixels, a few bytes long.
  const std::string gif("GIF89a\x88\x13\xa0\x0f\x80\0\0\xff\0\0\0\0\xff"
                        "\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b", 35);
  // The test service's reply endpoint serves the percent-encoded body with the given type, so the
  // GIF bytes come back as an image.
  const std::string huge = services->baseAddress("test-plain") + "reply?type=image/gif&body=" +
                           base::codec::percentEncode(gif);
  auto browser = std::dynamic_pointer_cast<VRPhotoBrowserController>(
      UIViewControllerAdditions::showAndReturnPhotoBrowserWithPhotoURLs(*list, {stored->url, huge}, {}, {}, nullptr, 0));
  ASSERT_TRUE(browser);
  settle();
  const auto& pages = browser->photoBrowser()->imageViews();
  ASSERT_TRUE(runUntil([&] { return loaded(*pages[0]); }));
  // The decoded bitmap is 375 × 2 × 2 = 1500 pixels wide, fewer than the source's 2000, while its
  // size in points stays 2000.
  EXPECT_EQ(pages[0]->image()->bitmap().width(), 375 * 2 * 2);
  EXPECT_NEAR(pages[0]->image()->size().width, 2000, 1e-6);

  scrollTo(*browser->photoBrowser(), 1);
  ASSERT_TRUE(runUntil([&] { return pages[1]->failureLabel() != nullptr; }));
  EXPECT_FALSE(pages[1]->image());
  // The page shows only the failure label, so the same URL is loaded directly through the
  // downloader to read the error text.
  std::optional<base::Error> error;
  WebImages::downloader()->load(huge, nullptr,
                                [&](const net::ImagePtr&, const std::optional<base::Error>& e, net::ImageCacheType,
                                    const std::string&) { error = e; });
  ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->localizedDescription, "The GIF picture is too large");
}

TEST_F(PhotoBrowserTest, SavingWritesTheCurrentPictureToTheAlbumAndTellsHowItWent) {
  // Saved pictures land in a photo library kept under the test root.
  media::PhotoLibrary::setRootFolder(root() + "/Photos");
  auto browser = std::dynamic_pointer_cast<VRPhotoBrowserController>(
      UIViewControllerAdditions::showAndReturnPhotoBrowserWithPhotoURLs(*list, {media("picture-1.jpg")}, {}, {},
                                                                         nullptr, 0));
  ASSERT_TRUE(browser);
  settle();
  ASSERT_TRUE(runUntil([&] { return loaded(*browser->photoBrowser()->imageViews()[0]); }));

  // Returns the text of the first label among the window's direct subviews, or "" when none is
  // there.
  auto notice = [&]() -> std::string {
    for (const auto& view : window->subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label->text();
    }
    return "";
  };
  struct Case {
    bool allowed;
    const char* text;
    size_t assets;
  };
  // The asset count adds up across cases: the refused save leaves it at 1, the asset from the
  // first save.
  for (const Case& c : {Case{true, " ^_^ 保存成功 ", 1}, Case{false, " >_< 保存失败 ", 1}}) {
    media::PhotoLibrary::setAuthorizationStatus(c.allowed ? media::PhotoAuthorizationStatus::Authorized
                                                          : media::PhotoAuthorizationStatus::Denied);
    browser->saveImage();
    ASSERT_TRUE(runUntil([&] { return !notice().empty(); }));
    EXPECT_EQ(notice(), c.text);
    // Permission is restored to Authorized before the library is counted.
    media::PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
    EXPECT_EQ(media::PhotoLibrary::sharedPhotoLibrary()->fetchAssets().count(), c.assets);
    // Waits 1.1 seconds, past the notice's one-second life.
    settle(1.1);
    EXPECT_EQ(notice(), "") << "the notice goes after a second";
  }

  // The player leaves by the back button before the save ends: the spinner goes with the page.
  auto spinning = [&] {
    for (const auto& view : window->subviews()) {
      if (std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view)) return true;
    }
    return false;
  };
  // The spinner appears over the window as soon as a save starts, before the save ends.
  browser->saveImage();
  EXPECT_TRUE(spinning());
  // Taps the back button, then drops the test's reference so the browser can go away before the
  // save finishes.
  ASSERT_TRUE(ui::input::tap(browser->navigationItem()->leftBarButtonItems().back()->view()));
  browser.reset();
  settle();
  EXPECT_FALSE(spinning());
  EXPECT_EQ(list->navigationController()->topViewController(), list);
}

TEST_F(PhotoBrowserTest, ShownOverTheKeyWindowItFollowsTheWindowUntilTakenOff) {
  // Made with an empty rect; show() takes the key window's bounds.
  auto browser = VRPhotoBrowser::make(ui::Rect());
  browser->imageURLStringsArray = {media("picture-1.jpg"), media("cover-1.png")};
  browser->currentImageIndex = 1;
  browser->setFeedItem(post("1001"));
  browser->show();
  EXPECT_EQ(browser->superview(), window);
  EXPECT_EQ(browser->frame(), window->bounds());
  const auto page = browser->imageViews()[1];
  ASSERT_TRUE(runUntil([&] { return loaded(*page); }));
  ASSERT_TRUE(ui::input::tap(page));
  settle();
  EXPECT_EQ(browser->bottomBar()->alpha(), 1);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_browser_over_window")));

  // The window turns: the browser takes its new size, stays on its picture and drops the zoom.
  page->scaleImage(2);
  EXPECT_EQ(page->totalScale(), 2);
  ASSERT_TRUE(page->zoomingScrollView());
  const ui::Rect portrait = window->frame();
  // Swapping width and height turns the window.
  window->setFrame(ui::Rect(0, 0, portrait.height(), portrait.width()));
  settle();
  EXPECT_EQ(browser->frame(), window->bounds());
  EXPECT_FALSE(page->isScaled());
  EXPECT_FALSE(page->zoomingScrollView());
  // Still on picture 1, so the offset is one new page width plus the gap.
  EXPECT_DOUBLE_EQ(browser->scrollView()->contentOffset().x, portrait.height() + VRPhotoBrowser::kPageGap);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("photo_browser_over_window_turned")));
  window->setFrame(portrait);
  settle();
  EXPECT_EQ(browser->frame(), window->bounds());
  EXPECT_DOUBLE_EQ(browser->scrollView()->contentOffset().x, portrait.width() + VRPhotoBrowser::kPageGap);

  // A tap block can take it off the window; from then on the window's size is not its concern.
  browser->needsToHideExternView = true;
  browser->photoClickedOperation = [&] { browser->removeFromSuperview(); };
  ASSERT_TRUE(ui::input::tap(page));
  settle();
  EXPECT_FALSE(browser->superview());
  EXPECT_EQ(browser->bottomBar()->alpha(), 0);
  page->scaleImage(2);
  window->setFrame(ui::Rect(0, 0, portrait.height(), portrait.width()));
  settle();
  EXPECT_TRUE(page->isScaled());
  EXPECT_EQ(browser->frame(), portrait);
  window->setFrame(portrait);

  // Without a key window there is nothing to show it over (a plain window, even hidden, would be
  // made key and visible again for it).
  window->setHidden(true);
  window.reset();
  auto unshown = VRPhotoBrowser::make(ui::Rect());
  unshown->show();
  EXPECT_FALSE(unshown->superview());
}

}  // namespace

namespace {

// The app's navigation controller owns the status bar's style: the browser turns it light
// over its dark bar and gives the page below its own style back.
TEST_F(PhotoBrowserTest, InTheAppsNavigationControllerTheStatusBarIsLightWhileTheBrowserShows) {
  // The app's own navigation controller becomes the root, since it is what sets the status bar
  // style.
  auto own = std::make_shared<TVQBaseNavigationController>(list);
  window->setRootViewController(own);
  settle();
  auto app = ui::Application::shared();
  ASSERT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
  auto browser = VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post("1001"), 0, list);
  ASSERT_TRUE(browser);
  settle();
  ASSERT_EQ(own->topViewController(), browser);
  EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
  // Popping the browser returns both the app's style and the controller's own style to Default.
  own->popViewController(false);
  settle();
  EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_EQ(own->statusBarStyle(), ui::StatusBarStyle::Default);
}

}  // namespace
