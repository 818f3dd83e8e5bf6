/*
 * Implements VRAlertView, a full-screen dimmed view holding a white card. build() creates the
 * card's parts once, and layoutSubviews() positions them and hides some according to state_.
 * show() sizes the view to the main screen and adds it to the key window. The side buttons forward
 * to their callback blocks. Closing wobbles the card, drops it and, after kDismissDelay, runs
 * onDissMissBlock and removes the view.
 */
#include "kestrel/games/lottery/lottery_prompt_view.h"

#include <algorithm>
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

// ---- VRAlertView -------------------------------------------------------------------------------

std::shared_ptr<VRAlertView> VRAlertView::make(const ui::Rect& frame) {
  auto view = std::make_shared<VRAlertView>(frame);
  view->build();
  return view;
}

void VRAlertView::build() {
  // Needs the shared_ptr from make(), as the tap bindings below are given self.
  auto self = std::static_pointer_cast<VRAlertView>(shared_from_this());
  setBackgroundColor(lottery_alerts::kBackdrop);
  containerView = ui::View::make();
  containerView->setBackgroundColor(ui::Color::white());
  addSubview(containerView);

  iconView = ui::ImageView::make();
  iconView->setImage(ui::Image::named("vr_smile"));
  titleLabel = lottery_alerts::lotteryLabel(15, ui::Color::darkGray());
  topCloseButton = ui::Button::make();
  topCloseButton->setImage(ui::Image::named("menu_close"), ui::ControlState::Normal);
  topCloseButton->setBackgroundColor(ui::Color::darkGray().withAlpha(0.9));
  topCloseButton->layer()->setCornerRadius(10);
  topCloseButton->setClipsToBounds(true);
  lottery_alerts::onTap(topCloseButton, self, &VRAlertView::closeButtonClicked);
  // Both side buttons share one style and differ only in the member they call on tap.
  auto sideButton = [&](void (VRAlertView::*action)()) {
    auto button = ui::Button::make();
    button->setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::system(13));
    button->setBackgroundColor(Configuration::mainBackgroundColor());
    button->layer()->setBorderColor(ui::Color::lightGray());
    button->layer()->setBorderWidth(0.5);
    button->layer()->setCornerRadius(5);
    lottery_alerts::onTap(button, self, action);
    return button;
  };
  leftButton = sideButton(&VRAlertView::leftButtonClicked);
  rightButton = sideButton(&VRAlertView::rightButtonClicked);
  bottomLabel = lottery_alerts::lotteryLabel(13, ui::Color::gray());
  // detailLabel is never created here and stays null, which is why layoutSubviews checks it before
  // hiding it.
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{iconView, titleLabel, topCloseButton, leftButton, rightButton, bottomLabel}) {
    containerView->addSubview(part);
  }
  setAwardCount(0);
}

void VRAlertView::show() {
  setFrame(ui::Screen::main().bounds());
  lottery_alerts::addToKeyWindow(shared_from_this()->sharedAs<ui::View>());
}

void VRAlertView::setTitle(const std::string& title) {
  title_ = title;
  // title_ is kept even while titleLabel is null, but build() does not copy it into the label
  // later.
  if (titleLabel) titleLabel->setText(title);
}

void VRAlertView::setAwardCount(long count) {
  awardCount_ = count;
  if (bottomLabel) bottomLabel->setAttributedText(lotteryAwardCountText(count, ui::Font::system(13), ui::Color::gray()));
}

void VRAlertView::setState(unsigned long state) {
  state_ = state;
  // Hiding happens in layoutSubviews, so a new state shows on the next layout pass.
  setNeedsLayout();
}

// Measures the title in a box half the card wide and 30 tall, then returns the larger of 40% of
// the card and the text plus 10. Example: for cw 345, a 60-point title gives 138, and a title
// capped at 172.5 gives 182.5. A missing title counts as empty.
double VRAlertView::buttonWidth(const ui::Button& button, double cardWidth) const {
  auto title = button.title(ui::ControlState::Normal).value_or("");
  double text = ui::boundingRect(title, ui::Size(cardWidth * 0.5, 30), ui::DrawingOptions::UsesLineFragmentOrigin,
                                 button.titleLabel()->font())
                    .size.width;
  return std::max(cardWidth * 0.4, text + 10);
}

