/*
 * Runs the shake lottery page. viewDidLoad lays out the title, the state label with its hidden
 * rounded backdrop and the two phone halves, then makes the first request and starts the poll.
 * Each reply goes through handleLotteryInfo, where requstStatus separates the first reply, which
 * sets only the label and the shake switch, from later ones, which open alerts on a change. That
 * method keeps lotteryStatus_, which shakes read. Alerts are made lazily and tracked in
 * currentShowingAlertView_; result alerts pause the poll through shouldCancelRunLoop until they
 * close.
 */
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"

#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/components/marquee_label.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/screen.h"

namespace {

const ui::Color kShakeGrey = ui::Color::rgb255(136, 136, 136);
const ui::Color kShakeResult = ui::Color::rgb255(51, 194, 190);

}  // namespace

void TVQShakeItOffViewController::viewDidLoad() {
  TVQBaseShakeViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  double w = ui::Screen::main().bounds().size.width;
  auto root = view();
  root->setBackgroundColor(ui::Color::rgb255(230, 233, 238));

  // Tall enough for its 17-point font (16 points clip it).
  titleLabel = ui::Label::make(ui::Rect(0, 40, w, 21));
  titleLabel->setText(kTitleText);
  titleLabel->setFont(ui::Font::system(17));
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  titleLabel->setTextColor(kShakeGrey);
  titleLabel->setBackgroundColor(ui::Color::clear());

  subLabel = ui::Label::make(ui::Rect(0, 73, w, 18));
  subLabel->setFont(ui::Font::system(14));
  subLabel->setTextAlignment(ui::TextAlignment::Center);
  subLabel->setBackgroundColor(ui::Color::clear());
  // A 218 × 32 pill with radius 16, half its height, centred on the label: the label's centre is
  // at y 82, so the pill spans y 66 to 98.
  subLabelBackGroundView = ui::View::make(ui::Rect(0, 0, 218, 32));
  subLabelBackGroundView->layer()->setCornerRadius(16);
  subLabelBackGroundView->setBackgroundColor(ui::Color::rgb255(221, 220, 220));
  subLabelBackGroundView->setCenter(subLabel->center());
  subLabelBackGroundView->setHidden(true);
  // State 0's text in grey until the first reply arrives.
  showStateText(0);
  setNormalStatus();

  upImageView = std::make_shared<ui::ImageView>(ui::Image::named("up"));
  auto up = upImageView->frame();
  // The up half is centred at y 130; the down half starts at its bottom edge so the two meet.
  upImageView->setFrame(ui::Rect((w - up.size.width) / 2, 130, up.size.width, up.size.height));
  downImageView = std::make_shared<ui::ImageView>(ui::Image::named("down"));
  auto down = downImageView->frame();
  downImageView->setFrame(ui::Rect((w - down.size.width) / 2, upImageView->frame().maxY(), down.size.width, down.size.height));

  root->addSubview(titleLabel);
  // Added before the label so the text draws over the pill.
  root->addSubview(subLabelBackGroundView);
  root->addSubview(subLabel);
  root->addSubview(upImageView);
  root->addSubview(downImageView);

  setDelegate(sharedAs<ShakeIfoffDelegate>());
  // Marks the next reply as the first one, which opens no alert.
  requstStatus = 1;
  requestLotteryInfo();
  startTimer();
}

void TVQShakeItOffViewController::viewWillAppear(bool animated) {
  TVQBaseShakeViewController::viewWillAppear(animated);
  // Back on the page: polling starts again (the first appearance has its timer from viewDidLoad).
  if (!poll_.timer()) {
    // Cleared before the poll restarts, after viewDidDisappear set it.
    shouldCancelRunLoop = false;
    startTimer();
  }
}

void TVQShakeItOffViewController::viewWillDisappear(bool animated) {
  TVQBaseShakeViewController::viewWillDisappear(animated);
  if (winFailAlertView_) winFailAlertView_->closeAlertView();
  if (winAlertView_) winAlertView_->closeAlertView();
  // Forgets the current alert only when it is one of the two result alerts just closed.
  if (currentShowingAlertView_ == winFailAlertView_ || currentShowingAlertView_ == winAlertView_) {
    currentShowingAlertView_.reset();
  }
  // The next win makes a fresh win alert; the no-win alert is kept for reuse.
  winAlertView_.reset();
  poll_.stopTimer();
}

