// The bars' global look and the per-screen navigation bar colour with its saved hairline.
#include <gtest/gtest.h>

#include "kestrel/core/skin/configuration.h"
#include "kestrel/app/bar_style_helper.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/window/application.h"
#include "tests/support/fixture.h"

namespace {

class BarStyleTest : public test::KestrelTest {};

TEST_F(BarStyleTest, TheGlobalStylesTintTheTabsAndWhitenTheBars) {
  BarStyleHelper::setupTabBarStyle();
  BarStyleHelper::setupNavigationBarStyle();
  EXPECT_EQ(ui::TabBar::appearance().tintColor, Configuration::mainTintColor());
  EXPECT_EQ(ui::TabBar::appearance().selectedImageTintColor, Configuration::mainTintColor());
  const auto& bar = ui::NavigationBar::appearance();
  EXPECT_EQ(bar.barTintColor, ui::Color::white());
  EXPECT_EQ(bar.titleTextAttributes.color, ui::Color::black());
  // The optional must hold an image pointer, and that pointer must be non-null, before the pixel
  // read below dereferences it.
  ASSERT_TRUE(bar.shadowImage && *bar.shadowImage);
  // A zero alpha at the first pixel means the global hairline under the bars is transparent.
  EXPECT_EQ((*bar.shadowImage)->bitmap().rgba(0, 0).a, 0);
}

TEST_F(BarStyleTest, AClearBarHidesTheHairlineAndTheNextColourPutsItBack) {
  auto screen = std::make_shared<ui::ViewController>();
  auto navigation = std::make_shared<TVQBaseNavigationController>(screen);
  navigation->loadViewIfNeeded();
  auto& bar = *navigation->navigationBar();
  // A distinct grey image, so the checks below can tell by identity whether this hairline was
  // saved and restored.
  auto hairline = ui::Image::withColor(ui::Color::gray());
  bar.setShadowImage(hairline);

  UIViewControllerTransparentNavBar::setNavBarColor(*screen, ui::Color::clear());
  // A clear colour takes the hairline off the bar.
  EXPECT_NE(bar.shadowImage(), hairline);
  // No colour restores the hairline saved when the clear colour hid it.
  UIViewControllerTransparentNavBar::setNavBarColor(*screen, std::nullopt);
  EXPECT_EQ(bar.shadowImage(), hairline);
  // After that reset, the bar still carries a background image for the default metrics, checked
  // through its first pixel's red and green.
  auto background = bar.backgroundImage(ui::BarMetrics::Default);
  ASSERT_TRUE(background);
  auto pixel = background->bitmap().rgba(0, 0);
  EXPECT_EQ(pixel.r, 220);
  EXPECT_EQ(pixel.g, 220);

  // Asked to hide the hairline, an opaque colour saves it first.
  UIViewControllerTransparentNavBar::setNavBarColor(*screen, ui::Color::white(), true);
  EXPECT_NE(bar.shadowImage(), hairline);
  // The same opaque colour without the hide flag puts the saved hairline back.
  UIViewControllerTransparentNavBar::setNavBarColor(*screen, ui::Color::white());
  EXPECT_EQ(bar.shadowImage(), hairline);
}

TEST_F(BarStyleTest, TheNavigationControllerRotatesAsItsTopScreenAllows) {
  class Fixed : public ui::ViewController {
   public:
    bool shouldAutorotate() const override { return false; }
  };
  // The controller's answer follows its top screen, so with only the non-rotating `Fixed` screen
  // it refuses rotation.
  auto navigation = std::make_shared<TVQBaseNavigationController>(std::make_shared<Fixed>());
  EXPECT_FALSE(navigation->shouldAutorotate());
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  // Once a plain screen is pushed on top, rotation follows that screen and is allowed.
  EXPECT_TRUE(navigation->shouldAutorotate());
  EXPECT_EQ(navigation->supportedInterfaceOrientations(), ui::OrientationMask::AllButUpsideDown);
}

}  // namespace
