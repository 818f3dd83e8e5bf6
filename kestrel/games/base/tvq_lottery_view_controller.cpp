/*
 * Runs the lottery behind a screen. The poll object fetches the state and hands each reply to
 * handleLotteryInfo, which stores lotteryStatus_ and reports changes. A counted shake is
 * re-enabled at once by the begin block and then dispatched on that state to a draw, a notice or
 * the close block. PlayerLotteryView is the player's overlay card; its setters defer the redraw to
 * the main queue, and its close button hides it and tells its delegate.
 */
#include "kestrel/games/base/tvq_lottery_view_controller.h"

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/base/run_loop.h"

// ---- TVQLotteryViewController ----------------------------------------------------------------

void TVQLotteryViewController::viewDidLoad() {
  TVQBaseShakeViewController::viewDidLoad();
  // The screen owns the block, so it captures a weak pointer rather than keeping the screen alive
  // through itself.
  std::weak_ptr<TVQLotteryViewController> weak = sharedAs<TVQLotteryViewController>();
  didShakeBeginBlock = [weak] {
    if (auto self = weak.lock()) {
      // Re-enabling before shakeBegin lets the next shake count right away and lets motionEnded
      // pass shakeEnd to the delegate.
      self->shakeEnable();
      self->shakeBegin();
    }
  };
  // requstStatus 1 marks the first request, so its reply is reported whatever its state.
  requstStatus = 1;
  requestLotteryInfo();
}

void TVQLotteryViewController::viewWillAppear(bool animated) {
  TVQBaseShakeViewController::viewWillAppear(animated);
  shouldCancelRunLoop = false;
  // startAutoPerformRunLoop starts a timer only when there is none, so dropping the old one first
  // always yields a fresh timer.
  poll_.stopTimer();
  startAutoPerformRunLoop();
}

void TVQLotteryViewController::viewWillDisappear(bool animated) {
  TVQBaseShakeViewController::viewWillDisappear(animated);
  poll_.stopTimer();
}

void TVQLotteryViewController::viewDidDisappear(bool animated) {
  TVQBaseShakeViewController::viewDidDisappear(animated);
  shouldCancelRunLoop = true;
}

void TVQLotteryViewController::startAutoPerformRunLoop() { poll_.startTimerFor(sharedAs<TVQLotteryViewController>()); }

void TVQLotteryViewController::requestLotteryInfo() { poll_.requestFor(sharedAs<TVQLotteryViewController>()); }

void TVQLotteryViewController::handleLotteryInfo(const std::shared_ptr<BaseResponseSerialization>& holder) {
  // A failed poll ends the first-request phase and enables shaking, but leaves the state and
  // infoItem untouched.
  if (!holder) {
    shakeEnable();
    requstStatus = 0;
    return;
  }
  // infoItem is replaced by every reply, even one that then reports nothing.
  infoItem = TVQShakeItOffDataSource::infoItemOf(holder);
  auto state = TVQShakeItOffDataSource::lotteryStatusOf(infoItem);
  // Later replies with an unchanged state are dropped. For example, 1 followed by 1 does nothing,
  // while 1 followed by 2 reports the item and stores 2.
  if (requstStatus == 0 && state == lotteryStatus_) return;
  if (requstStatus == 0 || requstStatus == 1) {
    if (didLotteryStatusChangedBlock) {
      auto block = didLotteryStatusChangedBlock;
      block(infoItem, 1);
    }
    lotteryStatus_ = state;
  }
  requstStatus = 0;
}

void TVQLotteryViewController::shakeBegin() {
  // An unreachable poll is checked before the not-open state. In state 2, with the poll reachable,
  // a shake does nothing.
  if (lotteryStatus_ == 1) {
    lotterySummit();
  } else if (poll_.unreachable()) {
    LotteryScreens::showNotice(*this, LotteryScreens::kUnreachableText);
  } else if (lotteryStatus_ == 0) {
    LotteryScreens::showNotice(*this, kNotOpenText);
    if (didLotteryCloseBlock) {
      auto block = didLotteryCloseBlock;
      block();
    }
  }
}

