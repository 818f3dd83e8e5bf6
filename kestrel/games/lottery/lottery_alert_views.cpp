/*
 * Builds and runs the shake lotteries' overlays. A code-built view is made by a make() that
 * constructs it and then calls build(), because build() needs shared_from_this() to aim taps at
 * the view through weak references; a tap on a freed overlay does nothing. VRAlertView and the win
 * alert attach straight to the key window. The cards from layout files make and remove a dimmed
 * backdrop of their own. registerLotteryAlertNibs() registers code builders under those cards'
 * layout names. RewardListView scrolls itself on a repeating timer until it is stopped.
 */
#include "kestrel/games/lottery/lottery_alert_views.h"
#include "kestrel/games/lottery/tvq_activity_container_view.h"

#include <algorithm>
#include <string>

#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

const ui::Color kLotteryBackdrop(0, 0, 0, 0.6);
const ui::Color kLotteryTeal = ui::Color::rgb255(51, 194, 190);

// Adds a touch-up-inside action that reaches the view through a weak reference.
template <class V>
void onTap(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<V>& view, void (V::*action)()) {
  // Only a weak reference is captured, so the button's action never keeps the view alive; once the
  // view is gone a tap is ignored.
  std::weak_ptr<V> weak = view;
  button->addTarget(
      [weak, action](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) ((*self).*action)();
      },
      ui::ControlEvent::TouchUpInside);
}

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

void addToKeyWindow(const ui::ViewPtr& view) {
  if (auto window = ui::Application::shared()->keyWindow()) window->addSubview(view);
}

}  // namespace

ui::AttributedString lotteryAwardCountText(long count, const ui::Font& font, const ui::Color& colour) {
  std::string number = std::to_string(count);
  ui::AttributedString text("您今天还有 " + number + " 次抽奖机会");
  text.setFont(font);
  text.setColor(colour);
  text.setColor(ui::Color::orange(), ui::Range{6, number.size()});
  return text;
}

// ---- VRAlertView -------------------------------------------------------------------------------

std::shared_ptr<VRAlertView> VRAlertView::make(const ui::Rect& frame) {
  // build() runs after construction because shared_from_this() is only usable once a shared_ptr
  // owns the view.
  auto view = std::make_shared<VRAlertView>(frame);
  view->build();
  return view;
}

void VRAlertView::build() {
  auto self = std::static_pointer_cast<VRAlertView>(shared_from_this());
  setBackgroundColor(kLotteryBackdrop);
  containerView = ui::View::make();
  containerView->setBackgroundColor(ui::Color::white());
  addSubview(containerView);

  iconView = ui::ImageView::make();
  iconView->setImage(ui::Image::named("vr_smile"));
  titleLabel = lotteryLabel(15, ui::Color::darkGray());
  topCloseButton = ui::Button::make();
  topCloseButton->setImage(ui::Image::named("menu_close"), ui::ControlState::Normal);
  topCloseButton->setBackgroundColor(ui::Color::darkGray().withAlpha(0.9));
  topCloseButton->layer()->setCornerRadius(10);
  topCloseButton->setClipsToBounds(true);
  onTap(topCloseButton, self, &VRAlertView::closeButtonClicked);
  // Both side buttons get this grey, bordered style. The lambda captures by reference, which only
  // lasts while build() runs.
  auto sideButton = [&](void (VRAlertView::*action)()) {
    auto button = ui::Button::make();
    button->setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::system(13));
    button->setBackgroundColor(Configuration::mainBackgroundColor());
    button->layer()->setBorderColor(ui::Color::lightGray());
    button->layer()->setBorderWidth(0.5);
    button->layer()->setCornerRadius(5);
    onTap(button, self, action);
    return button;
  };
  leftButton = sideButton(&VRAlertView::leftButtonClicked);
  rightButton = sideButton(&VRAlertView::rightButtonClicked);
  bottomLabel = lotteryLabel(13, ui::Color::gray());
  // Every part goes into the white card, not the backdrop, so setting the card's frame moves them
  // all together.
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{iconView, titleLabel, topCloseButton, leftButton, rightButton, bottomLabel}) {
    containerView->addSubview(part);
  }
  // Gives the bottom label its text for a zero count before any caller sets one.
  setAwardCount(0);
}

void VRAlertView::show() {
  // Covers the whole main screen, so the dimmed backdrop lies over everything beneath it once it
  // is added to the key window.
  setFrame(ui::Screen::main().bounds());
  addToKeyWindow(shared_from_this()->sharedAs<ui::View>());
}

