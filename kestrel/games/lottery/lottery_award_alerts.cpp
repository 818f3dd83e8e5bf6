/*
 * Builds two award cards on VRBasicAlertView and the dimmed backdrop view. Each card is created by
 * make(), which constructs it under a shared_ptr and only then calls build(), because build()
 * needs shared_from_this() for its tap handlers. The no-award card centres a white, rounded,
 * 158-point-tall panel at 90% of the width, holding a close button, the title, the count text and
 * a button. The offline card stacks a picture, a title and two buttons. Button handlers hold weak
 * pointers and call whichever block the owner has set, if any.
 */
#include "kestrel/games/lottery/lottery_award_alerts.h"

#include <string>

#include "kestrel/games/lottery/lottery_alert_parts.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

// ---- DailyActivityNoAwardAlertView ------------------------------------------------------------

std::shared_ptr<DailyActivityNoAwardAlertView> DailyActivityNoAwardAlertView::make() {
  auto view = std::make_shared<DailyActivityNoAwardAlertView>();
  view->build();
  return view;
}

// Returns the card already shown; the caller keeps the pointer only to change the count or set
// bottomButtonClickedOperationBlock later.
std::shared_ptr<DailyActivityNoAwardAlertView> DailyActivityNoAwardAlertView::alertViewWithAwardCount(
    int count, std::function<void()> dismiss) {
  auto view = make();
  view->setTitle(kTitle);
  view->setAwardCount(count);
  view->onDissMissBlock = std::move(dismiss);
  view->show();
  return view;
}

void DailyActivityNoAwardAlertView::build() {
  // shared_from_this() needs an owning shared_ptr, so build() may only run after make_shared;
  // called from the constructor it would throw bad_weak_ptr.
  auto self = std::static_pointer_cast<DailyActivityNoAwardAlertView>(shared_from_this());
  setBackgroundColor(ui::Color::rgb255(138, 141, 143, 0.7));
  containerView = ui::View::make();
  containerView->setBackgroundColor(ui::Color::white());
  containerView->layer()->setCornerRadius(5);
  containerView->setClipsToBounds(true);
  addSubview(containerView);
  titleLabel = lottery_alerts::lotteryLabel(16, ui::Color::black());
  // Only the size matters here; layoutSubviews sets the position.
  titleLabel->setFrame(ui::Rect(0, 0, 300, 30));
  closeButton = ui::Button::make();
  closeButton->setImage(ui::Image::named("btn_close"), ui::ControlState::Normal);
  lottery_alerts::onTap(closeButton, std::static_pointer_cast<VRBasicAlertView>(self), &VRBasicAlertView::dismiss);
  detailLabel = lottery_alerts::lotteryLabel(14, ui::Color::gray());
  detailLabel->setFrame(ui::Rect(0, 0, 300, 20));
  bottomButton = lottery_alerts::filledButton("等等再来", lottery_alerts::kTeal);
  // The handler is stored inside the card's own subview, so a strong capture would form a cycle
  // that keeps the card alive.
  std::weak_ptr<DailyActivityNoAwardAlertView> weak = self;
  bottomButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto card = weak.lock();
        if (card && card->bottomButtonClickedOperationBlock) card->bottomButtonClickedOperationBlock();
      },
      ui::ControlEvent::TouchUpInside);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{titleLabel, closeButton, detailLabel, bottomButton}) {
    containerView->addSubview(part);
  }
  // Fills detailLabel so a card always shows a count; it must come after detailLabel is created,
  // because setAwardCount dereferences it unchecked.
  setAwardCount(0);
}

void DailyActivityNoAwardAlertView::setAwardCount(long count) {
  awardCount_ = count;
  detailLabel->setAttributedText(lotteryAwardCountText(count, ui::Font::system(14), ui::Color::gray()));
}

