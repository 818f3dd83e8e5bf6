/*
 * Shows the dynamic password strip. TVQGameSecretToolView holds a lock button, a status label, a
 * settings caption and a BHProgressNumberView, which is a row of BHNumberView tiles. The tiles'
 * bars count down the password's seconds, five seconds per tile. The row's own one-second timer
 * drives that countdown. When it reaches zero, the row refills its bars and calls its restart
 * block, which forwards to the strip's restart block. connectTokenRenewal sets that block to
 * download a token, show its password and restart the countdown with the seconds left. It runs the
 * block once straight away, and again on a token-fetch notice while the strip is not timing.
 */
#include "kestrel/security/views/tvq_game_secret_tool_view.h"

#include <cmath>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "platform/base/clock.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

// Seconds between 1970 and the platform's reference date, 1 January 2001.
constexpr double kReferenceDate = 978307200;
constexpr ui::Color kBarColor = ui::Color::rgb255(13, 210, 203);

// Brings base::Clock::now() onto the reference-date scale used by lastCreatePwdTime_.
double secondsSinceReferenceDate() { return base::Clock::now() - kReferenceDate; }

}  // namespace

// ---- BHNumberView -----------------------------------------------------------------------------

BHNumberView::BHNumberView(const ui::Rect& frame) : ui::View(frame) {
  // The rounded corners clip the bar, which starts as large as the tile.
  layer()->setCornerRadius(4);
  setClipsToBounds(true);
  setBackgroundColor(ui::Color::white(51 / 255.0));
  // Its bar counts the password's period down every second: a part of a still screen that redraws.
  layer()->setRedrawsByDesign(true);
  // The bar and the button both fill the tile. Only the bar's width changes later.
  ui::Rect tile(ui::Point(), frame.size);
  progressView_ = ui::View::make(tile);
  progressView_->setBackgroundColor(kBarColor);
  numberButton_ = ui::Button::make(ui::ButtonType::Custom, tile);
  numberButton_->setTitle("3", ui::ControlState::Normal);
  numberButton_->titleLabel()->setFont(ui::Font::system(20));
  // The digit button ignores touches.
  numberButton_->setUserInteractionEnabled(false);
}

std::shared_ptr<BHNumberView> BHNumberView::make(const ui::Rect& frame) {
  auto tile = std::make_shared<BHNumberView>(frame);
  // The bar lies under the button, so the digit stays visible.
  tile->addSubview(tile->progressView_);
  tile->addSubview(tile->numberButton_);
  return tile;
}

void BHNumberView::setText(const std::string& text) { numberButton_->setTitle(text, ui::ControlState::Normal); }

void BHNumberView::setProgress(double progress, bool animation) {
  progress_ = progress;
  ui::Rect frame = progressView_->frame();
  // Only the width changes, so the bar stays anchored at the left. For a 35-point tile, progress
  // 0.6 gives a bar 21 points wide.
  frame.size.width = bounds().size.width * progress;
  auto bar = progressView_;
  if (animation) {
    ui::View::animate(kAnimationDuration, [bar, frame] { bar->setFrame(frame); });
  } else {
    bar->setFrame(frame);
  }
}

void BHNumberView::resetProgress() { setProgress(1, false); }

// Animates the bar back to full width and calls the completion when the animation ends, whether or
// not it finished.
void BHNumberView::resetProgress(std::function<void()> completion) {
  progress_ = 1;
  ui::Rect frame = progressView_->frame();
  frame.size.width = bounds().size.width;
  auto bar = progressView_;
  ui::View::animate(kAnimationDuration, [bar, frame] { bar->setFrame(frame); },
                    [completion = std::move(completion)](bool) {
                      if (completion) completion();
                    });
}

// ---- BHProgressNumberView -----------------------------------------------------------------------

