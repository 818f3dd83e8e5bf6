/*
 * Builds the widget's view from a scan button, a digit row, a progress bar, a link icon and a
 * title carousel, wired to the controller's blocks through weak references. A repeating one-second
 * timer counts passworldMaxUpdateTime_ down, and each tick moves the bar toward full. When the
 * count drops below zero, the timer stops and restarTimingCompletion_ runs, so the controller can
 * show the next password and start a new countdown. While the widget is locked, every tick runs
 * that block as well. updateProgressView and refreshPwd restore the bar on an appearance and force
 * a restart when more than a period has passed since the last password.
 */
#include "vesko/views/qztvq_game_secret_tool_view.h"

#include <cmath>

#include "platform/base/clock.h"
#include "platform/ui/gestures/recognizers.h"
#include "vesko/today_widget_globals.h"

namespace {

// Seconds between 1970 and the platform's reference date, 1 January 2001.
constexpr double kReferenceDate = 978307200;
constexpr double kSideMargin = 50;
constexpr double kScanSize = 33;
constexpr double kScanTop = 18;
constexpr double kDigitsTop = 12.5;
constexpr double kDigitsHeight = 44;
constexpr double kDigitsToScan = 10;
constexpr double kRowGap = 12;
constexpr double kBarHeight = 2;
constexpr double kIconSize = 14;
constexpr double kIconToTitles = 5;
constexpr double kCaptionHeight = 14;
// The carousel reaches this far above and below the caption's 14 points, so that a 13-point
// CJK line (taller than 14 points in the system font) is not cut.
constexpr double kCaptionOverhang = 4;
constexpr double kCarouselInterval = 3;

std::int64_t secondsSinceReferenceDate() {
  // Whole seconds since 2001, the scale that lastCreatePwdTime_ is kept in, so refreshPwd compares
  // like with like.
  return static_cast<std::int64_t>(std::trunc(base::Clock::now() - kReferenceDate));
}

}  // namespace

std::shared_ptr<QZTVQGameSecretToolView> QZTVQGameSecretToolView::make(const ui::Rect& frame) {
  auto view = std::make_shared<QZTVQGameSecretToolView>(Key(), frame);
  view->initialize();
  return view;
}

QZTVQGameSecretToolView::QZTVQGameSecretToolView(Key, const ui::Rect& frame) : ui::View(frame) {
  // The button is made here but attached in initialize, which needs the view to be shared.
  scanButton_ = ui::Button::make(ui::ButtonType::Custom);
  scanButton_->setImage(ui::Image::named("td_scan"), ui::ControlState::Normal);
}

QZTVQGameSecretToolView::~QZTVQGameSecretToolView() { stopTiming(); }

