/*
 * Implements the win alert and the three layout-file cards, and registers builders that create
 * those cards and the reward list for their layout names. TVQWinAlertView creates its animation,
 * background and close button lazily through accessors. It shrinks the animation to 0.1 in
 * build(), springs it up tenfold when shown and shrinks it again on close. The cards share
 * LotteryCardAlertView: showCard puts the card on its own backdrop in the key window, and
 * closeRunsBlock() decides whether completionBlock runs before the close or inside
 * closeAlertView(). A shown flag turns a second show into a no-op.
 */
#include "kestrel/games/lottery/lottery_result_alerts.h"

#include <string>

#include "kestrel/games/lottery/lottery_alert_parts.h"
#include "kestrel/games/lottery/reward_list_view.h"
#include "kestrel/games/lottery/tvq_activity_container_view.h"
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

// ---- TVQWinAlertView ---------------------------------------------------------------------------

std::shared_ptr<TVQWinAlertView> TVQWinAlertView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQWinAlertView>(frame);
  view->build();
  return view;
}

const std::vector<ui::ImagePtr>& TVQWinAlertView::gifArray() {
  // Loads the kFrames images with suffixes 1 to 6 on first use; later calls return the cached
  // list.
  if (gifArray_.empty()) {
    for (int i = 1; i <= kFrames; ++i) gifArray_.push_back(ui::Image::named("tvq_anim_winning_" + std::to_string(i)));
  }
  return gifArray_;
}

const std::shared_ptr<ui::ImageView>& TVQWinAlertView::gifImageView() {
  if (!gifImageView_) {
    auto first = ui::Image::named("tvq_anim_winning_1");
    // The first frame is the still image shown when the view is not animating.
    gifImageView_ = std::make_shared<ui::ImageView>(first);
    gifImageView_->setAnimationImages(gifArray());
    gifImageView_->setAnimationDuration(kFrameLoop);
  }
  return gifImageView_;
}

const std::shared_ptr<ui::ImageView>& TVQWinAlertView::catBackGroundView() {
  if (!catBackGroundView_) catBackGroundView_ = std::make_shared<ui::ImageView>(ui::Image::named("cat_bak_1.png"));
  return catBackGroundView_;
}

const std::shared_ptr<ui::Button>& TVQWinAlertView::closeBtn() {
  if (!closeBtn_) {
    closeBtn_ = ui::Button::make();
    closeBtn_->setImage(ui::Image::named("shake_nowin_close.png"), ui::ControlState::Normal);
    UIButtonEnlargeArea::setEnlargeEdge(*closeBtn_, 20);
    // Calls shared_from_this(), so the first call must come after make() has given the view an
    // owner; build() is that first call.
    lottery_alerts::onTap(closeBtn_, std::static_pointer_cast<TVQWinAlertView>(shared_from_this()), &TVQWinAlertView::closeAlertView);
  }
  return closeBtn_;
}

void TVQWinAlertView::setupNormalTransform() {
  // Multiplies the current transform rather than setting it, so after the tenfold grow on show, a
  // close brings the scale back to 0.1 × 10 × 0.1 = 0.1.
  gifImageView()->setTransform(gifImageView()->transform().scaledBy(0.1, 0.1));
}

void TVQWinAlertView::build() {
  setBackgroundColor(lottery_alerts::kBackdrop);
  auto animation = gifImageView();
  animation->startAnimating();
  // Centred horizontally, 240 points down, using the bounds from the frame passed to make().
  animation->setCenter(ui::Point(bounds().size.width / 2, 240));
  addSubview(animation);
  setupNormalTransform();
  auto cat = catBackGroundView();
  cat->setCenter(animation->center());
  addSubview(cat);
  // Puts the background behind the animation, whose centre it shares.
  sendSubviewToBack(cat);
  auto shrunk = animation->frame();
  // Placed from the shrunk frame: for a 200-point-square animation centred at (160, 240), the
  // shrunk frame is 20 by 20 at (150, 230), giving a 20-point button at (249, 130).
  closeBtn()->setFrame(ui::Rect(shrunk.origin.x + 99, shrunk.origin.y - 100, shrunk.size.width, shrunk.size.height));
  addSubview(closeBtn());
}

void TVQWinAlertView::showWinAlertViewCompletion(std::function<void()> completion) {
  if (winAlertShowed_) return;
  winAlertShowed_ = true;
  dissMissBlock = std::move(completion);
  lottery_alerts::addToKeyWindow(shared_from_this()->sharedAs<ui::View>());
  auto animation = gifImageView();
  auto grown = animation->transform().scaledBy(10, 10);
  // Grows the animation tenfold back to full size through a spring animation after it joins the
  // window.
  ui::ViewAnimation::animateWithSpring(0.6, 0, 0.8, 0, 0, [animation, grown] { animation->setTransform(grown); });
}

void TVQWinAlertView::closeAlertView() {
  // The strong reference keeps the view alive through the block and removeFromSuperview, either of
  // which may drop the last other owner.
  auto keep = shared_from_this();
  setupNormalTransform();
  winAlertShowed_ = false;
  if (dissMissBlock) {
    // Runs a copy so the block can replace dissMissBlock while it runs.
    auto block = dissMissBlock;
    block();
  }
  removeFromSuperview();
}

// ---- The cards from layout files ---------------------------------------------------------------

void LotteryCardAlertView::awakeFromNib() {
  if (operationBtn) operationBtn->layer()->setCornerRadius(4);
}

