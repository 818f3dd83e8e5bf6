// The profile page's see-through bar, which fills in as the table scrolls and is put back when
// the page goes, and the own profile's background picture against kestrel-services: uploaded
// picked from the saved photos by touch, uploaded and saved, or put back with a notice when the
// upload fails; the spinner always goes.
#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/capture/capture.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "tests/kestrel/uikit/image_picker_support.h"
#include "tests/support/screen_checks.h"

namespace profile_bar_and_background_e2e {
namespace {

using nlohmann::json;
using Profile = TVQGameChannelUserProfileViewController;

class ProfileBarAndBackgroundTest : public test::CommunityScreensTest {
 protected:
  // The profile pushed over a first page, as the community opens it.
  void push(const std::string& uid) {
    navigation = std::make_shared<TVQBaseNavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    runUntilIdle();
    page = Profile::initWithUidString(uid);
    navigation->pushViewController(page, false);
  }
  void open(const std::string& uid) {
    push(uid);
    waitForRequests();
    ASSERT_TRUE(page->userInfoModel());
  }
  std::string savedBackground(int uid = 1001) {
    auto rows = services->context().store().query("SELECT background_url FROM community_profiles WHERE uid = ?",
                                                   json::array({uid}));
    return rows.empty() || !rows[0]["background_url"].is_string() ? "" : rows[0]["background_url"].get<std::string>();
  }
  // Taps "从相册选择" on the sources sheet shown: the picker it opened (null when none); the
  // sheet's choices other than cancel go to `titles` when given.
  std::shared_ptr<media::CameraPicker> chooseAlbum(std::vector<std::string>* titles = nullptr) {
    auto panels = ui::AlertPanel::visiblePanels();
    if (panels.empty()) return nullptr;
    auto sheet = panels.back();
    long album = -1;
    for (long i = 0; i < sheet->numberOfButtons(); ++i) {
      if (i == sheet->cancelButtonIndex()) continue;
      const std::string title = sheet->buttonTitleAtIndex(i).value_or("");
      if (titles) titles->push_back(title);
      if (title == "从相册选择") album = i;
    }
    if (album < 0 || !ui::input::tap(sheet->buttons()[static_cast<size_t>(album)])) return nullptr;
    settle();
    return std::dynamic_pointer_cast<media::CameraPicker>(page->presentedViewController());
  }
  // Taps the background, chooses the album (the saved photos) and picks the one photo it holds,
  // 320 × 200 of that colour, keeping the square the picker frames.
  void pickBackground(const ui::RGBA& colour) {
    ui::Bitmap bitmap(320, 200);
    bitmap.fill(colour);
    ASSERT_TRUE(kit_samples::addLibraryPicture("Camera/background.png", *ui::encodePNG(bitmap).value, 1700000000));
    page->header()->didClickBackgroundImage();
    auto picker = chooseAlbum();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), media::ImagePickerSourceType::SavedPhotosAlbum);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(test::pickFromAlbum(*picker, 0, [this](const std::function<bool()>& done) { return pump(done); }));
    settle();
    EXPECT_FALSE(page->presentedViewController());
  }
  // Whether the header's background is a picked photo of that colour (its framed square).
  bool showsPhoto(const ui::RGBA& colour) {
    auto shown = page->header()->topImageView()->image();
    return shown && shown->size().width == shown->size().height && test::sameColour(shown->pixel(5, 5), colour);
  }

  std::shared_ptr<TVQBaseNavigationController> navigation;
  std::shared_ptr<Profile> page;
};

