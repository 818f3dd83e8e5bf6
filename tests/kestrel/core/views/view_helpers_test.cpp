/*
 * Tests the view category helpers: frame edge setters, the alert dot, enlarged button touch areas,
 * responder and ancestor lookups, keyboard dismissal by tap, text-based sizing of labels and
 * buttons, image-above-title layout, and bar items made of plain buttons. The fixture swaps in a
 * fixed-advance font backend so that every text size checked below is exact. Controller supplies a
 * view that knows its owning controller, which the controller lookups depend on.
 */
#include <gtest/gtest.h>

#include "kestrel/core/views/bar_button_items.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

namespace V = UIViewAdditions;

// Builds its 375×667 view on first request and links the view back to itself by weak pointer, so
// lookups from subviews can find the controller without keeping it alive.
class Controller : public ui::ViewControllerBase {
 public:
  ui::ViewPtr view() override {
    if (!view_) {
      view_ = ui::View::make({0, 0, 375, 667});
      view_->setOwningController(weak_from_this());
    }
    return view_;
  }

 private:
  ui::ViewPtr view_;
};

class ViewHelpersTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    test::KestrelTest::SetUp();
    // With fixed advances a Latin character at size 10 measures 5 points and a Chinese one 10, as
    // the sizes in the text tests show ("abc" is 15, "中文" is 20).
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
  }
};

TEST_F(ViewHelpersTest, FrameSettersChangeOnePartEach) {
  auto view = ui::View::make({10, 20, 30, 40});
  // Right is x + width (10 + 30) and bottom is y + height (20 + 40).
  EXPECT_EQ(V::right(*view), 40);
  EXPECT_EQ(V::bottom(*view), 60);
  V::setRight(*view, 100);  // moved, size kept
  EXPECT_EQ(view->frame(), (ui::Rect{70, 20, 30, 40}));
  V::setBottom(*view, 100);
  EXPECT_EQ(view->frame(), (ui::Rect{70, 60, 30, 40}));
  UIViewUtilities::setViewWidth(*view, 50);  // the same function under another category
  EXPECT_EQ(view->frame(), (ui::Rect{70, 60, 50, 40}));
  // Centring at 0 with a width of 50 puts x at −25.
  V::setCenterX(*view, 0);
  EXPECT_EQ(view->frame(), (ui::Rect{-25, 60, 50, 40}));
  // Changing the size keeps the origin.
  UIViewSizes::setSize(*view, {4, 6});
  EXPECT_EQ(UIViewTVQUtilities::origin(*view), (ui::Point{-25, 60}));
}

TEST_F(ViewHelpersTest, OneAlertDotMovedByItsInsets) {
  auto view = ui::View::make({0, 0, 100, 44});
  V::showAlertDotWithEdgeInsets(*view, {2, 3, 4, 5});
  // The second call finds the existing dot by its tag and reuses it, so the view still has one
  // subview.
  V::showAlertDotWithEdgeInsets(*view, {2, 3, 4, 5});
  ASSERT_EQ(view->subviews().size(), 1u);
  auto dot = view->subviews().front();
  EXPECT_EQ(dot->tag(), V::kAlertDotTag);
  EXPECT_EQ(dot->frame(), (ui::Rect{90, 16, 8, 8}));
  // The corner radius is half the 8-point side, which makes the dot round.
  EXPECT_EQ(dot->layer()->cornerRadius(), 4);
  V::hideAlertDot(*view);
  EXPECT_TRUE(view->subviews().empty());
}

TEST_F(ViewHelpersTest, EnlargedTouchArea) {
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  auto button = ui::Button::make(ui::ButtonType::Custom, {100, 100, 20, 20});
  window->addSubview(button);
  // Without an enlargement the touch rect is just the bounds.
  EXPECT_EQ(UIButtonEnlargeArea::enlargedRect(*button), button->bounds());
  UIButtonEnlargeArea::setEnlargeEdge(*button, 10);
  EXPECT_EQ(UIButtonEnlargeArea::enlargedRect(*button), (ui::Rect{-10, -10, 40, 40}));
  // The enlarged rect reaches 10 points past each edge, so (−8, −8) is inside it and (−12, 0) is
  // outside.
  EXPECT_EQ(button->hitTest({-8, -8}, nullptr), button);
  EXPECT_EQ(button->hitTest({-12, 0}, nullptr), nullptr);
  // A tap just outside the button's frame reaches it through the window.
  int taps = 0;
  button->addTarget([&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);
  // (95, 95) in the window is (−5, −5) in the button: outside its frame but inside the enlarged
  // rect.
  ui::input::tapAt({95, 95});
  EXPECT_EQ(taps, 1);
}

TEST_F(ViewHelpersTest, ResponderChainAndAncestors) {
  auto window = ui::Window::make();
  auto controller = std::make_shared<Controller>();
  window->addSubview(controller->view());
  auto box = ui::View::make({0, 0, 100, 100});
  controller->view()->addSubview(box);
  auto field = std::make_shared<ui::TextField>(ui::Rect{0, 0, 80, 30});
  box->addSubview(field);

  EXPECT_EQ(V::viewController(*field), controller);
  EXPECT_EQ(V::viewController(*controller->view()), nullptr);  // the search starts at the superview
  EXPECT_EQ(V::superviewOfType<ui::Window>(*field), window);
  // The field itself is not considered, so asking for its own type finds no ancestor.
  EXPECT_EQ(V::superviewOfType<ui::TextField>(*field), nullptr);

  // Nothing is editing yet, so there is no first responder.
  EXPECT_EQ(V::findFirstResponder(window), nullptr);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(V::findFirstResponder(window), field);
}

TEST_F(ViewHelpersTest, ATapAnywhereDismissesTheKeyboard) {
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  auto controller = std::make_shared<Controller>();
  window->addSubview(controller->view());
  auto field = std::make_shared<ui::TextField>(ui::Rect{10, 10, 100, 30});
  controller->view()->addSubview(field);
  UIViewControllerDismissKeyboard::setupForDismissKeyboard(controller);

  ASSERT_TRUE(field->becomeFirstResponder());
  // The dismiss recognizer is added only once editing begins, and it is removed again after the
  // tap ends editing.
  EXPECT_EQ(controller->view()->gestureRecognizers().size(), 1u);
  ui::input::tapAt({200, 300});
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(controller->view()->gestureRecognizers().empty());

  // Once the controller is gone its registrations end at the next keyboard change.
  size_t before = base::NotificationCenter::defaultCenter().observerCount();
  controller->view()->removeFromSuperview();
  controller.reset();
  auto other = std::make_shared<ui::TextField>(ui::Rect{10, 10, 100, 30});
  window->addSubview(other);
  ASSERT_TRUE(other->becomeFirstResponder());
  // Exactly two observers are dropped once there is no controller left for them.
  EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(), before - 2);
}