void VRAlertView::setTitle(const std::string& title) {
  title_ = title;
  // The null check lets the title be stored even when no label exists.
  if (titleLabel) titleLabel->setText(title);
}

void VRAlertView::setAwardCount(long count) {
  awardCount_ = count;
  if (bottomLabel) bottomLabel->setAttributedText(lotteryAwardCountText(count, ui::Font::system(13), ui::Color::gray()));
}

void VRAlertView::setState(unsigned long state) {
  state_ = state;
  // A new state only takes effect at the next layout, where it decides which parts are hidden.
  setNeedsLayout();
}

double VRAlertView::buttonWidth(const ui::Button& button, double cardWidth) const {
  // A button with no normal title measures as empty and so gets the minimum width.
  auto title = button.title(ui::ControlState::Normal).value_or("");
  double text = ui::boundingRect(title, ui::Size(cardWidth * 0.5, 30), ui::DrawingOptions::UsesLineFragmentOrigin,
                                 button.titleLabel()->font())
                    .size.width;
  // The width is 40% of the card, or the measured title plus 10 when that is wider. On a 345-point
  // card the floor is 138.
  return std::max(cardWidth * 0.4, text + 10);
}

void VRAlertView::layoutSubviews() {
  ui::View::layoutSubviews();
  // What each state hides; a part once hidden stays hidden.
  bool hideDetail = false, hideRight = false, hideBottom = false;
  // For example, state 6 hides the detail, the right button and the bottom label. State 2, and any
  // value not listed, hides nothing.
  switch (state_) {
    case 0: case 4: hideDetail = true; break;
    case 1: case 5: hideDetail = hideRight = true; break;
    case 3: hideRight = true; break;
    case 6: hideDetail = hideRight = hideBottom = true; break;
    case 7: case 9: hideRight = hideBottom = true; break;
    case 8: hideBottom = true; break;
    default: break;
  }
  // build() never creates detailLabel, so it must be checked before use.
  if (hideDetail && detailLabel) detailLabel->setHidden(true);
  if (hideRight) rightButton->setHidden(true);
  if (hideBottom) bottomLabel->setHidden(true);

  double w = bounds().size.width, h = bounds().size.height;
  // The card is inset 15 on each side, placed a quarter of the way down, at a fixed height. On a
  // 375 by 667 screen it is (15, 166.75, 345, 170).
  containerView->setFrame(ui::Rect(15, h * 0.25, w - 30, kCardHeight));
  double cw = containerView->bounds().size.width, ch = kCardHeight;
  // The 22-point close button is centred 2 points in from the card's top-right corner, so it hangs
  // over the card's edge.
  topCloseButton->setFrame(ui::Rect(cw - 2 - 11, 2 - 11, 22, 22));
  iconView->setFrame(ui::Rect(15, 30, 40, 40));
  double iconRight = 15 + 40;
  titleLabel->setFrame(ui::Rect(iconRight, 30, cw - iconRight - 20, 20));
  // The buttons are 30 high, and their top sits 70 above the card's bottom: at y 100 on the
  // 170-point card.
  double top = ch - 30 - 40;
  leftButton->setFrame(ui::Rect(20, top, buttonWidth(*leftButton, cw), 30));
  // With the right button hidden, the left one is re-centred at its measured width. Otherwise each
  // sits 20 in from its own side.
  if (rightButton->isHidden()) {
    auto frame = leftButton->frame();
    leftButton->setFrame(ui::Rect((cw - frame.size.width) / 2, top, frame.size.width, 30));
  } else {
    double width = buttonWidth(*rightButton, cw);
    rightButton->setFrame(ui::Rect(cw - 20 - width, top, width, 30));
  }
  // A hidden bottom label keeps whatever frame it had before.
  if (!bottomLabel->isHidden()) bottomLabel->setFrame(ui::Rect(0, ch - 40, cw, 40));
}

void VRAlertView::leftButtonClicked() {
  if (leftButtonClickedCallBackBlock) leftButtonClickedCallBackBlock();
}

void VRAlertView::rightButtonClicked() {
  if (rightButtonClickedCallBackBlock) rightButtonClickedCallBackBlock();
}