TEST_F(ProfileBarAndBackgroundTest, TheBarFillsInWithTheScrollAndItsLookComesBackWhenThePageGoes) {
  logIn("player2");
  open("1001");
  auto bar = navigation->navigationBar();
  EXPECT_EQ(navigation->statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_TRUE(bar->isTranslucent());
  EXPECT_EQ(bar->barStyle(), ui::BarStyle::Black);
  for (auto [offset, alpha] : {std::pair{-20.0, 0.0}, {25.0, 0.5}, {80.0, 1.0}, {0.0, 0.0}}) {
    page->tableView()->setContentOffset(ui::Point(0, offset));
    EXPECT_DOUBLE_EQ(bar->backgroundAlpha(), alpha) << offset;
  }
  settle(0.5);
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("profile_see_through_bar")));
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
  // A page opened from the profile (its fans), then the profile left: both times the status
  // bar text goes dark again over the light bar, and comes back light over the profile.
  auto expectLookPutBack = [&](const char* when) {
    EXPECT_DOUBLE_EQ(bar->backgroundAlpha(), 1) << when;
    EXPECT_FALSE(bar->isTranslucent()) << when;
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::Default) << when;
    EXPECT_EQ(navigation->preferredStatusBarStyle(), ui::StatusBarStyle::Default) << when;
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::Default) << when;
  };
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle(0.3);
  expectLookPutBack("a page pushed over the profile");
  navigation->popViewController(false);
  settle(0.3);
  EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent);
  navigation->popViewController(false);
  settle(0.3);
  expectLookPutBack("the profile popped");
}

// A profile still loading spins its refresh header below the status bar and the see-through bar
// it is drawn under (not over the clock), then gives the room back once it has come.
TEST_F(ProfileBarAndBackgroundTest, AProfileStillLoadingSpinsBelowTheBarsItIsDrawnUnder) {
  logIn("player2");
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 10, "600"});
  push("1001");
  settle(1);
  auto header = page->refreshHeader();
  ASSERT_TRUE(header);
  ASSERT_EQ(header->state(), ui::RefreshViewState::Refreshing);
  auto bar = navigation->navigationBar();
  const double barsBottom = bar->convertRectTo(bar->bounds(), nullptr).maxY();
  EXPECT_EQ(barsBottom, 64);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{header->rotateIndicatorView(), header->animationView()}) {
    ASSERT_TRUE(part && !part->isHidden());
    EXPECT_GE(part->convertRectTo(part->bounds(), nullptr).minY(), barsBottom);
  }
  services->context().faults().releaseDelays();
  services->context().faults().clear();
  ASSERT_TRUE(pump([&] { return page->userInfoModel() != nullptr; }));
  settle(1);
  EXPECT_EQ(header->state(), ui::RefreshViewState::Normal);
  EXPECT_EQ(page->tableView()->contentInset().top, 0);
  EXPECT_EQ(page->tableView()->contentOffset().y, 0);
}

// Scrolled up, a section header stays at its section's top instead of sticking under the
// see-through bar, and the post titles stand inside the card as the section titles do.
TEST_F(ProfileBarAndBackgroundTest, SectionHeadersScrollWithTheirSectionAndTitlesSitInsideTheCard) {
  logIn("player2");
  open("1001");
  auto table = page->tableView();
  const long last = table->numberOfSections() - 1;
  ASSERT_GT(table->numberOfRowsInSection(last), 0);
  // The first section's top under the bar, its end still below it.
  table->setContentOffset(ui::Point(0, table->rectForSection(0).maxY() - 60), false);
  table->layoutIfNeeded();
  for (long section = 0; section <= last; ++section) {
    auto header = table->headerViewForSection(section);
    if (!header) continue;
    EXPECT_EQ(header->frame().y(), table->rectForSection(section).y()) << section;
  }
  table->scrollToRowAtIndexPath(ui::IndexPath(last, 0), ui::TableViewScrollPosition::Middle, false);
  table->layoutIfNeeded();
  auto row = table->cellForRowAtIndexPath(ui::IndexPath(last, 0));
  auto header = std::dynamic_pointer_cast<TVQGameChannelUserProfileSectionHeaderView>(table->headerViewForSection(last));
  ASSERT_TRUE(row && header);
  const double titleX = row->textLabel()->convertPointTo(ui::Point(), nullptr).x;
  EXPECT_EQ(titleX, header->leftLabel()->convertPointTo(ui::Point(), nullptr).x);
  EXPECT_EQ(titleX - row->convertPointTo(ui::Point(), nullptr).x, TVQGameChannelUserProfileSectionHeaderView::kTextInset);
}