void DailyActivityNoAwardAlertView::layoutSubviews() {
  VRBasicAlertView::layoutSubviews();
  double w = bounds().size.width, h = bounds().size.height;
  double cw = w * 0.9;
  // Example: with bounds 375x667, cw = 337.5, so the panel sits at x 18.75, y (667 - 158) / 2 =
  // 254.5.
  containerView->setFrame(ui::Rect((w - cw) / 2, (h - 158) / 2, cw, 158));
  // The 20-point close button sits 10 points in from the panel's top-right corner, at x 337.5 - 30
  // = 307.5.
  closeButton->setFrame(ui::Rect(cw - 10 - 20, 10, 20, 20));
  titleLabel->setFrame(ui::Rect((cw - 300) / 2, 25, 300, 30));
  detailLabel->setFrame(ui::Rect((cw - 300) / 2, 25 + 30 + 8, 300, 20));
  double bw = w * 0.75;
  // Example: bw = 281.25, x = 28.125, y = 63 + 20 + 16 = 99, so the button ends at 139 inside the
  // 158-point panel.
  bottomButton->setFrame(ui::Rect((cw - bw) / 2, detailLabel->frame().maxY() + 16, bw, 40));
}

// ---- OffLineActivityAwardAlertView -------------------------------------------------------------

std::shared_ptr<OffLineActivityAwardAlertView> OffLineActivityAwardAlertView::make() {
  auto view = std::make_shared<OffLineActivityAwardAlertView>();
  view->build();
  return view;
}

void OffLineActivityAwardAlertView::build() {
  std::weak_ptr<OffLineActivityAwardAlertView> weak =
      std::static_pointer_cast<OffLineActivityAwardAlertView>(shared_from_this());
  imageView = ui::ImageView::make();
  imageView->setImage(ui::Image::named("img_winning"));
  titleLabel = lottery_alerts::lotteryLabel(16, ui::Color::white());
  titleLabel->setFrame(ui::Rect(0, 0, 300, 30));
  topButton = lottery_alerts::filledButton("查看", lottery_alerts::kTeal);
  bottomButton = lottery_alerts::filledButton("炫耀一下", ui::Color::rgb255(190, 9, 26));
  topButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto card = weak.lock();
        if (card && card->topButtonClickedOperationBlock) card->topButtonClickedOperationBlock();
      },
      ui::ControlEvent::TouchUpInside);
  bottomButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        auto card = weak.lock();
        if (card && card->bottomButtonClickedOperationBlock) card->bottomButtonClickedOperationBlock();
      },
      ui::ControlEvent::TouchUpInside);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{imageView, titleLabel, topButton, bottomButton}) addSubview(part);
}

void OffLineActivityAwardAlertView::layoutSubviews() {
  VRBasicAlertView::layoutSubviews();
  double w = bounds().size.width;
  // The picture is inset 10 points on each side and 1.25 times as tall as it is wide; at w 320 it
  // is 300 by 375.
  imageView->setFrame(ui::Rect(10, 0, w - 20, (w - 20) * 1.25));
  titleLabel->setCenter(ui::Point(w / 2, imageView->frame().maxY() - 80));
  double bw = w * 0.75;
  topButton->setFrame(ui::Rect(0, 0, bw, 40));
  // Example: a 30-point title centred at 295 has maxY 310, so this centre is 310 + 15 + 20 = 345
  // and the button spans 325 to 365.
  topButton->setCenter(ui::Point(w / 2, titleLabel->frame().maxY() + titleLabel->frame().size.height / 2 + 20));
  bottomButton->setFrame(ui::Rect(0, 0, bw, 40));
  // Centre 365 + 35 = 400, so the second button spans 380 to 420, leaving a 15-point gap.
  bottomButton->setCenter(ui::Point(w / 2, topButton->frame().maxY() + 20 + 15));
}

// ---- TVQLotteryBaseAlertView ----------------------------------------------------------------------

TVQLotteryBaseAlertView::TVQLotteryBaseAlertView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(lottery_alerts::kBackdrop);
}