void QZTVQGameSecretToolView::initialize() {
  // Guards against a second run when both make() and awakeFromNib reach this method.
  if (initialized_) return;
  initialized_ = true;
  // Subviews are added once the view is shared: they hold it as their superview.
  addSubview(scanButton_);
  // The targets and gestures capture weak references, so the subviews the view owns do not keep
  // the view alive.
  std::weak_ptr<QZTVQGameSecretToolView> weak = sharedAs<QZTVQGameSecretToolView>();
  scanButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->scanButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);

  secretButtonView_ = QZTVQGameScretSegmentView::make(QZTVQGameScretSegmentView::firstText());
  // The digits and the whole view share one action, which runs secretDidSelected only once the tap
  // is recognised.
  auto selectAction = [weak](ui::GestureRecognizer& recognizer) {
    auto self = weak.lock();
    if (self && recognizer.state() == ui::kGestureRecognized) self->secretDidSelected();
  };
  secretButtonView_->addGestureRecognizer(ui::TapGestureRecognizer::make(selectAction));

  timingProgressBar_ = TVQProgressView::make();
  timingProgressBar_->setTintColor(ui::Color(11 / 255.0, 210 / 255.0, 204 / 255.0, 1));

  // Starts with 30 seconds left, so the bar begins at (30 − 30) / 30 = 0.
  resetTimingTextWithMaxUpdateTime(kPeriod);
  setBackgroundColor(ui::Color::white());
  addGestureRecognizer(ui::TapGestureRecognizer::make(selectAction));
  addSubview(secretButtonView_);
  addSubview(timingProgressBar_);

  linkIcon_ = std::make_shared<ui::ImageView>(ui::Image::named("td_link"));
  addSubview(linkIcon_);

  // `weak` is handed to the carousel, so title taps reach didSelectItemAtIndex.
  titleDisplayView_ = ui::CaptionCarousel::make(ui::Rect(0, 0, 100, 20), weak);
  titleDisplayView_->setCaptionTextColor(ui::Color::white());
  titleDisplayView_->setCaptionFont(ui::Font::system(13));
  titleDisplayView_->setCaptionBackgroundColor(ui::Color::clear());
  titleDisplayView_->setBackgroundColor(ui::Color::clear());
  titleDisplayView_->setScrollDirection(ui::InfinitePagingDirection::Vertical);
  titleDisplayView_->setAutoScrollInterval(kCarouselInterval);
  titleDisplayView_->setCaptionHeight(kCaptionHeight + 2 * kCaptionOverhang);
  addSubview(titleDisplayView_);
}

void QZTVQGameSecretToolView::layoutSubviews() {
  double width = bounds().size.width;
  // Example: at width 375, the scan button sits at x 292, y 18–51. The digits start at x 50 and
  // are 292 − 10 − 50 = 232 wide. The bar is at y 63, 275 wide; the icon is at y 77; the titles
  // are at x 69, y 73, 256 wide and 22 high.
  ui::Rect scan(width - kScanSize - kSideMargin, kScanTop, kScanSize, kScanSize);
  scanButton_->setFrame(scan);
  secretButtonView_->setFrame(
      ui::Rect(kSideMargin, kDigitsTop, scan.origin.x - kDigitsToScan - kSideMargin, kDigitsHeight));
  ui::Rect bar(secretButtonView_->frame().origin.x, scan.maxY() + kRowGap, width - 2 * kSideMargin, kBarHeight);
  timingProgressBar_->setFrame(bar);
  ui::Rect icon(kSideMargin, bar.maxY() + kRowGap, kIconSize, kIconSize);
  linkIcon_->setFrame(icon);
  double titlesX = icon.maxX() + kIconToTitles;
  titleDisplayView_->setFrame(ui::Rect(titlesX, icon.origin.y - kCaptionOverhang, width - titlesX - kSideMargin,
                                       kCaptionHeight + 2 * kCaptionOverhang));
  titleDisplayView_->setCaptionHeight(kCaptionHeight + 2 * kCaptionOverhang);
}

void QZTVQGameSecretToolView::setTapViewWhenLocked(Block block) {
  tapViewWhenLocked_ = std::move(block);
  std::weak_ptr<QZTVQGameSecretToolView> weak = sharedAs<QZTVQGameSecretToolView>();
  // While locked, a touch on the digits runs restarTimingCompletion_ in place of the caller's
  // block.
  secretButtonView_->setTapViewWhenLocked([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (TodayWidgetGlobals::shared().kIsLocked) {
      if (self->restarTimingCompletion_) self->restarTimingCompletion_();
    } else if (self->tapViewWhenLocked_) {
      self->tapViewWhenLocked_();
    }
  });
}

void QZTVQGameSecretToolView::setTitlesArray(std::vector<std::string> titles) {
  titlesArray_ = std::move(titles);
  titleDisplayView_->setTitles(titlesArray_);
}

// ---- Countdown ------------------------------------------------------------------------------

void QZTVQGameSecretToolView::startTimingWithMaxUpdateTime(std::int64_t seconds) {
  // A running countdown is left as it is, and `seconds` is ignored.
  if (updatePassworldTimer_) return;
  auto self = sharedAs<QZTVQGameSecretToolView>();
  if (!self) return;
  // Common modes: the countdown goes on while the user scrolls the Today view.
  updatePassworldTimer_ = base::Timer::scheduled(1, true, self, &QZTVQGameSecretToolView::tick, true);
  resetTimingTextWithMaxUpdateTime(seconds);
}

