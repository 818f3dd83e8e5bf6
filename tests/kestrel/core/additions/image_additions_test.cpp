/*
 * Exercises the image helpers on synthetic bitmaps built by the fixture: seeded noise for JPEG
 * size steps, and four-colour quadrants whose colours make any flip, turn or blur visible at a
 * known pixel. Expected results are mostly produced in the same run by the platform itself, such
 * as jpegData output or uprightBitmap, rather than stored, so the tests check that the helpers
 * agree with the platform. near() allows small per-channel drift from resampling and compression.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "kestrel/core/additions/uiimage_additions.h"
#include "platform/ui/views/view.h"
#include "tests/support/fixture.h"

namespace {

namespace A = UIImageAdditions;
namespace T = UIImageTVQUtilities;

class ImageAdditionsTest : public test::KestrelTest {
 protected:
  // Random pixels: JPEG cannot squeeze them much, so sizes fall slowly with the quality.
  static ui::ImagePtr noise(int w, int h) {
    ui::Bitmap bitmap(w, h);
    // The fixed seed makes the noise, and so every JPEG size below, the same on each run.
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        bitmap.setRGBA(x, y, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                              static_cast<std::uint8_t>(random()), 255});
    return ui::Image::withBitmap(std::move(bitmap));
  }
  // Four distinct colours in the quadrants of a w × h picture.
  static ui::Bitmap quadrants(int w, int h) {
    ui::Bitmap bitmap(w, h);
    const ui::RGBA colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bitmap.setRGBA(x, y, colours[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
    return bitmap;
  }
  // Every channel, alpha included, may differ by up to the tolerance, 3 unless given.
  static bool near(const ui::RGBA& a, const ui::RGBA& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
  }
};

TEST_F(ImageAdditionsTest, CompressionStopsAtTheFirstQualityThatFits) {
  auto image = noise(160, 160);
  std::vector<std::string> steps;
  // steps[k] is the JPEG at quality (10 − k)/10, from 1.0 at index 0 down to 0.1 at index 9.
  for (int tenths = 10; tenths >= 1; --tenths) steps.push_back(image->jpegData(tenths / 10.0));
  // Without a real drop in size between the ends, the limit checks below would prove nothing.
  ASSERT_GT(steps.front().size(), steps.back().size());

  // A limit between two steps: the first step at or under it.
  for (size_t k : {size_t{0}, size_t{3}, size_t{6}}) {
    // The limit equals step k's size in megabytes of 1024 × 1024 bytes, so a size equal to the
    // limit must count as fitting. k stops at 6 so that k + 1 stays within the ten steps.
    double megas = static_cast<double>(steps[k].size()) / (1024 * 1024);
    std::string data = A::compressImageWithMaxFileSizeInMegas(image, megas);
    EXPECT_EQ(data, steps[k]) << "step " << k;
    EXPECT_LE(data.size(), steps[k].size());
    // One byte less and the next step is taken.
    double tighter = (static_cast<double>(steps[k].size()) - 1) / (1024 * 1024);
    // One byte under step k rules it out, so the helper must try qualities from high to low and
    // take the next one down.
    EXPECT_EQ(A::compressImageWithMaxFileSizeInMegas(image, tighter), steps[k + 1]) << "step " << k;
  }
  // Nothing fits: the quality-0.1 data, even above the limit.
  EXPECT_EQ(A::compressImageWithMaxFileSizeInMegas(image, 0), steps.back());
  EXPECT_EQ(A::compressImageWithMaxFileSizeInMegas(image, -1), steps.back());
  // A null image gives empty data rather than a failure.
  EXPECT_TRUE(A::compressImageWithMaxFileSizeInMegas(nullptr, 1).empty());
}

TEST_F(ImageAdditionsTest, OrientationFixAndResizeTurnEveryOrientationUpright) {
  auto up = ui::Image::withBitmap(quadrants(8, 4));
  // An image already upright is returned as the same object, not a copy.
  EXPECT_EQ(A::fixOrientation(up), up);  // already up: the same object

  for (int o = 0; o <= 7; ++o) {
    auto orientation = static_cast<ui::ImageOrientation>(o);
    auto image = ui::Image::withBitmap(quadrants(8, 4), 1, orientation);
    // The platform's own upright conversion is the reference, so each of the eight codes 0 to 7 is
    // checked against it instead of a hand-written table.
    ui::Bitmap expected = image->uprightBitmap();

    auto fixed = A::fixOrientation(image);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(fixed->bitmap().width(), expected.width()) << o;

    // Resized to its own upright size, the picture must equal the upright pixels.
    auto resized = A::resizedImage(image, image->size(), A::InterpolationQuality::Default);
    ASSERT_TRUE(resized) << o;
    ASSERT_EQ(resized->bitmap().width(), expected.width()) << o;
    ASSERT_EQ(resized->bitmap().height(), expected.height()) << o;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        EXPECT_TRUE(near(resized->bitmap().rgba(x, y), expected.rgba(x, y))) << "orientation " << o << " at " << x << ","
                                                                              << y;
  }
  // A portrait camera photo: width and height exchanged.
  auto portrait = ui::Image::withBitmap(quadrants(8, 4), 1, ui::ImageOrientation::Right);
  // The stored 8 × 4 picture with orientation Right comes out 4 wide and 8 high.
  EXPECT_EQ(A::fixOrientation(portrait)->bitmap().width(), 4);
  EXPECT_EQ(A::fixOrientation(portrait)->bitmap().height(), 8);
}

TEST_F(ImageAdditionsTest, ResizeByContentMode) {
  auto image = ui::Image::withBitmap(quadrants(40, 20));
  auto fit = A::resizedImageWithContentMode(image, ui::ContentMode::ScaleAspectFit, {10, 10},
                                            A::InterpolationQuality::High);
  auto fill = A::resizedImageWithContentMode(image, ui::ContentMode::ScaleAspectFill, {10, 10},
                                             A::InterpolationQuality::High);
  // From 40 × 20 into 10 × 10, fit scales by the smaller ratio 0.25 to give 10 × 5; fill scales by
  // the larger ratio 0.5 to give 20 × 10, overflowing the box rather than cropping.
  EXPECT_EQ(fit->size(), (ui::Size{10, 5}));
  EXPECT_EQ(fill->size(), (ui::Size{20, 10}));
  // Content mode Center yields no image.
  EXPECT_FALSE(A::resizedImageWithContentMode(image, ui::ContentMode::Center, {10, 10},
                                              A::InterpolationQuality::High));
  EXPECT_TRUE(fill->bitmap().isOpaque());
}

TEST_F(ImageAdditionsTest, GaussianBlur) {
  auto image = ui::Image::withBitmap(quadrants(40, 40));
  // Level 0: a single weight of 255, so only the JPEG round trip shows.
  auto roundTrip = ui::Image::withData(image->jpegData(1.0));
  auto same = A::gaussBlur(image, 0);
  // Every third pixel in each direction is sampled, within 1 per channel.
  for (int y = 0; y < 40; y += 3)
    for (int x = 0; x < 40; x += 3) ASSERT_TRUE(near(same->bitmap().rgba(x, y), roundTrip->bitmap().rgba(x, y), 1));

  // Level 1: a 4-pixel box (radius 2) mixes the quadrants at their border only.
  auto blurred = A::gaussBlur(image, 1);
  // Pixel 5,5 lies far from any quadrant border, so the small box leaves it nearly unchanged.
  EXPECT_TRUE(near(blurred->bitmap().rgba(5, 5), roundTrip->bitmap().rgba(5, 5), 2));
  // Column 20 is the first green column of the top half; a radius of 2 reaches red columns 18 and
  // 19, so both channels rise.
  ui::RGBA border = blurred->bitmap().rgba(20, 5);  // between red and green
  EXPECT_GT(border.r, 40);
  EXPECT_GT(border.g, 40);
  EXPECT_TRUE(blurred->bitmap().isOpaque());
  // Levels above 1 count as 1.
  EXPECT_EQ(A::gaussBlur(image, 5)->bitmap().rgba(20, 5), border);
}

TEST_F(ImageAdditionsTest, BoxBlurSizes) {
  auto image = ui::Image::withBitmap(quadrants(60, 60));
  auto pixels = [&](double amount) {
    auto blurred = T::blurredImage(image, amount);
    // 3600 words cover all 60 × 60 pixels, so whole pictures are compared.
    return std::vector<std::uint32_t>(blurred->bitmap().data(), blurred->bitmap().data() + 3600);
  };
  // The amount times 40, truncated, gives the box size, and an even size is raised by one: 0.5
  // gives 20, then 21, while 0.49 gives 19.6, then 19, already odd.
  auto size21 = pixels(0.5);          // 20, made odd
  EXPECT_EQ(pixels(2), size21);       // out of range: 0.5
  EXPECT_EQ(pixels(0.51), size21);    // 20.4 → 20 → 21
  EXPECT_NE(pixels(0.49), size21);    // 19
  auto blurred = T::blurredImage(image, 0.5);
  EXPECT_TRUE(blurred->bitmap().isOpaque());
  // The centre is where all four quadrants meet, and a 21-pixel box reaches into each of them.
  ui::RGBA middle = blurred->bitmap().rgba(30, 30);  // all four colours mixed
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.g, 60);
  EXPECT_GT(middle.b, 20);
}

TEST_F(ImageAdditionsTest, ColourFramedGradientAndRoundedPictures) {
  // A one-point picture two pixels wide implies a screen scale of 2 here, while the utilities
  // variant makes a single pixel.
  EXPECT_EQ(A::imageWithColor(ui::Color::red())->bitmap().width(), 2);  // one point at the screen's scale
  EXPECT_EQ(T::imageWithColor(ui::Color::red())->bitmap().width(), 1);
  EXPECT_EQ(A::imageWithColor(ui::Color::red(), {3, 2})->size(), (ui::Size{3, 2}));

  auto framed = T::imageWithOriginalImage(A::imageWithColor(ui::Color::blue(), {4, 4}), {{0, 0}, {4, 4}},
                                          ui::Color::white(), {{50, 50}, {10, 10}});
  EXPECT_EQ(framed->size(), (ui::Size{10, 10}));
  // The framed picture is 10 points, 20 pixels at scale 2, so pixel 10,10 is its centre, blue,
  // while pixel 1,1 near the corner stays white.
  EXPECT_EQ(framed->pixel(10, 10), (ui::RGBA{0, 0, 255, 255}));  // the centre, in pixels
  EXPECT_EQ(framed->pixel(1, 1), (ui::RGBA{255, 255, 255, 255}));

  auto gradient = T::imageWithGradientColors({ui::Color::black(), ui::Color::white()}, {{0, 0}, {2, 50}});
  // At scale 2 the 50-point-high rect is 100 pixels, so rows 0 and 99 are the two ends of a
  // top-to-bottom gradient, near black and near white.
  EXPECT_LT(gradient->pixel(1, 0).r, 10);
  EXPECT_GT(gradient->pixel(1, 99).r, 245);

  auto square = ui::Image::withBitmap(quadrants(40, 40));
  auto rounded = A::createRoundedRectImage(square, {}, 0);  // a radius of 0 means 8
  // The two corner pixels are cleared, pixel 4,4 already lies inside the curve, and the middle of
  // the top edge is untouched.
  EXPECT_EQ(rounded->pixel(0, 0).a, 0);
  EXPECT_EQ(rounded->pixel(1, 1).a, 0);
  EXPECT_EQ(rounded->pixel(4, 4).a, 255);
  EXPECT_EQ(rounded->pixel(20, 0).a, 255);

  auto view = ui::View::make({{0, 0}, {5, 4}});
  view->setBackgroundColor(ui::Color::green());
  // A 5 × 4 view at scale 2 gives 10 × 8 pixels, and the last pixel, 9,7, carries the background
  // green.
  EXPECT_EQ(A::imageWithView(*view)->bitmap().width(), 10);
  EXPECT_EQ(A::screenshotFromView(*view)->bitmap().height(), 8);
  EXPECT_EQ(A::screenshotFromView(*view)->pixel(9, 7), (ui::RGBA{0, 255, 0, 255}));
}

}  // namespace