void LotteryCardAlertView::showCard(std::function<void()> completion) {
  if (showed_) return;
  showed_ = true;
  completionBlock = std::move(completion);
  auto window = ui::Application::shared()->keyWindow();
  // The backdrop covers the key window, or the main screen when there is none.
  auto backdrop = ui::View::make(window ? window->bounds() : ui::Screen::main().bounds());
  backdrop->setBackgroundColor(lottery_alerts::kBackdrop);
  backdrop->addSubview(shared_from_this()->sharedAs<ui::View>());
  setCenter(ui::Point(backdrop->bounds().size.width / 2, backdrop->bounds().size.height / 2));
  // Held weakly: the window owns the backdrop, and the backdrop owns the card.
  backdrop_ = backdrop;
  lottery_alerts::addToKeyWindow(backdrop);
}

void LotteryCardAlertView::completion() {
  auto keep = shared_from_this();
  // Cards whose close runs the block skip it here, so each path runs completionBlock once.
  if (!closeRunsBlock() && completionBlock) {
    auto block = completionBlock;
    block();
  }
  closeAlertView();
}

void LotteryCardAlertView::closeAlertView() {
  auto keep = shared_from_this();
  // Removal happens only if the backdrop still exists, but showed_ is reset either way so the card
  // can be shown again.
  if (auto backdrop = backdrop_.lock()) {
    removeFromSuperview();
    backdrop->removeFromSuperview();
  }
  backdrop_.reset();
  showed_ = false;
  // For the draw-recorded card, every close, including try-again, runs the block after the card is
  // gone.
  if (closeRunsBlock() && completionBlock) {
    auto block = completionBlock;
    block();
  }
}

namespace {

// Texts for one card: picture image name, title, detail and operation button title.
struct CardText {
  const char* picture;
  const char* title;
  const char* detail;
  const char* operation;
};

// A card of the layout files: picture, title, detail, the operation button and a close button.
template <class Card>
std::vector<ui::ViewPtr> buildCard(const CardText& text, void (Card::*operation)(), void (Card::*close)()) {
  // A fixed 280x250 card. The 100-point picture is centred at x 90 to 190, the labels are 260 wide
  // with a 10-point inset, and the 200-point button is centred at x 40.
  auto card = std::make_shared<Card>(ui::Rect(0, 0, 280, 250));
  card->setBackgroundColor(ui::Color::white());
  card->layer()->setCornerRadius(8);
  card->setClipsToBounds(true);
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(90, 20, 100, 100));
  picture->setImage(ui::Image::named(text.picture));
  picture->setContentMode(ui::ContentMode::ScaleAspectFit);
  card->addSubview(picture);
  auto title = lottery_alerts::lotteryLabel(17, ui::Color::rgb255(51, 51, 51));
  title->setFrame(ui::Rect(10, 128, 260, 22));
  title->setText(text.title);
  card->addSubview(title);
  auto detail = lottery_alerts::lotteryLabel(13, ui::Color::rgb255(136, 136, 136));
  detail->setFrame(ui::Rect(10, 154, 260, 18));
  detail->setText(text.detail);
  card->addSubview(detail);
  card->operationBtn = lottery_alerts::filledButton(text.operation, lottery_alerts::kTeal);
  card->operationBtn->setFrame(ui::Rect(40, 190, 200, 40));
  card->addSubview(card->operationBtn);
  card->closeBtn = ui::Button::make(ui::ButtonType::Custom, ui::Rect(246, 10, 24, 24));
  card->closeBtn->setImage(ui::Image::named("btn_close"), ui::ControlState::Normal);
  UIButtonEnlargeArea::setEnlargeEdge(*card->closeBtn, 10);
  card->addSubview(card->closeBtn);
  // Taps are bound only after both buttons exist and belong to the card.
  lottery_alerts::onTap(card->operationBtn, card, operation);
  lottery_alerts::onTap(card->closeBtn, card, close);
  // The builder's result is the layout's single top-level view.
  return {card};
}

}  // namespace

void registerLotteryAlertNibs() {
  // Registers the activity switcher's layouts in the same step, so one call covers every lottery
  // overlay.
  registerActivitySwitcherNibs();
  ui::Nib::registerBuilder(TVQWinFailAlertView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    return buildCard<TVQWinFailAlertView>({"shake_nowin", "很遗憾，这次没有中奖", "下次活动再来试试手气吧", "知道了"},
                                          &TVQWinFailAlertView::operationBtnClicked, &TVQWinFailAlertView::closeClicked);
  });
  ui::Nib::registerBuilder(SignUpView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    return buildCard<SignUpView>({"shake_signup", "摇奖成功", "请等待开奖，结果将在活动结束后公布", "再摇一次"},
                                 &SignUpView::tryAgainClicked, &SignUpView::closeClicked);
  });
  ui::Nib::registerBuilder(LotteryClosedAlertView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    return buildCard<LotteryClosedAlertView>({"shake_closed", "活动还未开始", "还没到抽奖时间哦，施主莫急！", "知道了"},
                                             &LotteryClosedAlertView::oprationBtnClicked,
                                             &LotteryClosedAlertView::closeBtnClicked);
  });
  ui::Nib::registerBuilder(RewardListView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // A 280x120 white view whose table fills its bounds.
    auto list = std::make_shared<RewardListView>(ui::Rect(0, 0, 280, 120));
    list->setBackgroundColor(ui::Color::white());
    list->rewardListView = ui::TableView::make(list->bounds());
    list->rewardListView->setBackgroundColor(ui::Color::clear());
    list->addSubview(list->rewardListView);
    return std::vector<ui::ViewPtr>{list};
  });
}