void VRAlertView::closeButtonClicked() {
  // The close first plays a 0.4-second rotation wobble. A 600-point downward drop then starts 0.4
  // s later in the layer's own time. Forwards fill with no removal holds the card at the end of
  // the drop instead of snapping it back.
  auto wobble = ui::KeyframeAnimation::make("transform.rotation.z");
  wobble->values = {0.0, 0.1, 0.11, 0.0, -0.11, -0.1, 0.0};
  wobble->duration = 0.4;
  containerView->layer()->addAnimation(wobble);
  auto drop = ui::BasicAnimation::make("transform.translation.y");
  drop->byValue = 600.0;
  drop->beginTime = containerView->layer()->convertTime(ui::Layer::mediaTime(), nullptr) + 0.4;
  drop->duration = 0.6;
  drop->timingFunction = ui::TimingFunction::named(ui::TimingFunction::Name::EaseIn);
  drop->fillMode = ui::FillMode::Forwards;
  drop->removedOnCompletion = false;
  containerView->layer()->addAnimation(drop);
  std::weak_ptr<VRAlertView> weak = std::static_pointer_cast<VRAlertView>(shared_from_this());
  // After kDismissDelay, 1 s (when the 0.4 s wobble plus the 0.6 s drop end), the view runs
  // onDissMissBlock and removes itself, unless it has already been freed.
  base::RunLoop::main().after(kDismissDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->onDissMissBlock) self->onDissMissBlock();
    self->removeFromSuperview();
  });
}

// ---- TVQWinAlertView ---------------------------------------------------------------------------

std::shared_ptr<TVQWinAlertView> TVQWinAlertView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQWinAlertView>(frame);
  view->build();
  return view;
}

const std::vector<ui::ImagePtr>& TVQWinAlertView::gifArray() {
  // Frames are loaded only on first use, named tvq_anim_winning_1 through tvq_anim_winning_6.
  if (gifArray_.empty()) {
    for (int i = 1; i <= kFrames; ++i) gifArray_.push_back(ui::Image::named("tvq_anim_winning_" + std::to_string(i)));
  }
  return gifArray_;
}

const std::shared_ptr<ui::ImageView>& TVQWinAlertView::gifImageView() {
  if (!gifImageView_) {
    auto first = ui::Image::named("tvq_anim_winning_1");
    // Shows the first frame until animating starts, then cycles all six frames every kFrameLoop
    // seconds.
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
    // The close target is wired on first access, which calls shared_from_this(), so a shared_ptr
    // must already own the view.
    onTap(closeBtn_, std::static_pointer_cast<TVQWinAlertView>(shared_from_this()), &TVQWinAlertView::closeAlertView);
  }
  return closeBtn_;
}

void TVQWinAlertView::setupNormalTransform() {
  // scaledBy multiplies the current transform, so each call shrinks the view by a further factor
  // of ten. From identity it leaves 0.1.
  gifImageView()->setTransform(gifImageView()->transform().scaledBy(0.1, 0.1));
}

void TVQWinAlertView::build() {
  setBackgroundColor(kLotteryBackdrop);
  // The loop starts here, before the view is attached anywhere.
  auto animation = gifImageView();
  animation->startAnimating();
  // The animation is centred 240 down while still at full size. The shrink that follows scales
  // about this centre.
  animation->setCenter(ui::Point(bounds().size.width / 2, 240));
  addSubview(animation);
  setupNormalTransform();
  auto cat = catBackGroundView();
  cat->setCenter(animation->center());
  addSubview(cat);
  // The cat picture is centred on the animation and moved behind it.
  sendSubviewToBack(cat);
  auto shrunk = animation->frame();
  // The close button takes the shrunk animation's size and sits 99 right of its origin and 100
  // above it.
  closeBtn()->setFrame(ui::Rect(shrunk.origin.x + 99, shrunk.origin.y - 100, shrunk.size.width, shrunk.size.height));
  addSubview(closeBtn());
}

void TVQWinAlertView::showWinAlertViewCompletion(std::function<void()> completion) {
  if (winAlertShowed_) return;
  winAlertShowed_ = true;
  dissMissBlock = std::move(completion);
  addToKeyWindow(shared_from_this()->sharedAs<ui::View>());
  auto animation = gifImageView();
  // Grows the current transform tenfold, which undoes the 0.1 shrink back to full size, inside a
  // spring animation.
  auto grown = animation->transform().scaledBy(10, 10);
  ui::ViewAnimation::animateWithSpring(0.6, 0, 0.8, 0, 0, [animation, grown] { animation->setTransform(grown); });
}