double BHProgressNumberView::tileWidth() {
  // Pixel sizes are compared within half a pixel. On the three listed screens the tile scales with
  // the screen: a width of 375 gives (281.25 − 50) / 6 ≈ 38.54. On any other screen it is 35.
  auto pixels = ui::Screen::main().pixelSize();
  auto is = [&](double w, double h) { return std::fabs(pixels.width - w) < 0.5 && std::fabs(pixels.height - h) < 0.5; };
  if (is(750, 1334) || is(1242, 2208) || is(1125, 2001)) {
    return (ui::Screen::main().bounds().size.width * 0.75 - 50) / 6;
  }
  return 35;
}

std::shared_ptr<BHProgressNumberView> BHProgressNumberView::defaultProgressNumberViewWithString(const std::string& text) {
  double w = tileWidth();
  // The row is six tile widths plus 15 wide and 36 tall. The text is only stored here; the tiles
  // still show their initial title.
  auto row = make(ui::Rect(7, 5, 6 * w + 15, 36));
  row->numberString_ = text;
  row->setBackgroundColor(ui::Color::clear());
  return row;
}

std::shared_ptr<BHProgressNumberView> BHProgressNumberView::make(const ui::Rect& frame) {
  // build runs after make_shared, because startTimingWithMaxUpdateTime returns without starting a
  // timer when sharedAs yields null.
  auto row = std::make_shared<BHProgressNumberView>(frame);
  row->build();
  return row;
}

BHProgressNumberView::BHProgressNumberView(const ui::Rect& frame) : ui::View(frame) {}

// Invalidates any running timer when the row goes away.
BHProgressNumberView::~BHProgressNumberView() { stopTiming(); }

void BHProgressNumberView::build() {
  // The row ignores touches, so taps pass through to the view beneath it.
  setUserInteractionEnabled(false);
  passworldMaxUpdateTime_ = kPeriod;
  // The width is truncated to whole points, so 38.54 becomes 38. Tile i sits at x = i ×
  // (itemWidth_ + itemSpace_).
  itemWidth_ = static_cast<std::int64_t>(std::trunc(tileWidth()));
  for (std::int64_t i = 0; i < kTiles; ++i) {
    auto tile = BHNumberView::make(
        ui::Rect(static_cast<double>(i * (itemWidth_ + itemSpace_)), 0, static_cast<double>(itemWidth_),
                 static_cast<double>(itemHeight_)));
    addSubview(tile);
  }
  // The countdown starts as soon as the row is built.
  startTimingWithMaxUpdateTime(kPeriod);
}

std::shared_ptr<BHNumberView> BHProgressNumberView::tile(size_t index) const {
  // Tiles are found by subview position. Any subview that is not a BHNumberView gives null.
  if (index >= subviews().size()) return nullptr;
  return std::dynamic_pointer_cast<BHNumberView>(subviews()[index]);
}

void BHProgressNumberView::startTimingWithMaxUpdateTime(std::int64_t seconds) {
  auto self = sharedAs<BHProgressNumberView>();
  if (!self) return;
  // A new password restarts the countdown with its own seconds left.
  if (updatePassworldTimer_) {
    stopTiming();
    for (size_t i = 0; i < static_cast<size_t>(kTiles); ++i) {
      if (auto t = tile(i)) t->resetProgress();
    }
  }
  passworldMaxUpdateTime_ = seconds;
  // Common modes: the countdown goes on while the user scrolls.
  updatePassworldTimer_ = base::Timer::scheduled(1.0, true, self, &BHProgressNumberView::tick, true);
  // An immediate update draws the new count without waiting for the first tick.
  updateTimingLabel(nullptr);
}

void BHProgressNumberView::stopTiming() {
  if (updatePassworldTimer_) updatePassworldTimer_->invalidate();
  updatePassworldTimer_.reset();
}