TEST_F(ProfileBarAndBackgroundTest, TheOwnBackgroundIsUploadedOrPutBackAndTheSpinnerAlwaysGoes) {
  logIn("player1");
  open("1001");
  // The background the page shows once its download has come.
  ASSERT_TRUE(pump([&] { return !WebImages::downloader()->loadingURL(page->header()->topImageView().get()); }));
  const auto before = page->header()->topImageView()->image();
  const std::string saved = savedBackground();
  const ui::RGBA blue{26, 128, 204, 255};

  // The image host fails: the old picture comes back with a notice.
  services->injectFault("imagehost", services::Fault{services::Fault::Kind::Status, 1, "500"});
  pickBackground(blue);
  ASSERT_TRUE(pump([&] { return windowHUDText() == Profile::kBackgroundFailedMessage; }));
  EXPECT_FALSE(page->backgroundIndicator());
  EXPECT_EQ(page->header()->topImageView()->image(), before);
  EXPECT_EQ(savedBackground(), saved);
  settle(3.5);

  pickBackground(blue);
  EXPECT_TRUE(showsPhoto(blue)) << "shown at once";
  ASSERT_TRUE(page->backgroundIndicator());
  ASSERT_TRUE(pump([&] { return windowHUDText() == Profile::kBackgroundUploadedMessage; }));
  EXPECT_FALSE(page->backgroundIndicator());
  EXPECT_TRUE(showsPhoto(blue));
  EXPECT_NE(savedBackground(), saved);
  EXPECT_FALSE(savedBackground().empty());

  // Another player logs in while the picture uploads: it still becomes player1's background,
  // and player2 is told nothing of it.
  settle(3.5);
  const std::string first = savedBackground(), other = savedBackground(1002);
  services->injectFault("imagehost", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  pickBackground(ui::RGBA{204, 128, 26, 255});
  logIn("player2");
  ASSERT_TRUE(pump([&] { return savedBackground() != first && !page->backgroundIndicator(); }));
  settle();
  EXPECT_EQ(windowHUDText(), "");
  EXPECT_EQ(savedBackground(1002), other);
}

// While a picked background uploads, a tap on the header opens no second sheet: one picture at a
// time, so that a failure of the first never puts back an older picture over the second.
TEST_F(ProfileBarAndBackgroundTest, TheHeaderOpensNoSecondPickerWhileAPictureUploads) {
  logIn("player1");
  open("1001");
  auto tapHeader = [&] {
    ui::input::tapAt(ui::input::screenPoint(*page->header()->topImageView(), ui::Point(20, 80)));
    settle(0.5);
  };
  services->injectFault("imagehost", services::Fault{services::Fault::Kind::Delay, 1, "1"});
  pickBackground(ui::RGBA{26, 128, 204, 255});
  ASSERT_TRUE(page->backgroundIndicator());
  tapHeader();
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());
  ASSERT_TRUE(pump([&] { return windowHUDText() == Profile::kBackgroundUploadedMessage; }));
  // Once it has ended, the header offers the sources again.
  tapHeader();
  EXPECT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
}

// With a camera the sheet offers "拍照" beside "从相册选择", which then opens the whole photo
// library rather than the saved photos.
TEST_F(ProfileBarAndBackgroundTest, WithACameraTheAlbumChoiceOpensThePhotoLibrary) {
  media::Camera::install(media::FrameSource::image(ui::Image::withColor(ui::Color{1, 1, 1, 1})));
  logIn("player1");
  open("1001");
  ui::input::tapAt(ui::input::screenPoint(*page->header()->topImageView(), ui::Point(20, 80)));
  settle(0.5);
  std::vector<std::string> titles;
  auto picker = chooseAlbum(&titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"拍照", "从相册选择"}));
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), media::ImagePickerSourceType::PhotoLibrary);
  media::Camera::install(nullptr);
}