void TVQWinAlertView::closeAlertView() {
  // keep holds the view alive through the block and the removal, either of which may drop its last
  // other owner.
  auto keep = shared_from_this();
  // Shrinks back to 0.1 so the next show's tenfold growth starts from the same size.
  setupNormalTransform();
  winAlertShowed_ = false;
  if (dissMissBlock) {
    // The block is copied before it runs, so it stays valid even if it reassigns dissMissBlock.
    auto block = dissMissBlock;
    block();
  }
  removeFromSuperview();
}

// ---- The cards from layout files ---------------------------------------------------------------

void LotteryCardAlertView::awakeFromNib() {
  // The check covers a card that has no operation button.
  if (operationBtn) operationBtn->layer()->setCornerRadius(4);
}

void LotteryCardAlertView::showCard(std::function<void()> completion) {
  // Only one show at a time: a second call while shown is ignored, and the first block is kept.
  if (showed_) return;
  showed_ = true;
  completionBlock = std::move(completion);
  auto window = ui::Application::shared()->keyWindow();
  // The backdrop takes the key window's bounds, or the main screen's bounds when there is no key
  // window.
  auto backdrop = ui::View::make(window ? window->bounds() : ui::Screen::main().bounds());
  backdrop->setBackgroundColor(kLotteryBackdrop);
  backdrop->addSubview(shared_from_this()->sharedAs<ui::View>());
  setCenter(ui::Point(backdrop->bounds().size.width / 2, backdrop->bounds().size.height / 2));
  // Held weakly because the key window owns the backdrop and the backdrop owns the card.
  backdrop_ = backdrop;
  addToKeyWindow(backdrop);
}

void LotteryCardAlertView::completion() {
  auto keep = shared_from_this();
  // Cards whose close does not run the block run it here, before closing. Cards whose close does
  // run it skip this step, so the block runs only once.
  if (!closeRunsBlock() && completionBlock) {
    auto block = completionBlock;
    block();
  }
  closeAlertView();
}

void LotteryCardAlertView::closeAlertView() {
  auto keep = shared_from_this();
  // Views are removed only while the backdrop still exists. A repeated close removes nothing but
  // still clears showed_.
  if (auto backdrop = backdrop_.lock()) {
    removeFromSuperview();
    backdrop->removeFromSuperview();
  }
  backdrop_.reset();
  showed_ = false;
  // For SignUpView the block runs after the card and backdrop are gone.
  if (closeRunsBlock() && completionBlock) {
    auto block = completionBlock;
    block();
  }
}

namespace {

struct CardText {
  const char* picture;
  const char* title;
  const char* detail;
  const char* operation;
};

// A card of the layout files: picture, title, detail, the operation button and a close button.
template <class Card>
std::vector<ui::ViewPtr> buildCard(const CardText& text, void (Card::*operation)(), void (Card::*close)()) {
  // Each card is 280 by 250 with fixed frames: a centred 100-point picture, title and detail
  // lines, a 200 by 40 teal button and a 24-point close button at the top right.
  auto card = std::make_shared<Card>(ui::Rect(0, 0, 280, 250));
  card->setBackgroundColor(ui::Color::white());
  card->layer()->setCornerRadius(8);
  card->setClipsToBounds(true);
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(90, 20, 100, 100));
  picture->setImage(ui::Image::named(text.picture));
  picture->setContentMode(ui::ContentMode::ScaleAspectFit);
  card->addSubview(picture);
  auto title = lotteryLabel(17, ui::Color::rgb255(51, 51, 51));
  title->setFrame(ui::Rect(10, 128, 260, 22));
  title->setText(text.title);
  card->addSubview(title);
  auto detail = lotteryLabel(13, ui::Color::rgb255(136, 136, 136));
  detail->setFrame(ui::Rect(10, 154, 260, 18));
  detail->setText(text.detail);
  card->addSubview(detail);
  card->operationBtn = filledButton(text.operation, kLotteryTeal);
  card->operationBtn->setFrame(ui::Rect(40, 190, 200, 40));
  card->addSubview(card->operationBtn);
  card->closeBtn = ui::Button::make(ui::ButtonType::Custom, ui::Rect(246, 10, 24, 24));
  card->closeBtn->setImage(ui::Image::named("btn_close"), ui::ControlState::Normal);
  UIButtonEnlargeArea::setEnlargeEdge(*card->closeBtn, 10);
  card->addSubview(card->closeBtn);
  onTap(card->operationBtn, card, operation);
  onTap(card->closeBtn, card, close);
  // The builder returns the card as the layout file's only object.
  return {card};
}

}  // namespace

