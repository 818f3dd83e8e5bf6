#pragma once
// What the shake lotteries' overlays share: the dimmed backdrop and the teal of their buttons,
// their centred labels and filled buttons, taps that reach an overlay through a weak reference,
// the key window they are laid over, and the text of the draws left today. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"

namespace lottery_alerts {

inline const ui::Color kBackdrop(0, 0, 0, 0.6);
inline const ui::Color kTeal = ui::Color::rgb255(51, 194, 190);

// Adds a touch-up-inside action that reaches the view through a weak reference.
template <class V>
void onTap(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<V>& view, void (V::*action)()) {
  std::weak_ptr<V> weak = view;
  button->addTarget(
      [weak, action](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) ((*self).*action)();
      },
      ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::Label> lotteryLabel(double fontSize, const ui::Color& colour);
std::shared_ptr<ui::Button> filledButton(const std::string& title, const ui::Color& colour);
void addToKeyWindow(const ui::ViewPtr& view);

}  // namespace lottery_alerts

// "您今天还有 %@ 次抽奖机会" in the font and colour, with the number in orange.
ui::AttributedString lotteryAwardCountText(long count, const ui::Font& font, const ui::Color& colour);
