/*
 * Builds the pieces the lottery overlays share. It makes centred system-font labels and filled
 * buttons with white titles and corners rounded to 5, attaches a view to the key window, and
 * formats the draws-left line with its number picked out in orange.
 */
#include "kestrel/games/lottery/lottery_alert_parts.h"

#include "platform/ui/views/layer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace lottery_alerts {

std::shared_ptr<ui::Label> lotteryLabel(double fontSize, const ui::Color& colour) {
  auto label = ui::Label::make();
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(colour);
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<ui::Button> filledButton(const std::string& title, const ui::Color& colour) {
  auto button = ui::Button::make();
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button->setBackgroundColor(colour);
  button->layer()->setCornerRadius(5);
  button->setClipsToBounds(true);
  return button;
}

// Does nothing when the application has no key window, so the view stays off screen.
void addToKeyWindow(const ui::ViewPtr& view) {
  if (auto window = ui::Application::shared()->keyWindow()) window->addSubview(view);
}

}  // namespace lottery_alerts

ui::AttributedString lotteryAwardCountText(long count, const ui::Font& font, const ui::Color& colour) {
  std::string number = std::to_string(count);
  ui::AttributedString text("您今天还有 " + number + " 次抽奖机会");
  text.setFont(font);
  text.setColor(colour);
  // The orange span starts at 6 and covers as many units as the number has digits: a count of 12
  // gives Range{6, 2}.
  text.setColor(ui::Color::orange(), ui::Range{6, number.size()});
  return text;
}
