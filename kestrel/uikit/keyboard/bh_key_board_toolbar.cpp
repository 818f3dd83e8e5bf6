/*
 * Builds and drives the toolbar that sits above the system keyboard or the input panel. A
 * process-wide top offset, held in one atomic, is read by both this bar and the input panel when
 * they place themselves. setMenuItems turns items into tagged buttons; a tap toggles the tapped
 * button and reports it to the delegate with its index. Once registerKeyboardNotification(true)
 * has been called, keyboard will-show and will-hide notifications move the bar with the keyboard's
 * own duration and curve.
 */
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"

#include <atomic>

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"

namespace {

std::atomic<double>& sharedTopOffset() {
  // One value for the whole process; the reset hook is registered on the first call and sets it
  // back to 0.
  static std::atomic<double> offset{0};
  static const int hook = base::registerResetHook([] { offset = 0; });
  (void)hook;
  return offset;
}

double screenHeight() { return ui::Screen::main().bounds().height(); }

}  // namespace

// ---- BHToolbarButton ----------------------------------------------------------------------

BHToolbarButton::BHToolbarButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
  // The badge is made up front and hidden, so it appears only after a setBadgeText with text other
  // than "0".
  badgeView()->setHidden(true);
}

const std::shared_ptr<ui::Label>& BHToolbarButton::badgeView() {
  if (!badgeView_) {
    // x = width - 2 and y = -5 put the 11-point badge over the button's top right corner, partly
    // outside its bounds; a radius of 5.5 on 11 points makes it a circle.
    badgeView_ = std::make_shared<ui::Label>(ui::Rect(bounds().width() - 2, -5, 11, 11));
    badgeView_->setBackgroundColor(ui::Color::rgb255(222, 83, 83));
    badgeView_->setFont(ui::Font::system(7));
    badgeView_->setTextAlignment(ui::TextAlignment::Center);
    badgeView_->setTextColor(ui::Color::white());
    badgeView_->layer()->setCornerRadius(5.5);
    badgeView_->setClipsToBounds(true);
    addSubview(badgeView_);
  }
  return badgeView_;
}

void BHToolbarButton::setBadgeText(const std::string& text) {
  badgeText_ = text;
  badgeView()->setText(text);
  badgeView()->setHidden(text == "0");
}

// ---- BHKeyBoardToolbar --------------------------------------------------------------------

std::shared_ptr<BHKeyBoardToolbar> BHKeyBoardToolbar::keyBoardToolBarWithMenuItems(
    std::vector<BHToolBarItem> items, const std::shared_ptr<ui::ViewController>& container) {
  // Starting at -0.5 with one extra point of width pushes the 0.5-point left and right borders
  // just past the screen edges, so only the top and bottom lines show.
  auto bar = std::make_shared<BHKeyBoardToolbar>(
      ui::Rect(-0.5, 0, ui::Screen::main().bounds().width() + 1, kHeight), container);
  // setup and setMenuItems both use sharedAs, so they run only after make_shared.
  bar->setup();
  bar->setMenuItems(std::move(items));
  return bar;
}

BHKeyBoardToolbar::BHKeyBoardToolbar(const ui::Rect& frame, const std::shared_ptr<ui::ViewController>& container)
    : ui::View(frame) {
  setBackgroundColor(ui::Color::white());
  layer()->setBorderWidth(0.5);
  layer()->setBorderColor(ui::Color::lightGray());
  if (container) {
    unsigned edges = container->edgesForExtendedLayout();
    // With no container the shared offset keeps whatever value it had.
    setTopOffset(edges == ui::RectEdge::None || edges == ui::RectEdge::All ? 64 : 0);
  }
}

BHKeyBoardToolbar::~BHKeyBoardToolbar() { base::NotificationCenter::defaultCenter().removeObserver(this); }

double BHKeyBoardToolbar::topOffset() { return sharedTopOffset(); }

void BHKeyBoardToolbar::setTopOffset(double offset) { sharedTopOffset() = offset; }

void BHKeyBoardToolbar::setup() {
  std::weak_ptr<BHKeyBoardToolbar> weak = sharedAs<BHKeyBoardToolbar>();
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto bar = weak.lock())
      if (auto delegate = bar->delegate()) delegate->toolbarDidTouch();
  }));
}

void BHKeyBoardToolbar::setMenuItems(std::vector<BHToolBarItem> items) {
  menuItems_ = std::move(items);
  // Old buttons are removed and the selection is cleared, so a repeated call never leaves stale
  // buttons or a selected button that is no longer shown.
  for (auto& old : buttons()) old->removeFromSuperview();
  selectedButton_.reset();
  auto self = sharedAs<BHKeyBoardToolbar>();
  for (size_t i = 0; i < menuItems_.size(); ++i) {
    const auto& item = menuItems_[i];
    // Buttons sit 54 points apart from x = 23: item 0 at 23, item 2 at 131, each 27 points square
    // at y 8 in the 44-point bar.
    auto button = std::make_shared<BHToolbarButton>(ui::Rect(23 + 54 * static_cast<double>(i), 8, 27, 27));
    button->normalImage = item.normalImage;
    button->hightLightImage = item.hightLightImage;
    button->setBackgroundImage(ui::Image::named(item.normalImage), ui::ControlState::Normal);
    button->setBackgroundImage(ui::Image::named(item.hightLightImage), ui::ControlState::Selected);
    // The tag is the item index; toolbarItemSelect hands it to the delegate.
    button->setTag(static_cast<long>(i));
    button->addTarget(self, &BHKeyBoardToolbar::toolbarItemSelect, ui::ControlEvent::TouchUpInside);
    addSubview(button);
  }
}

