/*
 * Exercises the skin layer. It covers picture lookup in the current skin's bundle with fall-back
 * to the normal skin, views bound to a picture name that reload when the skin changes, animated
 * frame sequences, hex colour parsing, and remote pictures loaded into image views and buttons.
 * Each bundle's pictures are told apart by one pixel of a known colour. Every expected miss in the
 * missing-resources list is forgotten once it has been checked, so later checks see only new
 * misses. The remote-picture cases put data straight into the downloader's cache and run the loop
 * until the callback fires.
 */
#include <gtest/gtest.h>

#include "kestrel/core/models/model_value.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/skin/current_skin.h"
#include "platform/base/missing_resources.h"
#include "platform/base/notification_center.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

namespace V = UIViewAdditions;

// The colour each bundle's pictures are filled with (their top-left pixel).
constexpr ui::RGBA kNormal{51, 194, 190, 255};
constexpr ui::RGBA kSpring{227, 0, 37, 255};
constexpr ui::RGBA kValentine{240, 75, 122, 255};

// A null image gives a default-constructed colour instead of dereferencing null.
ui::RGBA bundleColour(const ui::ImagePtr& image) { return image ? image->pixel(0, 0) : ui::RGBA{}; }
// The selected community tab picture sits on a clear ground, filled with the skin's colour
// inside its front bubble.
ui::RGBA tabColour(const ui::ImagePtr& image) { return image ? image->pixel(16, 12) : ui::RGBA{}; }

class SkinViewsTest : public test::KestrelTest {
 protected:
  // Sets the skin name and then posts the change notification; the tests use this pair whenever
  // bound views must update.
  static void changeSkin(const std::string& skin) {
    setCurrentSkinName(skin);
    base::NotificationCenter::defaultCenter().post(kChangeSkinNotificationKey);
  }
};

TEST_F(SkinViewsTest, LookupFallsBackToTheNormalSkin) {
  setCurrentSkinName("spring_skin");
  // avatar_placeholder exists in the spring bundle, so it is served from there and not from the
  // normal one.
  EXPECT_EQ(bundleColour(V::skinImageWithImageName("avatar_placeholder")), kSpring);
  // Only the normal skin holds the photo placeholder.
  EXPECT_EQ(bundleColour(V::skinImageWithImageName("photo_placeholder")), kNormal);
  // A name that no bundle holds, and an empty name, both give no image.
  EXPECT_FALSE(V::skinImageWithImageName("no_such_picture"));
  EXPECT_FALSE(V::skinImageWithImageName(""));
  // Only the normal skin's miss is one (the current skin may leave any picture to it).
  EXPECT_EQ(base::missing_resources::names(), std::vector<std::string>{"normal_skin.bundle/no_such_picture"});
  // Forgetting the recorded miss keeps the list empty for the later checks in this file.
  base::missing_resources::forget("normal_skin.bundle/no_such_picture");
  // A skin without a bundle (an older version's name) serves everything from the normal skin.
  setCurrentSkinName("winter_skin");
  EXPECT_EQ(tabColour(V::skinImageWithImageName("tabbar_square_selected")), kNormal);
  // Every skin has its tab picture, which the launch checks.
  for (const char* skin : {"normal_skin", "doutuan_skin", "shuangtingsan_skin", "spring_skin", "valentine_skin"}) {
    setCurrentSkinName(skin);
    EXPECT_TRUE(V::skinImageWithImageName("tabbar_square_nor")) << skin;
  }
}