void BHProgressNumberView::updateTimingLabel(base::Timer*) {
  auto self = sharedAs<BHProgressNumberView>();  // the restart block may drop the strip
  // m counts down five seconds per tile. m = 28 gives k = 5 and r = 3, so tile 5 shows 0.6. m = 12
  // gives k = 2 and r = 2, so tile 2 shows 0.4 and tiles 3 onward are emptied. m = 0 gives k = 0
  // and r = 0, which resets the row.
  std::int64_t m = passworldMaxUpdateTime_;
  std::int64_t k = m > 25 ? 5 : m / 5;
  std::int64_t r = m > 25 ? m - 25 : m - 5 * k;
  if (k < 0) k = 0, r = 0;
  // The stored count stops decreasing at 0.
  if (m >= 1) passworldMaxUpdateTime_ = m - 1;
  if (auto t = tile(static_cast<size_t>(k))) t->setProgress(static_cast<double>(r) / 5, true);
  for (std::int64_t i = k + 1; i < kTiles; ++i) {
    if (auto t = tile(static_cast<size_t>(i))) t->setProgress(0, false);
  }
  // The countdown has run out, so the bars are refilled and the restart block runs.
  if (k == 0 && r == 0) resetProgressView();
}

void BHProgressNumberView::resetProgressView() {
  stopTiming();
  for (auto& view : subviews()) {
    if (auto t = std::dynamic_pointer_cast<BHNumberView>(view)) t->resetProgress();
  }
  if (restarTimingCompletion_) {
    // The block is copied before the call, so it stays alive even if it replaces the stored block
    // or releases the row.
    auto restart = restarTimingCompletion_;
    restart();
  }
}

std::vector<std::string> BHProgressNumberView::separateString(const std::string& text) {
  return NSStringAdditions::separateString(text);
}

void BHProgressNumberView::updateSecretString(const std::string& text) {
  auto pieces = separateString(text);
  // At most kTiles pieces are shown; the rest are ignored.
  for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(kTiles); ++i) {
    if (auto t = tile(i)) t->setText(pieces[i]);
  }
}

// ---- TVQGameSecretToolView ------------------------------------------------------------------------

std::shared_ptr<TVQGameSecretToolView> TVQGameSecretToolView::make(const ui::Rect& frame) {
  auto strip = std::make_shared<TVQGameSecretToolView>(frame);
  // initialize runs after make_shared, because it captures a weak pointer obtained through
  // sharedAs.
  strip->initialize();
  return strip;
}

TVQGameSecretToolView::TVQGameSecretToolView(const ui::Rect& frame) : ui::View(frame) {}

TVQGameSecretToolView::~TVQGameSecretToolView() { stopTiming(); }