TEST_F(ProfileBarAndBackgroundTest, AnotherUsersBackgroundCannotBeChanged) {
  logIn("player2");
  open("1001");
  page->header()->didClickBackgroundImage();
  settle(0.2);
  EXPECT_TRUE(ui::AlertPanel::visiblePanels().empty());
}

// A profile that cannot be read shows its network-failure view under the see-through bar: the
// bar's white back arrow stays where a player sees it (drawn over the dark under the bar, not
// over the failure view's white), and once the community answers a tap brings the profile.
TEST_F(ProfileBarAndBackgroundTest, OverItsFailureViewTheBarsBackArrowIsSeen) {
  logIn("player2");
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 100, "500"});
  navigation = std::make_shared<TVQBaseNavigationController>(std::make_shared<ui::ViewController>());
  window->setRootViewController(navigation);
  runUntilIdle();
  page = Profile::initWithUidString("1001");
  navigation->pushViewController(page, false);
  std::shared_ptr<TVQRefreshView> failed;
  ASSERT_TRUE(runUntil([&] {
    failed = UIViewControllerAdditions::netFailedView(*page);
    return failed && !failed->isHidden();
  }));
  settle(1);
  window->layoutIfNeeded();
  auto screen = ui::Renderer::renderScreen(1);
  ASSERT_TRUE(screen);
  EXPECT_EQ(test::unreadableBarParts(*screen, *navigation->navigationBar(), 1), std::vector<std::string>{});

  services->context().faults().clear();
  ASSERT_TRUE(ui::input::tap(failed));
  ASSERT_TRUE(runUntil([&] { return page->userInfoModel() != nullptr; }));
  EXPECT_TRUE(failed->isHidden());
}

// While its first load is out (and while a pull-down reloads it), the light status bar and the
// bar's white back arrow lie over the profile's dark top, never over white.
TEST_F(ProfileBarAndBackgroundTest, WhileItLoadsTheStatusBarAndBackArrowReadOverTheProfile) {
  logIn("player2");
  navigation = std::make_shared<TVQBaseNavigationController>(std::make_shared<ui::ViewController>());
  window->setRootViewController(navigation);
  runUntilIdle();
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  page = Profile::initWithUidString("1001");
  navigation->pushViewController(page, false);
  settle(1);
  ASSERT_FALSE(page->userInfoModel());
  auto readable = [&](const char* when) {
    window->layoutIfNeeded();
    auto screen = ui::Renderer::renderScreen(1);
    ASSERT_TRUE(screen);
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::LightContent) << when;
    EXPECT_TRUE(test::statusBarReadable(*screen, 1)) << when;
    EXPECT_EQ(test::unreadableBarParts(*screen, *navigation->navigationBar(), 1), std::vector<std::string>{}) << when;
  };
  readable("loading");
  // Nor does it say counts it has not read: the titles stand alone.
  for (const char* unread : {"0", "参与的频道 0", "发表的帖子 0", "+关注", "已关注"}) {
    EXPECT_FALSE(test::shownLabel(window, unread)) << unread;
  }
  for (const char* title : {"关注", "粉丝", "参与的频道", "发表的帖子"}) EXPECT_TRUE(test::shownLabel(window, title)) << title;
  ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("profile_loading")));
  services->releaseDelays();
  waitForRequests();
  ASSERT_TRUE(page->userInfoModel());
  readable("loaded");
  EXPECT_TRUE(test::shownLabel(window, std::to_string(page->userInfoModel()->fans_num.longLongValue()))) << "the fans read";
  EXPECT_TRUE(test::shownLabel(window, page->userInfoModel()->is_follow.longLongValue() > 0 ? "已关注" : "+关注"));
}

}  // namespace
}  // namespace profile_bar_and_background_e2e