TEST_F(ViewHelpersTest, LabelsAndButtonsSizedToTheirText) {
  auto label = std::make_shared<ui::Label>(ui::Rect{5, 6, 0, 0});
  label->setFont(ui::Font::system(10));
  label->setText("ab cd");
  UILabelAdditions::resizablesWithDefaultMaxWidth(*label, 12);
  // Wrapping at 12 points breaks "ab cd" (25 wide on one line) into lines no wider than 10; the
  // origin stays at (5, 6).
  EXPECT_EQ(label->frame(), (ui::Rect{5, 6, 10, 25}));
  EXPECT_EQ(UILabelAdditions::textSizeWithMaxWidth(*label, 100), (ui::Size{25, 13}));

  auto button = ui::Button::make();
  button->setTitle(std::string("中文"), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(10));
  // "中文" is 20 points wide at size 10, and the height is set to the 30 passed in.
  UIButtonAdditions::resizablesWithDefaultMaxHeight(*button, 30);
  EXPECT_EQ(button->frame().size, (ui::Size{20, 30}));

  // The height of the text at that width and size, plus 16.
  EXPECT_EQ(UILabelCellHelper::heightString("ab cd", 12, 10), 25 + 16);
  EXPECT_EQ(UILabelCellHelper::widthString("abc", 10), 15);
  // Fifty characters measure 250 points, but the result here is held to 100.
  EXPECT_EQ(UILabelCellHelper::widthString(std::string(50, 'a'), 10), 100);
}

TEST_F(ViewHelpersTest, ImageAboveTitleLayout) {
  auto button = ui::Button::make(ui::ButtonType::Custom, {0, 0, 100, 100});
  button->setImage(ui::Image::withColor(ui::Color::red(), {20, 20}), ui::ControlState::Normal);
  button->setTitle(std::string("abcd"), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(10));
  button->layoutIfNeeded();
  UIButtonAdditions::setupTitleBottomWithSpacing(*button, 6);
  button->layoutIfNeeded();
  ui::Rect image = button->imageRect(), title = button->titleRect();
  // The title starts 6 points below the image's bottom and their centres line up, each within half
  // a point to allow for rounding.
  EXPECT_NEAR(image.y() + image.height() + 6, title.y(), 0.5);
  EXPECT_NEAR(image.x() + image.width() / 2, title.x() + title.width() / 2, 0.5);
}

TEST_F(ViewHelpersTest, BarButtonItemsOfPlainButtons) {
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  int taps = 0;
  auto title = UIBarButtonItemTVQUtilities::titleButtonItem("完成", [&] { ++taps; });
  auto button = std::dynamic_pointer_cast<ui::Button>(title->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame().size, (ui::Size{32, 20}));  // two wide characters at 16 points
  // The normal title colour is the fixed red (242, 50, 29).
  EXPECT_EQ(button->titleColor(ui::ControlState::Normal), ui::Color::rgb255(242, 50, 29));
  window->addSubview(button);
  ui::input::tap(button);
  EXPECT_EQ(taps, 1);

  auto image =
      UIBarButtonItemTVQUtilities::imageButtonItem("normal_skin.bundle/icon_like_tool_bar_normal", [&] { taps += 10; });
  auto imageButton = std::dynamic_pointer_cast<ui::Button>(image->customView());
  ASSERT_TRUE(imageButton);
  EXPECT_EQ(imageButton->frame().size, (ui::Size{22, 22}));  // the picture's size in points
  EXPECT_TRUE(imageButton->isExclusiveTouch());
  window->addSubview(imageButton);
  ui::input::tap(imageButton);
  // The image item's action adds 10, so a total of 11 means each handler ran exactly once.
  EXPECT_EQ(taps, 11);
}

}  // namespace