void TVQGameSecretToolView::initialize() {
  double W = ui::Screen::main().bounds().size.width;
  std::weak_ptr<TVQGameSecretToolView> weak = sharedAs<TVQGameSecretToolView>();

  // The lock button takes a quarter of the screen width and the full strip height. Its icon sits 7
  // points above the button's centre, and its caption 16 points below the icon's bottom.
  scanButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, W * 0.25, kHeight));
  auto lockImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 36, 36));
  lockImage->setImage(ui::Image::named("icon_game_lock"));
  ui::Point middle = scanButton_->center();
  lockImage->setCenter(ui::Point(middle.x, middle.y - 7));
  scanButton_->addSubview(lockImage);
  auto lockTitle = ui::Label::make(ui::Rect(0, 0, scanButton_->frame().size.width, 20));
  lockTitle->setText("游戏锁");
  lockTitle->setFont(ui::Font::system(12));
  lockTitle->setTextColor(ui::Color::white(85 / 255.0));
  lockTitle->setTextAlignment(ui::TextAlignment::Center);
  lockTitle->setCenter(ui::Point(lockImage->center().x, lockImage->frame().maxY() + 16));
  scanButton_->addSubview(lockTitle);
  // The divider sits on the button's right edge.
  auto divider = ui::View::make(ui::Rect(scanButton_->frame().size.width - 1, 0, 0.5, kHeight));
  divider->setBackgroundColor(ui::Color::white(238 / 255.0));
  scanButton_->addSubview(divider);
  // The weak capture keeps the button's target from holding the strip alive.
  scanButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->scanButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(scanButton_);

  // The x position set here is replaced below by the row's left edge.
  serialNumberLabel_ = ui::Label::make(ui::Rect(scanButton_->frame().size.width + 10, 65, 100, 20));
  serialNumberLabel_->setFont(ui::Font::system(12));
  serialNumberLabel_->setTextColor(ui::Color::white(170 / 255.0));
  // Until the host has read the passport, the strip does not know whether protection is on.
  serialNumberLabel_->setText(kUnknownStatusText);
  addSubview(serialNumberLabel_);

  settingButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(frame().maxX() - 60, 65, 60, 20));
  settingButton_->setTitle("设置 >", ui::ControlState::Normal);
  settingButton_->titleLabel()->setFont(ui::Font::system(12));
  settingButton_->setTitleColor(ui::Color::white(85 / 255.0), ui::ControlState::Normal);
  // The settings caption ignores touches, so a tap there reaches the strip's tap recognizer.
  settingButton_->setUserInteractionEnabled(false);
  addSubview(settingButton_);

  // initialize
  resetTimingTextWithMaxUpdateTime(kPeriod);
  setBackgroundColor(ui::Color::white());
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    auto self = weak.lock();
    // Acts only when the recognizer reports the recognized state.
    if (self && recognizer.state() == ui::kGestureRecognized) self->secretDidSelected();
  }));
  // "000000" is only stored as a placeholder. The row's countdown is already running from build.
  numberPropgressView_ = BHProgressNumberView::defaultProgressNumberViewWithString("000000");
  numberPropgressView_->setBackgroundColor(ui::Color::clear());
  // 62.5% of the screen width is the middle of the three quarters to the right of the lock button.
  numberPropgressView_->setCenter(ui::Point(W * 0.625, 41));
  // The strip's block is read when the countdown ends, so a block set later, for example by
  // connectTokenRenewal, takes effect without rewiring the row.
  numberPropgressView_->setRestarTimingCompletion([weak] {
    auto self = weak.lock();
    if (self && self->restarTimingCompletion_) {
      auto restart = self->restarTimingCompletion_;
      restart();
    }
  });
  addSubview(numberPropgressView_);
  // Aligns the status label with the row's left edge.
  ui::Rect label = serialNumberLabel_->frame();
  label.origin.x = numberPropgressView_->frame().origin.x;
  serialNumberLabel_->setFrame(label);
  auto bottomLine = ui::View::make(ui::Rect(0, frame().size.height - 0.5, frame().size.width, 0.5));
  bottomLine->setBackgroundColor(ui::Color::white(225 / 255.0));
  addSubview(bottomLine);
}

void TVQGameSecretToolView::startTimingWithMaxUpdateTime(std::int64_t seconds) {
  numberPropgressView_->startTimingWithMaxUpdateTime(seconds);
}

void TVQGameSecretToolView::updateDynamicPassword(const std::string& password) {
  numberPropgressView_->updateSecretString(password);
}

void TVQGameSecretToolView::updateSerialNumber(const std::optional<std::string>& text) {
  // No text leaves the current one, which starts as kUnknownStatusText.
  if (text) serialNumberLabel_->setText(*text);
}

void TVQGameSecretToolView::refreshPwd() {
  // When more than kPeriod seconds have passed since lastCreatePwdTime_, the count is forced to 0.
  // updateTimingLabel then takes it below zero, which runs the restart block.
  if (secondsSinceReferenceDate() - static_cast<double>(lastCreatePwdTime_) > kPeriod) {
    passworldMaxUpdateTime_ = 0;
    updateTimingLabel();
  }
}

void TVQGameSecretToolView::stopTiming() {
  if (updatePassworldTimer_) updatePassworldTimer_->invalidate();
  updatePassworldTimer_.reset();
}

void TVQGameSecretToolView::resetTimingTextWithMaxUpdateTime(std::int64_t seconds) {
  passworldMaxUpdateTime_ = seconds;
  updateTimingLabelWithTime(seconds);
}

void TVQGameSecretToolView::updateTimingLabelWithTime(std::int64_t seconds) {
  if (auto label = timingLabel_.lock()) label->setText("密码将在" + std::to_string(seconds) + "秒后更新");
}