void TVQShakeItOffViewController::viewDidDisappear(bool animated) {
  TVQBaseShakeViewController::viewDidDisappear(animated);
  shouldCancelRunLoop = true;
}

// Both hand the poll a strong pointer to the page, so the page must already be owned by a
// shared_ptr.
void TVQShakeItOffViewController::startTimer() { poll_.startTimerFor(sharedAs<TVQShakeItOffViewController>()); }

void TVQShakeItOffViewController::requestLotteryInfo() { poll_.requestFor(sharedAs<TVQShakeItOffViewController>()); }

void TVQShakeItOffViewController::showStateText(std::uint64_t state) {
  // A state the page does not know leaves the label as it is.
  if (state < 3) subLabel->setText(kStateTexts[state]);
}

void TVQShakeItOffViewController::handleLotteryInfo(const std::shared_ptr<BaseResponseSerialization>& holder) {
  if (!holder) {
    // A failed request leaves shaking allowed.
    shakeEnable();
    // Without any state yet the page cannot tell whether the lottery is open: it says the
    // server could not be reached, and the first state that comes is taken as the first.
    const bool unreachable = poll_.unreachable();
    if (unreachable) subLabel->setText(LotteryScreens::kUnreachableText);
    requstStatus = unreachable ? 1 : 0;
    return;
  }
  // infoItem is replaced on every reply, even when the state turns out unchanged below.
  infoItem = TVQShakeItOffDataSource::infoItemOf(holder);
  auto state = TVQShakeItOffDataSource::lotteryStatusOf(infoItem);
  // A missing item counts as not won.
  bool won = infoItem && infoItem->is_win;
  if (requstStatus == 0) {
    // An unchanged state changes nothing on screen, so a repeated win reply does not reopen the
    // win alert.
    if (state == lotteryStatus_) return;
    showStateText(state);
    // Reset to grey first; the result branches below turn it teal and show the pill.
    setNormalStatus();
    if (state == 2) {
      shakeDisable();
    } else {
      shakeEnable();
    }
    // Example: state goes from 1 to 2 with is_win false. The state-2 text shows and shaking is
    // disabled. Then the no-win text replaces it, the no-win alert opens and the label turns teal.
    // A win opens the win alert whatever the new state.
    if (won) {
      showWinAlertView();
      subLabel->setText(kWonText);
      setWinStatus();
    } else if (state == 2) {
      subLabel->setText(kNotWonText);
      showUnWin();
      setWinStatus();
    }
    lotteryStatus_ = state;
  } else if (requstStatus == 1) {
    if (state == 2) {
      shakeDisable();
    } else {
      shakeEnable();
    }
    showStateText(state);
    if (won) {
      subLabel->setText(kWonText);
      setWinStatus();
    } else if (state == 2) {
      subLabel->setText(kNotWonText);
      setWinStatus();
    }
    lotteryStatus_ = state;
  }
  // Any reply with a holder ends first-reply handling; a value other than 0 or 1 only gets reset
  // here.
  requstStatus = 0;
}

void TVQShakeItOffViewController::setNormalStatus() {
  subLabel->setTextColor(kShakeGrey);
  subLabelBackGroundView->setHidden(true);
}

void TVQShakeItOffViewController::setWinStatus() {
  subLabel->setTextColor(kShakeResult);
  subLabelBackGroundView->setHidden(false);
}

void TVQShakeItOffViewController::setSubLabelWithCount(int count) {
  ui::AttributedString text("你今天还剩" + std::to_string(count) + "次摇奖机会");
  text.setColor(kShakeGrey);
  // Colours the character at index 5, just after the five-character prefix. For count 12 the "1"
  // is coloured and the "2" stays grey; a negative count colours the minus sign.
  text.setColor(ui::Color::rgb255(243, 162, 169), ui::Range{5, 1});
  subLabel->setAttributedText(text);
}

// ---- Pieces nothing shows by itself ------------------------------------------------------------

