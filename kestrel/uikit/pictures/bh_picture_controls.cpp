/*
 * Builds the picking screens' shared bar controls and works out the pager counter's text and the
 * neighbouring page index; each call makes fresh objects and keeps no state.
 */
#include "kestrel/uikit/pictures/bh_picture_controls.h"

#include "platform/media/photos/asset_page.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"

namespace BHPictureControls {

std::shared_ptr<ui::Button> finishButton(double barWidth) {
  // The x of barWidth - 73 leaves 7 points on the right: for a 375-wide bar the button spans 302
  // to 368.
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(barWidth - 73, 4, 66, 35));
  button->setBackgroundColor(ui::Color::rgb255(51, 194, 190));
  button->layer()->setCornerRadius(4);
  button->titleLabel()->setFont(ui::Font::system(14));
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(1, 0.6), ui::ControlState::Disabled);
  return button;
}

std::shared_ptr<ui::Label> pageLabel() {
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 50, 25));
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::boldSystem(18));
  return label;
}

std::string pageText(long number, std::size_t count) {
  return media::formattedCount(number) + "/" + std::to_string(count);
}

long neighbourPage(long index, std::size_t count, long step) {
  const long next = index + step;
  // Index 1 of 3 with step 1 gives 2, but index 2 gives -1. An unknown index of -1 also gives -1.
  return index >= 0 && next >= 0 && next < static_cast<long>(count) ? next : -1;
}

}  // namespace BHPictureControls