TEST_F(SkinViewsTest, BoundViewsFollowSkinChanges) {
  auto window = ui::Window::make();
  auto imageView = ui::ImageView::make();
  auto button = ui::Button::make();
  auto plain = ui::View::make();
  window->addSubview(imageView);
  window->addSubview(button);
  window->addSubview(plain);

  // Binding records the picture name on the view and sets its image from the current skin, which
  // is still the normal one here.
  V::changeSkinIfNeededWithImageName(imageView, "avatar_placeholder");
  V::changeSkinIfNeededWithImageName(imageView, "404");  // keeps its first picture
  // For a button, binding sets the background image; both the normal and the selected states are
  // checked after the skin change.
  V::changeSkinIfNeededWithImageName(button, "button_sign");
  V::changeSkinIfNeededWithImageName(plain, "avatar_placeholder");
  EXPECT_EQ(bundleColour(imageView->image()), kNormal);
  EXPECT_EQ(V::skinImageName(*imageView), "avatar_placeholder");
  EXPECT_EQ(imageView->image()->size(), V::skinImageWithImageName("avatar_placeholder")->size());

  // After the change, the image view and both button states hold spring pictures.
  changeSkin("spring_skin");
  EXPECT_EQ(bundleColour(imageView->image()), kSpring);
  EXPECT_EQ(bundleColour(button->backgroundImage(ui::ControlState::Normal)), kSpring);
  EXPECT_EQ(bundleColour(button->backgroundImage(ui::ControlState::Selected)), kSpring);

  // A caller that switches pictures sets the name first (the pull-down header's arrow).
  V::setSkinImageName(*imageView, std::string("icon_pull_release"));
  V::setSkinImageName(*imageView, std::nullopt);  // ignored
  // Because the name was set to icon_pull_release first, this call switches the picture. The
  // earlier call with "404" left the first picture in place.
  V::changeSkinIfNeededWithImageName(imageView, "icon_pull_release");
  EXPECT_EQ(imageView->image(), V::skinImageWithImageName("icon_pull_release"));

  // A picture no bundle holds leaves the view without one.
  auto missing = ui::ImageView::make();
  V::changeSkinIfNeededWithImageName(missing, "no_such_picture");
  EXPECT_FALSE(missing->image());
  // The miss recorded for the normal bundle is forgotten so that later tests start without it.
  base::missing_resources::forget("normal_skin.bundle/no_such_picture");
}

TEST_F(SkinViewsTest, ViewsThatAreGoneDoNotPileUpWithoutASkinChange) {
  auto kept = ui::ImageView::make();
  V::changeSkinIfNeededWithImageName(kept, "avatar_placeholder");
  // 2000 views are bound and released one after another with no skin change in between. At most
  // 128 bindings may remain, so dead bindings must be dropped without waiting for a change to
  // prune them.
  for (int i = 0; i < 2000; ++i) {
    auto passing = ui::ImageView::make();
    V::changeSkinIfNeededWithImageName(passing, "avatar_placeholder");
  }
  EXPECT_LE(V::skinBindingCount(), 128u);
  changeSkin("spring_skin");
  // The view that stays alive is still bound after all the churn and follows the change.
  EXPECT_EQ(bundleColour(kept->image()), kSpring);
}

TEST_F(SkinViewsTest, MovedOrReAddedViewsKeepFollowingAndKeepTheirOwnObservers) {
  auto window = ui::Window::make();
  auto first = ui::View::make();
  auto second = ui::View::make();
  window->addSubview(first);
  window->addSubview(second);
  auto imageView = ui::ImageView::make();
  first->addSubview(imageView);
  V::changeSkinIfNeededWithImageName(imageView, "small_avatar_placeholder");

  // The view's own registration must survive it leaving its superview.
  int ownNotifications = 0;
  // The observer is registered under the view's own pointer. The skin binding's handling of moves
  // must not remove it.
  base::NotificationCenter::defaultCenter().addObserver(imageView.get(), "SomethingElse", nullptr,
                                                        [&](const base::Notification&) { ++ownNotifications; });

  imageView->removeFromSuperview();
  changeSkin("valentine_skin");  // while out of any window
  second->addSubview(imageView);
  EXPECT_EQ(bundleColour(imageView->image()), kValentine);  // up to date when it comes back

  changeSkin("spring_skin");
  EXPECT_EQ(bundleColour(imageView->image()), kSpring);
  // Moving the view between two superviews in the same window must not drop or duplicate its
  // binding.
  first->addSubview(imageView);  // moved
  changeSkin("normal_skin");
  EXPECT_EQ(bundleColour(imageView->image()), kNormal);

  base::NotificationCenter::defaultCenter().post("SomethingElse");
  // A count of exactly one shows that the view's own observer survived the removal and both moves.
  EXPECT_EQ(ownNotifications, 1);
  EXPECT_TRUE(V::isBoundToSkin(*imageView));

  // Views that are gone are simply dropped.
  {
    // This view is released at the end of the block while still bound. The next change must skip
    // it and still update the live view.
    auto gone = ui::ImageView::make();
    V::changeSkinIfNeededWithImageName(gone, "avatar_placeholder");
  }
  changeSkin("spring_skin");
  EXPECT_EQ(bundleColour(imageView->image()), kSpring);
}