const std::shared_ptr<ui::MarqueeLabel>& TVQShakeItOffViewController::rollLabel() {
  // Made and added once; later calls return the same label without adding the caption again.
  if (rollLabel_) return rollLabel_;
  auto screen = ui::Screen::main().bounds();
  // The label is 15 points tall with its top 240 above the screen bottom; the caption sits 20
  // points higher, at 260 above it.
  rollLabel_ = ui::MarqueeLabel::make(ui::Rect(0, screen.height() - 240, screen.width(), 15), 4);
  rollLabel_->setTextColor(ui::Color::red());
  rollLabel_->setFont(ui::Font::system(10));
  rollLabel_->setMarqueeType(ui::MarqueeType::Continuous);
  rollLabel_->setScrollDuration(15);
  rollLabel_->setAnimationCurve(ui::AnimationCurve::EaseInOut);
  rollLabel_->setLeadingBuffer(30);
  rollLabel_->setTrailingBuffer(20);
  auto caption = ui::Label::make(ui::Rect(10, rollLabel_->frame().minY() - 20, 200, 15));
  caption->setText(kRollCaption);
  caption->setFont(ui::Font::system(10));
  caption->setTextColor(ui::Color::white());
  caption->setBackgroundColor(ui::Color::clear());
  view()->addSubview(caption);
  view()->addSubview(rollLabel_);
  return rollLabel_;
}

const std::shared_ptr<ui::ImageView>& TVQShakeItOffViewController::bgImageView() {
  if (bgImageView_) return bgImageView_;
  bgImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("bg_shaking"));
  bgImageView_->setFrame(view()->bounds());
  bgImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // Index 0 puts it behind every view already there.
  view()->insertSubview(bgImageView_, 0);
  return bgImageView_;
}

const std::shared_ptr<TVQActivityContainerView>& TVQShakeItOffViewController::activityContainerView() {
  if (!activityContainerView_) {
    activityContainerView_ = TVQActivityContainerView::loadView();
    // Set once at creation; a tapped activity calls didActivityClicked.
    activityContainerView_->delegateAcitivity = sharedAs<ActivityContainerViewDelegate>();
  }
  return activityContainerView_;
}

void TVQShakeItOffViewController::initPageByType() {
  if (pageType == 0) {
    view()->addSubview(activityContainerView());
    return;
  }
  // Loaded once; if the layout file yields nothing, no list is added.
  if (!rewardListView_) rewardListView_ = RewardListView::loadView();
  if (!rewardListView_) return;
  rewardListView_->setAutoScroll(true);
  double h = ui::Screen::main().bounds().height();
  // The list's bottom sits 64 points above the screen bottom, the same gap as the switcher: a
  // 200-point list on a 667-point screen spans 403 to 603.
  rewardListView_->setCenter(ui::Point(view()->bounds().width() / 2, h - 64 - rewardListView_->frame().height() / 2));
  view()->addSubview(rewardListView_);
}

void TVQShakeItOffViewController::didActivityClicked() {
  auto page = std::make_shared<TVQShakeItOffViewController>();
  // Type 1 makes initPageByType on the new page pick the winners' list instead of the switcher.
  page->pageType = 1;
  pushNewController(page);
}

// ---- Shakes ----------------------------------------------------------------------------------

void TVQShakeItOffViewController::shakeBegin() {
  // The animation plays on every shake, whatever the state.
  startAnimation();
  // Unreachability wins over the state. State 1 needs nothing here, because the draw goes out when
  // the down animation stops, and state 2 only animates.
  if (poll_.unreachable()) {
    LotteryScreens::showNotice(*this, LotteryScreens::kUnreachableText);
  } else if (lotteryStatus_ == 0) {
    showLotteryClosedAlertView();
  }
}

void TVQShakeItOffViewController::startAnimation() {
  auto half = [](double by) {
    auto animation = ui::BasicAnimation::make("transform.translation.y");
    animation->byValue = by;
    // Out and back with autoreverses: 0.45 s each way, 0.9 s in all, moving kHalfMove points.
    animation->duration = kHalfDuration;
    animation->autoreverses = true;
    animation->timingFunction = ui::TimingFunction::named(ui::TimingFunction::Name::EaseInEaseOut);
    return animation;
  };
  upImageView->layer()->addAnimation(half(-kHalfMove), "up_animation");
  auto down = half(kHalfMove);
  std::weak_ptr<TVQShakeItOffViewController> weak = sharedAs<TVQShakeItOffViewController>();
  // Only the down half reports its end, and the state is read at that moment. A change away from 1
  // during the animation therefore sends no draw, and a page already gone is skipped.
  down->onStop = [weak](const ui::Animation&, bool) {
    auto self = weak.lock();
    if (self && self->lotteryStatus_ == 1) self->lotterySummit();
  };
  downImageView->layer()->addAnimation(down, "down_animation");
}