void TVQGameSecretToolView::updateTimingLabel() {
  auto self = sharedAs<TVQGameSecretToolView>();
  // The count goes below zero only when it was already 0. That stops the timer, runs the restart
  // block, and records the time in whole seconds since the reference date.
  --passworldMaxUpdateTime_;
  if (passworldMaxUpdateTime_ < 0) {
    stopTiming();
    if (restarTimingCompletion_) {
      auto restart = restarTimingCompletion_;
      restart();
    }
    lastCreatePwdTime_ = static_cast<std::int64_t>(std::trunc(secondsSinceReferenceDate()));
  } else {
    updateTimingLabelWithTime(passworldMaxUpdateTime_);
  }
}

void TVQGameSecretToolView::secretDidSelected() {
  // The statistics event is recorded before the callback runs.
  TVQGameStaticsManager::sharedManager()->event("WANT_LOGIN_CLICK_COUNT");
  if (didSelectedSecretCompletion_) didSelectedSecretCompletion_();
}

void TVQGameSecretToolView::scanButtonClicked() {
  if (DidClickedGameLockBlock_) DidClickedGameLockBlock_();
}

void TVQGameSecretToolViews::connectTokenRenewal(const std::shared_ptr<TVQGameSecretToolView>& strip) {
  std::weak_ptr<TVQGameSecretToolView> weak = strip;
  // Captures the strip weakly. A strip that is gone, or a null token, ends the callback without
  // changes.
  auto renew = [weak] {
    TVQAuthTokenManager::sharedManager()->downLoadToken([weak](const std::shared_ptr<AuthToken>& token) {
      auto self = weak.lock();
      if (!self || !token) return;
      std::int32_t left = 0;
      // genOTPWithLeftSeconds fills left, and the countdown then restarts from that many seconds.
      self->updateDynamicPassword(token->genOTPWithLeftSeconds(&left));
      self->startTimingWithMaxUpdateTime(left);
    });
  };
  // The block is installed before the first run, so every countdown that ends asks for a fresh
  // token.
  strip->setRestarTimingCompletion(renew);
  renew();
  FetchAgain::observe(strip, TVQAuthTokenManager::kTokenFetch, [weak, renew] {
    // Renews only while the strip reports that it is not timing, so a running countdown is not
    // restarted.
    if (auto self = weak.lock(); self && !self->isTiming()) renew();
  });
}

// ---- TVQGameSecretButton ------------------------------------------------------------------------------

std::shared_ptr<TVQGameSecretButton> TVQGameSecretButton::make(const ui::Rect& frame) {
  auto button = std::make_shared<TVQGameSecretButton>(frame);
  button->setup();
  return button;
}

void TVQGameSecretButton::setup() {
  // Six 40-point tiles placed 50 points apart from x = 5. Their tags run from 100 to 105, which is
  // how updateText finds them.
  for (long i = 0; i < 6; ++i) {
    auto tile = ui::Button::make(ui::ButtonType::Custom, ui::Rect(50.0 * static_cast<double>(i) + 5, 0, 40, 40));
    tile->setBackgroundImage(ui::Image::named("icon_dynamic_number"), ui::ControlState::Normal);
    tile->setTag(100 + i);
    tile->setTitleColor(ui::Color::white(0.081), ui::ControlState::Normal);
    tile->titleLabel()->setFont(ui::Font::system(30));
    tile->setUserInteractionEnabled(false);
    addSubview(tile);
  }
}

void TVQGameSecretButton::updateSecretString(const std::string& text) {
  auto pieces = NSStringAdditions::separateString(text);
  // There is no upper bound here. A piece whose tag finds no button is skipped by the cast check
  // in updateText.
  for (size_t i = 0; i < pieces.size(); ++i) updateText(pieces[i], static_cast<long>(i));
}

void TVQGameSecretButton::updateText(const std::string& text, long index) {
  if (auto tile = std::dynamic_pointer_cast<ui::Button>(viewWithTag(100 + index))) {
    tile->setTitle(text, ui::ControlState::Normal);
  }
}