TEST_F(SkinViewsTest, AnimatedSkinFrames) {
  setCurrentSkinName("spring_skin");
  auto loading = ui::ImageView::make();
  // Frames 1 through 30 fall in the range and are kept in order.
  V::changeSkinIfNeededWithGifImageName(loading, "icon_loading", 0, 31);  // 0 and 31 do not exist
  ASSERT_EQ(loading->animationImages().size(), 30u);
  EXPECT_EQ(loading->animationImages().front(), ui::Image::named("spring_skin.bundle/icon_loading-1"));
  EXPECT_EQ(loading->animationImages().back(), ui::Image::named("spring_skin.bundle/icon_loading-30"));
  // The requested bounds are stored as given, 0 and 31, not the bounds of the frames actually
  // found.
  EXPECT_EQ(V::GIFImagesFromIndex(*loading), 0);
  EXPECT_EQ(V::GIFImagesToIndex(*loading), 31);

  changeSkin("valentine_skin");
  ASSERT_EQ(loading->animationImages().size(), 30u);
  // The frames reload from the new skin; index 4 is frame 5 of the valentine set.
  EXPECT_EQ(bundleColour(loading->animationImages()[4]), kValentine);

  // No fall-back for frames: a skin without them shows none, and misses them. Frames the range
  // reaches past (0 and 31) are no miss.
  EXPECT_TRUE(base::missing_resources::names().empty());
  changeSkin("winter_skin");
  EXPECT_TRUE(loading->animationImages().empty());
  EXPECT_EQ(base::missing_resources::names(), std::vector<std::string>{"winter_skin.bundle/icon_loading-0"});
  base::missing_resources::forget("winter_skin.bundle/icon_loading-0");

  // With a name set, fileNameWithScale builds the path in the current skin's bundle. It adds @2x
  // at scale 2 and no suffix at scale 1.
  V::setSkinImageName(*loading, std::string("icon_loading"));
  EXPECT_EQ(V::fileNameWithScale(*loading, 2), "winter_skin.bundle/icon_loading@2x");
  EXPECT_EQ(V::fileNameWithScale(*loading, 1), "winter_skin.bundle/icon_loading");
}

TEST_F(SkinViewsTest, HexColours) {
  struct Case {
    std::optional<std::string> text;
    ui::Color colour;
  };
  // Leading spaces and a 0x prefix are accepted, and trailing non-hex characters are ignored;
  // "29b6b2" reads as 0x29=41, 0xb6=182, 0xb2=178. A leading '#', text without digits, empty text
  // and no text all give black. "FFFFFFFFFF", longer than six digits, gives white.
  for (const auto& c : std::vector<Case>{{"29b6b2", ui::Color::rgb255(41, 182, 178)},
                                         {"0x29B6B2", ui::Color::rgb255(41, 182, 178)},
                                         {"  33c2be", ui::Color::rgb255(51, 194, 190)},
                                         {"29b6b2zz", ui::Color::rgb255(41, 182, 178)},
                                         {"#29b6b2", ui::Color::black()},
                                         {"zz", ui::Color::black()},
                                         {"", ui::Color::black()},
                                         {std::nullopt, ui::Color::black()},
                                         {"FFFFFFFFFF", ui::Color::white()}}) {
    EXPECT_EQ(UIColorTVQUtilities::colorFromHexRGB(c.text), c.colour) << c.text.value_or("(none)");
  }
}