std::vector<std::shared_ptr<BHToolbarButton>> BHKeyBoardToolbar::buttons() const {
  std::vector<std::shared_ptr<BHToolbarButton>> found;
  for (const auto& view : subviews())
    if (auto button = std::dynamic_pointer_cast<BHToolbarButton>(view)) found.push_back(button);
  return found;
}

void BHKeyBoardToolbar::toolbarItemSelect(BHToolbarButton& button) {
  auto tapped = button.sharedAs<BHToolbarButton>();
  // Only a different, earlier button is deselected. A second tap on the same button toggles it
  // off, yet selectedButton_ still points to it.
  if (selectedButton_ && selectedButton_ != tapped) selectedButton_->setSelected(false);
  selectedButton_ = tapped;
  button.setSelected(!button.isSelected());
  if (auto delegate = delegate_.lock()) delegate->toolbarItem(button, button.tag());
}

void BHKeyBoardToolbar::setBadgeText(const std::string& text, long index) {
  // The buttons are the bar's subviews in item order; an index past them changes nothing.
  auto all = buttons();
  if (index < 0 || index >= static_cast<long>(all.size())) return;
  all[static_cast<size_t>(index)]->setBadgeText(text);
}

void BHKeyBoardToolbar::registerKeyboardNotification(bool observe) {
  auto& center = base::NotificationCenter::defaultCenter();
  if (!observe) {
    center.removeObserver(this);
    return;
  }
  // Observing twice would move the bar twice per notification.
  center.removeObserver(this);
  auto self = sharedAs<BHKeyBoardToolbar>();
  center.addObserver(self, &BHKeyBoardToolbar::keyboardWillShow, ui::kKeyboardWillShowNotification);
  center.addObserver(self, &BHKeyBoardToolbar::keyboardWillHidden, ui::kKeyboardWillHideNotification);
}

void BHKeyBoardToolbar::keyboardWillShow(const base::Notification& notification) {
  // The system keyboard now covers the input panel, so no toolbar item stays selected.
  if (selectedButton_) selectedButton_->setSelected(false);
  ui::Rect keyboard = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  double duration = notification.value<double>(ui::kKeyboardAnimationDurationUserInfoKey);
  int curve = notification.value<int>(ui::kKeyboardAnimationCurveUserInfoKey);
  std::weak_ptr<BHKeyBoardToolbar> weak = sharedAs<BHKeyBoardToolbar>();
  // Worked example: screen 667, bar 44, keyboard 216, top offset 64 gives y = 343, so the bar's
  // bottom edge at 387 sits 64 points above the keyboard's top at 451.
  double y = screenHeight() - bounds().height() - keyboard.height() - topOffset();
  // The keyboard's curve value is moved 16 bits left into the curve field of the animation
  // options, so the bar moves exactly like the keyboard.
  ui::View::animate(duration, 0, static_cast<ui::AnimationOptions>(curve) << 16, [weak, y] {
    if (auto bar = weak.lock()) {
      ui::Rect frame = bar->frame();
      frame.origin.y = y;
      bar->setFrame(frame);
    }
  });
}

void BHKeyBoardToolbar::keyboardWillHidden(const base::Notification& notification) {
  double duration = notification.value<double>(ui::kKeyboardAnimationDurationUserInfoKey);
  int curve = notification.value<int>(ui::kKeyboardAnimationCurveUserInfoKey);
  std::weak_ptr<BHKeyBoardToolbar> weak = sharedAs<BHKeyBoardToolbar>();
  // With screen height 667 and bar height 44, a top offset of 0 gives center y 645, so the bar
  // rests at the bottom; an offset of 64 gives 709, which puts it below the screen.
  ui::Point center(bounds().width() / 2, screenHeight() - bounds().height() / 2 + topOffset());
  ui::View::animate(duration, 0, static_cast<ui::AnimationOptions>(curve) << 16, [weak, center] {
    if (auto bar = weak.lock()) bar->setCenter(center);
  });
}

// ---- BHToolbarCell ------------------------------------------------------------------------

BHToolbarCell::BHToolbarCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  imageView_ = ui::ImageView::make(bounds());
  imageView_->setBackgroundColor(ui::Color::white());
  addSubview(imageView_);
}

const std::shared_ptr<ui::Button>& BHToolbarCell::imageButton() {
  if (!imageButton_) {
    // Made on first use and not added to the cell here.
    imageButton_ = ui::Button::make(ui::ButtonType::Custom, bounds());
    imageButton_->setBackgroundColor(ui::Color::white());
  }
  return imageButton_;
}

void BHToolbarCell::setCellWithItem(const BHToolBarItem& item) {
  imageName = item.normalImage;
  imageView_->setImage(ui::Image::named(item.normalImage));
  imageView_->setHighlightedImage(ui::Image::named("btn_close"));
}

void BHToolbarCell::setSelected(bool) { imageView_->setHighlighted(!imageView_->isHighlighted()); }
