/*
 * Builds bar button items whose custom view is a plain button: one sized to a named picture, one
 * sized to a title, or an empty one. Each action is attached as a touch-up-inside target.
 */
#include "kestrel/core/views/bar_button_items.h"

#include "kestrel/core/additions/nsstring_tvq_utilities.h"
#include "kestrel/core/skin/theme_colors.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"

namespace {

// A null action adds no target, so the button still shows but does nothing when tapped. The action
// is moved into the target and lives as long as the button does.
void onTouchUpInside(ui::Button& button, std::function<void()> action) {
  if (!action) return;
  button.addTarget([action = std::move(action)](ui::Control&, const ui::Event*) { action(); },
                   ui::ControlEvent::TouchUpInside);
}

}  // namespace

namespace UIBarButtonItemTVQUtilities {

std::shared_ptr<ui::BarButtonItem> imageButtonItem(const std::string& imageName, std::function<void()> action) {
  auto image = ui::Image::named(imageName);
  // A missing picture gives a zero-size button, which takes up no room in the bar.
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(ui::Point(), image ? image->size() : ui::Size()));
  button->setBackgroundImage(image, ui::ControlState::Normal);
  onTouchUpInside(*button, std::move(action));
  button->setExclusiveTouch(true);
  return ui::BarButtonItem::withCustomView(button);
}

// An item made from a default button, with no picture, title or action.
std::shared_ptr<ui::BarButtonItem> emptyButtonItem() { return ui::BarButtonItem::withCustomView(ui::Button::make()); }

std::shared_ptr<ui::BarButtonItem> titleButtonItem(const std::string& title, std::function<void()> action) {
  ui::Font font = ui::Font::system(16);
  // The frame comes from measuring the title in the same 16-point font set on the label below. If
  // the two fonts differed, the title would clip or pad.
  auto button = ui::Button::make(ui::ButtonType::Custom,
                                 ui::Rect(ui::Point(), NSStringTVQUtilities::sizeWithFontAdapted(title, font)));
  button->setTitle(title, ui::ControlState::Normal);
  UIButtonTVQUtilities::setButtonTitleColor(*button);
  button->titleLabel()->setFont(font);
  onTouchUpInside(*button, std::move(action));
  return ui::BarButtonItem::withCustomView(button);
}

}  // namespace UIBarButtonItemTVQUtilities