TEST_F(SkinViewsTest, RemotePictureWithASkinnedPlaceholder) {
  setCurrentSkinName("spring_skin");
  // A 60 by 60 view. Its placeholder child starts hidden and fills the view's bounds.
  auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 60, 60});
  auto child = UIImageViewAdditions::placeholderImageView(view);
  EXPECT_TRUE(child->isHidden());
  EXPECT_EQ(child->frame(), view->bounds());
  // Binding the child to a skin picture makes the placeholder follow the skin.
  V::changeSkinIfNeededWithImageName(child, "avatar_placeholder");
  auto given = ui::Image::withColor(ui::Color::black(), {4, 4});

  // "<null>" loads nothing: the skinned placeholder stays.
  int calls = 0;
  std::optional<base::Error> failure;
  // The callback runs exactly once, with no image, an empty url and an error. The child is then
  // shown with the spring placeholder, and the view itself stays without an image.
  UIImageViewAdditions::setImageWithURLString(view, ModelValue("<null>"), given, true,
                                              [&](const ui::ImagePtr& image, const std::optional<base::Error>& error,
                                                  const std::string& url) {
                                                ++calls;
                                                EXPECT_FALSE(image);
                                                EXPECT_EQ(url, "");
                                                failure = error;
                                              });
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(failure);
  EXPECT_FALSE(child->isHidden());
  EXPECT_EQ(bundleColour(child->image()), kSpring);
  EXPECT_FALSE(view->image());

  // A picture the downloader has: it replaces the placeholder child.
  const std::string url = "http://127.0.0.1:1/avatar.png";
  auto picture = ui::Image::withColor(ui::Color::blue(), {8, 8}, 1);
  auto downloaded = std::make_shared<net::DownloadedImage>();
  downloaded->url = url;
  downloaded->data = std::make_shared<const std::string>(picture->pngData());
  downloaded->image = picture;
  // The picture is put into the downloader's cache under this address, so the load below finds it
  // there.
  WebImages::downloader()->cache()->storeImage(downloaded, false);
  ui::ImagePtr received;
  UIImageViewAdditions::setImageWithURLString(
      view, ModelValue(url), given, true,
      [&](const ui::ImagePtr& image, const std::optional<base::Error>&, const std::string&) { received = image; });
  runUntilIdle();
  EXPECT_EQ(received, picture);
  EXPECT_EQ(view->image(), picture);
  // Once the real picture is set, the placeholder child is hidden again.
  EXPECT_TRUE(child->isHidden());

  // Without the flag the given placeholder is the view's own image until a picture comes.
  UIImageViewAdditions::setImageWithURLString(view, ModelValue("http://127.0.0.1:1/missing.png"), given);
  EXPECT_EQ(view->image(), given);
}

// A remote picture decodes no larger than its view shows it on the screen (the screen's size
// while the view has none), keeping its size in points; a button asks the same for itself.
TEST_F(SkinViewsTest, ARemotePictureDecodesForTheSizeItsViewShowsItAt) {
  // An 800 by 400 picture. Storing it and then clearing the memory cache makes each load below
  // decode the data again.
  ui::Bitmap wide(800, 400);
  wide.fill({0, 0, 255, 255});
  const std::string png = ui::encodePNG(wide).value.value_or("");
  auto store = [&](const std::string& url) {
    auto stored = std::make_shared<net::DownloadedImage>();
    stored->url = url;
    stored->data = std::make_shared<const std::string>(png);
    WebImages::downloader()->cache()->storeImage(stored, true);
    WebImages::downloader()->cache()->clearMemory();
  };
  const struct {
    const char* name;
    ui::Rect frame;
    int width;
  } cases[] = {{"cell", {0, 0, 50, 20}, 100}, {"square cell", {0, 0, 30, 30}, 120}, {"not laid out", {}, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = std::string("http://127.0.0.1:1/") + c.name + ".png";
    store(url);
    auto view = std::make_shared<ui::ImageView>(c.frame);
    ui::ImagePtr received;
    UIImageViewAdditions::setImageWithURLString(
        view, ModelValue(url), nullptr, false,
        [&](const ui::ImagePtr& image, const std::optional<base::Error>&, const std::string&) { received = image; });
    ASSERT_TRUE(runUntil([&] { return received != nullptr; }));
    EXPECT_EQ(received->bitmap().width(), c.width);
    EXPECT_NEAR(received->size().width, 800, 1e-6);
    EXPECT_NEAR(received->size().height, 400, 1e-6);
    // The decoded picture is also the one set on the view, not just the one passed to the
    // callback.
    EXPECT_EQ(view->image(), received);
  }
  const std::string url = "http://127.0.0.1:1/button.png";
  store(url);
  auto button = ui::Button::make();
  button->setFrame({0, 0, 40, 10});
  ui::ImagePtr background;
  UIButtonAdditions::setImageWithURLString(
      button, url, nullptr, ui::ControlState::Normal,
      [&](const ui::ImagePtr& image, const std::optional<base::Error>&, const std::string&) { background = image; });
  ASSERT_TRUE(runUntil([&] { return background != nullptr; }));
  // By the same rule, a 40 by 10 button gives max(40/800, 10/400) = 1/20, so 40, doubled to 80.
  EXPECT_EQ(background->bitmap().width(), 80);
}

}  // namespace