void registerLotteryAlertNibs() {
  // Also registers the activity switcher's layout files, so this one call sets up both.
  registerActivitySwitcherNibs();
  // The builders ignore their owner argument. Each card's texts and its pair of handlers come from
  // this call.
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
    // This builder only adds the table. The data source, delegate, border and timer are set by
    // commonInit(), which it does not call.
    auto list = std::make_shared<RewardListView>(ui::Rect(0, 0, 280, 120));
    list->setBackgroundColor(ui::Color::white());
    list->rewardListView = ui::TableView::make(list->bounds());
    list->rewardListView->setBackgroundColor(ui::Color::clear());
    list->addSubview(list->rewardListView);
    return std::vector<ui::ViewPtr>{list};
  });
}

// ---- DailyActivityNoAwardAlertView ------------------------------------------------------------

std::shared_ptr<DailyActivityNoAwardAlertView> DailyActivityNoAwardAlertView::make() {
  auto view = std::make_shared<DailyActivityNoAwardAlertView>();
  view->build();
  return view;
}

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
  auto self = std::static_pointer_cast<DailyActivityNoAwardAlertView>(shared_from_this());
  setBackgroundColor(ui::Color::rgb255(138, 141, 143, 0.7));
  containerView = ui::View::make();
  containerView->setBackgroundColor(ui::Color::white());
  containerView->layer()->setCornerRadius(5);
  containerView->setClipsToBounds(true);
  addSubview(containerView);
  titleLabel = lotteryLabel(16, ui::Color::black());
  titleLabel->setFrame(ui::Rect(0, 0, 300, 30));
  closeButton = ui::Button::make();
  closeButton->setImage(ui::Image::named("btn_close"), ui::ControlState::Normal);
  // The close button calls the base class's dismiss() through a VRBasicAlertView pointer.
  onTap(closeButton, std::static_pointer_cast<VRBasicAlertView>(self), &VRBasicAlertView::dismiss);
  detailLabel = lotteryLabel(14, ui::Color::gray());
  detailLabel->setFrame(ui::Rect(0, 0, 300, 20));
  bottomButton = filledButton("等等再来", kLotteryTeal);
  // Weak, like the other taps, so the bottom button never keeps the card alive.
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
  // Fills the detail line with a zero count before any caller sets one.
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
  // The card is 90% of the width and 158 high, centred. On a 375 by 667 view it is (18.75, 254.5,
  // 337.5, 158).
  containerView->setFrame(ui::Rect((w - cw) / 2, (h - 158) / 2, cw, 158));
  closeButton->setFrame(ui::Rect(cw - 10 - 20, 10, 20, 20));
  titleLabel->setFrame(ui::Rect((cw - 300) / 2, 25, 300, 30));
  // The detail line starts at 63, 8 below the title's bottom at 55.
  detailLabel->setFrame(ui::Rect((cw - 300) / 2, 25 + 30 + 8, 300, 20));
  // The button is three quarters of the whole view's width, not the card's, and centred in the
  // card. On a 375 view it is 281.25 wide and inset 28.125.
  double bw = w * 0.75;
  // With the detail line ending at 83, the button spans 99 to 139 inside the 158-point card.
  bottomButton->setFrame(ui::Rect((cw - bw) / 2, detailLabel->frame().maxY() + 16, bw, 40));
}

// ---- OffLineActivityAwardAlertView -------------------------------------------------------------

std::shared_ptr<OffLineActivityAwardAlertView> OffLineActivityAwardAlertView::make() {
  auto view = std::make_shared<OffLineActivityAwardAlertView>();
  view->build();
  return view;
}