void VRAlertView::layoutSubviews() {
  ui::View::layoutSubviews();
  // What each state hides; a part once hidden stays hidden.
  bool hideDetail = false, hideRight = false, hideBottom = false;
  // States 2 and any value above 9 hide nothing.
  switch (state_) {
    case 0: case 4: hideDetail = true; break;
    case 1: case 5: hideDetail = hideRight = true; break;
    case 3: hideRight = true; break;
    case 6: hideDetail = hideRight = hideBottom = true; break;
    case 7: case 9: hideRight = hideBottom = true; break;
    case 8: hideBottom = true; break;
    default: break;
  }
  if (hideDetail && detailLabel) detailLabel->setHidden(true);
  if (hideRight) rightButton->setHidden(true);
  if (hideBottom) bottomLabel->setHidden(true);

  double w = bounds().size.width, h = bounds().size.height;
  // Example: bounds 375x667 give a card at x 15, y 166.75, width 345 and fixed height 170.
  containerView->setFrame(ui::Rect(15, h * 0.25, w - 30, kCardHeight));
  double cw = containerView->bounds().size.width, ch = kCardHeight;
  // The 22-point button is centred on (cw - 2, 2), so it sticks out past the card's top-right
  // corner.
  topCloseButton->setFrame(ui::Rect(cw - 2 - 11, 2 - 11, 22, 22));
  iconView->setFrame(ui::Rect(15, 30, 40, 40));
  double iconRight = 15 + 40;
  titleLabel->setFrame(ui::Rect(iconRight, 30, cw - iconRight - 20, 20));
  // Buttons span 100 to 130 on the 170-point card, leaving the last 40 points for bottomLabel.
  double top = ch - 30 - 40;
  leftButton->setFrame(ui::Rect(20, top, buttonWidth(*leftButton, cw), 30));
  // With a single button, the left one is centred instead of keeping its 20-point inset.
  if (rightButton->isHidden()) {
    auto frame = leftButton->frame();
    leftButton->setFrame(ui::Rect((cw - frame.size.width) / 2, top, frame.size.width, 30));
  } else {
    double width = buttonWidth(*rightButton, cw);
    rightButton->setFrame(ui::Rect(cw - 20 - width, top, width, 30));
  }
  if (!bottomLabel->isHidden()) bottomLabel->setFrame(ui::Rect(0, ch - 40, cw, 40));
}

void VRAlertView::leftButtonClicked() {
  if (leftButtonClickedCallBackBlock) leftButtonClickedCallBackBlock();
}

void VRAlertView::rightButtonClicked() {
  if (rightButtonClickedCallBackBlock) rightButtonClickedCallBackBlock();
}

void VRAlertView::closeButtonClicked() {
  auto wobble = ui::KeyframeAnimation::make("transform.rotation.z");
  wobble->values = {0.0, 0.1, 0.11, 0.0, -0.11, -0.1, 0.0};
  wobble->duration = 0.4;
  containerView->layer()->addAnimation(wobble);
  auto drop = ui::BasicAnimation::make("transform.translation.y");
  drop->byValue = 600.0;
  // The drop starts when the 0.4 s wobble ends and lasts 0.6 s, so it finishes at kDismissDelay.
  // The forwards fill and no removal keep the card down until the view is removed.
  drop->beginTime = containerView->layer()->convertTime(ui::Layer::mediaTime(), nullptr) + 0.4;
  drop->duration = 0.6;
  drop->timingFunction = ui::TimingFunction::named(ui::TimingFunction::Name::EaseIn);
  drop->fillMode = ui::FillMode::Forwards;
  drop->removedOnCompletion = false;
  containerView->layer()->addAnimation(drop);
  // A view already released is not kept alive by the timer; the block then never runs.
  std::weak_ptr<VRAlertView> weak = std::static_pointer_cast<VRAlertView>(shared_from_this());
  base::RunLoop::main().after(kDismissDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->onDissMissBlock) self->onDissMissBlock();
    self->removeFromSuperview();
  });
}