void TVQShakeItOffViewController::lotterySummit() {
  std::weak_ptr<TVQShakeItOffViewController> weak = sharedAs<TVQShakeItOffViewController>();
  // The callback holds the page weakly and shows the sign-up alert only if the page still exists.
  LotteryScreens::submitDraw(sharedAs<TVQShakeItOffViewController>(), [weak] {
    if (auto self = weak.lock()) self->showSummitAlertView();
  });
}

// ---- Alerts ----------------------------------------------------------------------------------

const std::shared_ptr<TVQWinAlertView>& TVQShakeItOffViewController::winAlertView() {
  // The win alert covers the screen bounds; the other alerts come from their layout files.
  if (!winAlertView_) winAlertView_ = TVQWinAlertView::make(ui::Screen::main().bounds());
  return winAlertView_;
}

const std::shared_ptr<TVQWinFailAlertView>& TVQShakeItOffViewController::winFailAlertView() {
  if (!winFailAlertView_) {
    winFailAlertView_ = ui::Nib::instantiateLast<TVQWinFailAlertView>(TVQWinFailAlertView::kNibName);
  }
  return winFailAlertView_;
}

const std::shared_ptr<SignUpView>& TVQShakeItOffViewController::signUpAlertView() {
  if (!signUpAlertView_) signUpAlertView_ = ui::Nib::instantiateLast<SignUpView>(SignUpView::kNibName);
  return signUpAlertView_;
}

const std::shared_ptr<LotteryClosedAlertView>& TVQShakeItOffViewController::lotteryCloseAlertView() {
  if (!lotteryCloseAlertView_) {
    lotteryCloseAlertView_ = ui::Nib::instantiateLast<LotteryClosedAlertView>(LotteryClosedAlertView::kNibName);
  }
  return lotteryCloseAlertView_;
}

void TVQShakeItOffViewController::closeCurrentShowingAlertView() {
  auto current = currentShowingAlertView_;
  if (!current) return;
  // Only win alerts and LotteryCardAlertView kinds are closed here; any other current view stays
  // shown and stays recorded.
  if (auto win = std::dynamic_pointer_cast<TVQWinAlertView>(current)) {
    win->closeAlertView();
  } else if (auto card = std::dynamic_pointer_cast<LotteryCardAlertView>(current)) {
    card->closeAlertView();
  } else {
    return;
  }
  currentShowingAlertView_.reset();
}

template <class Alert>
void TVQShakeItOffViewController::showResultAlert(const std::shared_ptr<Alert>& alert,
                                                  void (Alert::*show)(std::function<void()>)) {
  closeCurrentShowingAlertView();
  // Shaking and the poll are paused before the alert opens.
  shakeDisable();
  shouldCancelRunLoop = true;
  if (!alert) return;
  std::weak_ptr<TVQShakeItOffViewController> weak = sharedAs<TVQShakeItOffViewController>();
  ((*alert).*show)([weak] {
    if (auto self = weak.lock()) {
      self->currentShowingAlertView_.reset();
      self->shouldCancelRunLoop = false;
    }
  });
  // Recorded after show, so a later result alert can close this one first.
  currentShowingAlertView_ = alert;
}

void TVQShakeItOffViewController::showWinAlertView() {
  showResultAlert(winAlertView(), &TVQWinAlertView::showWinAlertViewCompletion);
}

void TVQShakeItOffViewController::showUnWin() {
  showResultAlert(winFailAlertView(), &TVQWinFailAlertView::showWinFailAlertViewCompletion);
}

template <class Alert>
void TVQShakeItOffViewController::showShakeAgainAlert(const std::shared_ptr<Alert>& alert,
                                                      void (Alert::*show)(std::function<void()>)) {
  if (!alert) return;
  std::weak_ptr<TVQShakeItOffViewController> weak = sharedAs<TVQShakeItOffViewController>();
  ((*alert).*show)([weak] {
    if (auto self = weak.lock()) self->shakeEnable();
  });
  currentShowingAlertView_ = alert;
}

void TVQShakeItOffViewController::showSummitAlertView() {
  // Shaking stops while the sign-up alert shows and comes back when it closes.
  shakeDisable();
  showShakeAgainAlert(signUpAlertView(), &SignUpView::showAlertViewCompletion);
}

void TVQShakeItOffViewController::showLotteryClosedAlertView() {
  // Shaking is not disabled first here, but closing the alert still enables it.
  showShakeAgainAlert(lotteryCloseAlertView(), &LotteryClosedAlertView::showAlertView);
}