void QZTVQGameSecretToolView::stopTiming() {
  if (updatePassworldTimer_) updatePassworldTimer_->invalidate();
  updatePassworldTimer_.reset();
}

void QZTVQGameSecretToolView::resetTimingTextWithMaxUpdateTime(std::int64_t seconds) {
  passworldMaxUpdateTime_ = seconds;
  updateTimingLabelWithTime(seconds);
}

void QZTVQGameSecretToolView::updateTimingLabelWithTime(std::int64_t seconds) {
  // Example: 30 seconds left gives 0, 10 left gives 20/30 ≈ 0.67, and 0 left gives a full bar.
  double fraction = static_cast<double>(kPeriod - seconds) / static_cast<double>(kPeriod);
  timingProgressBar_->updateProgress(fraction, true);
  lastProgress_ = fraction;
}

void QZTVQGameSecretToolView::updateTimingLabel(base::Timer*) {
  // The restart step may replace the timer; this view stays alive until the tick is done.
  auto self = sharedAs<QZTVQGameSecretToolView>();
  // The decrement comes first: with 1 left, a tick gives 0 and a full bar, and the next tick gives
  // −1 and restarts. A count of n therefore ends on tick n + 1.
  --passworldMaxUpdateTime_;
  if (TodayWidgetGlobals::shared().kIsLocked && restarTimingCompletion_) {
    // The block is copied so it stays alive even if running it replaces restarTimingCompletion_.
    auto restart = restarTimingCompletion_;
    restart();
  }
  if (passworldMaxUpdateTime_ < 0) {
    // The timer stops before the restart, because startTimingWithMaxUpdateTime returns early while
    // a timer exists.
    stopTiming();
    if (restarTimingCompletion_) {
      auto restart = restarTimingCompletion_;
      restart();
    }
    lastCreatePwdTime_ = secondsSinceReferenceDate();
  } else {
    updateTimingLabelWithTime(passworldMaxUpdateTime_);
  }
}

void QZTVQGameSecretToolView::updateProgressView() {
  timingProgressBar_->updateProgress(lastProgress_, false);
  refreshPwd();
}

void QZTVQGameSecretToolView::refreshPwd() {
  // Example: with lastCreatePwdTime_ at 1000 and now at 1031, 31 > 30, so the count becomes 0 and
  // the immediate tick takes it to −1 and restarts. While lastCreatePwdTime_ is still 0, any call
  // restarts.
  if (secondsSinceReferenceDate() - lastCreatePwdTime_ > kPeriod) {
    passworldMaxUpdateTime_ = 0;
    // The timer argument is unused by the tick, so null is passed.
    updateTimingLabel(nullptr);
  }
}

// ---- Digits ---------------------------------------------------------------------------------

void QZTVQGameSecretToolView::updateDynamicPassword(const std::string& password) {
  secretButtonView_->updateSecretString(password);
}

void QZTVQGameSecretToolView::showUnlockText() { secretButtonView_->showUnlockText(); }

void QZTVQGameSecretToolView::showCompatibleWithV_1_5() {
  secretButtonView_->setTextToShow(QZTVQGameScretSegmentView::compatibleText());
}

// ---- Actions --------------------------------------------------------------------------------

void QZTVQGameSecretToolView::scanButtonClicked() {
  if (scanButtonClickedBlock_) scanButtonClickedBlock_();
}

void QZTVQGameSecretToolView::didSelectItemAtIndex(ui::CaptionCarousel&, long index) {
  if (displayTitleClickedBlock_) displayTitleClickedBlock_(index);
}

void QZTVQGameSecretToolView::secretDidSelected() {
  if (didSelectedSecretCompletion_) didSelectedSecretCompletion_();
}