void OffLineActivityAwardAlertView::build() {
  // Both button taps reach the card through this weak reference.
  std::weak_ptr<OffLineActivityAwardAlertView> weak =
      std::static_pointer_cast<OffLineActivityAwardAlertView>(shared_from_this());
  imageView = ui::ImageView::make();
  imageView->setImage(ui::Image::named("img_winning"));
  titleLabel = lotteryLabel(16, ui::Color::white());
  titleLabel->setFrame(ui::Rect(0, 0, 300, 30));
  topButton = filledButton("查看", kLotteryTeal);
  bottomButton = filledButton("炫耀一下", ui::Color::rgb255(190, 9, 26));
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
  // The picture keeps a 4:5 width-to-height ratio, inset 10 on each side. On a 375 view it is 355
  // by 443.75.
  imageView->setFrame(ui::Rect(10, 0, w - 20, (w - 20) * 1.25));
  // The title is centred 80 above the picture's bottom.
  titleLabel->setCenter(ui::Point(w / 2, imageView->frame().maxY() - 80));
  double bw = w * 0.75;
  topButton->setFrame(ui::Rect(0, 0, bw, 40));
  // With a 30-high title, the top button's centre lands 15 + 20 = 35 below the title's bottom.
  topButton->setCenter(ui::Point(w / 2, titleLabel->frame().maxY() + titleLabel->frame().size.height / 2 + 20));
  bottomButton->setFrame(ui::Rect(0, 0, bw, 40));
  // Centred 35 below the top button's bottom, this leaves a 15-point gap between the two 40-high
  // buttons.
  bottomButton->setCenter(ui::Point(w / 2, topButton->frame().maxY() + 20 + 15));
}

// ---- TVQLotteryBaseAlertView ----------------------------------------------------------------------

TVQLotteryBaseAlertView::TVQLotteryBaseAlertView(const ui::Rect& frame) : ui::View(frame) {
  // Gives the bare overlay the same dim backdrop colour as the other overlays.
  setBackgroundColor(kLotteryBackdrop);
}

// ---- RewardListView ----------------------------------------------------------------------------

std::shared_ptr<RewardListView> RewardListView::loadView() {
  return ui::Nib::instantiateLast<RewardListView>(kNibName);
}

std::shared_ptr<RewardListView> RewardListView::make(const ui::Rect& frame) {
  auto list = std::make_shared<RewardListView>(frame);
  // The table fills the view's bounds at creation. commonInit() needs a shared owner, so it runs
  // only after construction.
  list->rewardListView = ui::TableView::make(list->bounds());
  list->addSubview(list->rewardListView);
  list->commonInit();
  return list;
}

RewardListView::~RewardListView() {
  // Stops the timer at once. Without this it would fire once more and invalidate itself when its
  // weak lock fails.
  if (timer_) timer_->invalidate();
}

void RewardListView::commonInit() {
  auto self = std::static_pointer_cast<RewardListView>(shared_from_this());
  rewardListView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  rewardListView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  rewardListView->layer()->setBorderColor(ui::Color::lightGray());
  rewardListView->layer()->setBorderWidth(1);
  rewardListView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Turning auto-scroll on starts the timer.
  setAutoScroll(true);
}

void RewardListView::setAutoScroll(bool on) {
  autoScroll_ = on;
  // Turning it off only clears the flag. A running timer keeps going until stopAnimation().
  if (on) starAnimation();
}

void RewardListView::setShowSeperator(bool on) {
  showSeperator_ = on;
  if (on) rewardListView->setSeparatorInset(ui::EdgeInsets());
}

void RewardListView::starAnimation() {
  // Cancels any earlier timer so that only one drives the scroll.
  stopAnimation();
  std::weak_ptr<RewardListView> weak = std::static_pointer_cast<RewardListView>(shared_from_this());
  // Repeats every kScrollInterval, 0.065 s. It invalidates itself once the view has been freed.
  timer_ = base::Timer::scheduled(kScrollInterval, true, [weak](base::Timer& timer) {
    if (auto self = weak.lock()) {
      self->step();
    } else {
      timer.invalidate();
    }
  });
}

void RewardListView::stopAnimation() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void RewardListView::step() {
  auto offset = rewardListView->contentOffset();
  double height = rewardListView->bounds().size.height;
  // Moves down 0.3 points a tick, about 4.6 points a second, while content remains below the
  // visible area. At the end it jumps back to the top.
  if (rewardListView->contentSize().height > offset.y + height) {
    rewardListView->setContentOffset(ui::Point(offset.x, offset.y + kScrollStep));
  } else {
    rewardListView->setContentOffset(ui::Point(offset.x, 0));
  }
}

ui::TableViewCellPtr RewardListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Rows are reused under the identifier "cell", or made fresh when none is free.
  auto cell = table.dequeueReusableCell("cell");
  if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "cell");
  cell->setSeparatorInset(ui::EdgeInsets());
  cell->setBackgroundColor(ui::Color::clear());
  std::optional<std::string> text;
  // A row the data source leaves empty, or any row once the data source is gone, shows
  // kPlaceholderRow.
  if (auto source = dataSource.lock()) text = source->itemStrForRewardAtRow(path.row);
  cell->textLabel()->setText(text.value_or(kPlaceholderRow));
  return cell;
}