void TVQLotteryViewController::lotterySummit() {
  auto self = sharedAs<TVQLotteryViewController>();
  std::weak_ptr<TVQLotteryViewController> weak = self;
  // The draw is submitted only when the login check reports a login and the screen still exists;
  // the screen is passed along to the check.
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto screen = weak.lock();
        if (!loggedIn || !screen) return;
        // A fresh weak pointer keeps the draw's completion from holding the screen; the notice
        // shows only if it still exists.
        std::weak_ptr<TVQLotteryViewController> again = screen;
        LotteryScreens::submitDraw(screen, [again] {
          if (auto shown = again.lock()) LotteryScreens::showNotice(*shown, kDrawRecordedText);
        });
      },
      self);
}

// ---- PlayerLotteryView -------------------------------------------------------------------------

std::shared_ptr<PlayerLotteryView> PlayerLotteryView::LotteryCloseView() {
  return std::make_shared<PlayerLotteryView>(ui::Rect(0, 0, kSide, kSide));
}

PlayerLotteryView::PlayerLotteryView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color(0, 0, 0, 0.8));
  layer()->setCornerRadius(15);
  // Each getter builds its subview on first call, so these adds create all three, with the close
  // button added last.
  addSubview(titleLabel());
  addSubview(imageView());
  addSubview(closeButton());
}

const std::shared_ptr<ui::Label>& PlayerLotteryView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = ui::Label::make(ui::Rect(0, 30, frame().size.width, 20));
    titleLabel_->setFont(ui::Font::system(15));
    titleLabel_->setTextColor(ui::Color::rgb255(238, 238, 238));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setText(kTitle);
  }
  return titleLabel_;
}

const std::shared_ptr<ui::ImageView>& PlayerLotteryView::imageView() {
  if (!imageView_) {
    imageView_ = ui::ImageView::make(ui::Rect(0, 0, 140, 140));
    // Centred in the card; for the 240 × 240 card that is (120, 120).
    imageView_->setCenter(ui::Point(frame().size.width / 2, frame().size.height / 2));
    imageView_->setImage(ui::Image::named("icon_player_shake_close.png"));
  }
  return imageView_;
}

const std::shared_ptr<ui::Button>& PlayerLotteryView::closeButton() {
  if (!closeButton_) {
    // 20 points square, 10 points from the top and right edges: x = 240 − 30 = 210 on the standard
    // card, with its touch area enlarged by 10.
    closeButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(frame().size.width - 30, 10, 20, 20));
    closeButton_->setImage(ui::Image::named("icon_player_shake_closeBtn"), ui::ControlState::Normal);
    UIButtonEnlargeArea::setEnlargeEdge(*closeButton_, 10);
    // The button lives in this view, so the view is there whenever the button is tapped.
    closeButton_->addTarget([this](ui::Control&, const ui::Event*) { hideLotteryView(); },
                            ui::ControlEvent::TouchUpInside);
  }
  return closeButton_;
}

void PlayerLotteryView::show(const std::string& imageName, const std::string& title) {
  // An empty name keeps the current picture, which is how setStatus handles states above 2.
  if (!imageName.empty()) imageView()->setImage(ui::Image::named(imageName));
  titleLabel()->setText(title);
}

void PlayerLotteryView::setStatus(unsigned long status) {
  std::weak_ptr<PlayerLotteryView> weak = sharedAs<PlayerLotteryView>();
  // Applied later on the main queue through a weak pointer, so a view freed in between is left
  // alone and status() returns the old value until then.
  base::RunLoop::main().async([weak, status] {
    auto self = weak.lock();
    if (!self) return;
    self->status_ = status;
    switch (status) {
      case 0: return self->show("icon_player_shake_close.png", kTitle);
      case 1: return self->show("icon_player_shake_begin.png", kTitle);
      case 2: return self->show("icon_player_shake_end.png", kEndedTitle);
      default: return self->show("", kTitle);
    }
  });
}

void PlayerLotteryView::setIsWin(bool isWin) {
  std::weak_ptr<PlayerLotteryView> weak = sharedAs<PlayerLotteryView>();
  base::RunLoop::main().async([weak, isWin] {
    auto self = weak.lock();
    if (!self) return;
    self->isWin_ = isWin;
    // Every change of the win flag also resets the title.
    self->show(isWin ? "icon_player_shake_win.png" : "icon_player_shake_unwin.png", kTitle);
  });
}

void PlayerLotteryView::hideLotteryView() {
  // keep holds the view while the delegate runs, in case didCloseClicked removes it.
  auto keep = shared_from_this();
  setHidden(true);
  if (auto listener = delegate()) listener->didCloseClicked();
}
