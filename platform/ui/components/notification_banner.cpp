/*
 * The constructor makes the two labels, and the first show() builds the window, sized from the
 * main screen and kept afterwards, adding the labels and a tap that dismisses. Each show() sets
 * new texts, unhides the window and starts a fresh timer. dismiss() stops the timer and only hides
 * the window, so the next banner reuses it.
 */
#include "platform/ui/components/notification_banner.h"

#include "platform/base/process_state.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace ui {
namespace {

constexpr double kBannerInset = 8;
constexpr double kBannerPadding = 12;
constexpr double kBannerTitleHeight = 20;
constexpr double kBannerTextLines = 2;
constexpr double kBannerTextSize = 14;

}  // namespace

NotificationBanner& NotificationBanner::shared() {
  static base::SingletonSlot<NotificationBanner> slot;
  return *slot.get();
}

NotificationBanner::NotificationBanner() {
  title_ = Label::make();
  title_->setFont(Font::boldSystem(kBannerTextSize));
  title_->setTextColor(Color::white());
  text_ = Label::make();
  text_->setFont(Font::system(kBannerTextSize));
  text_->setTextColor(Color::white());
  text_->setNumberOfLines(static_cast<int>(kBannerTextLines));
}

NotificationBanner::~NotificationBanner() {
  if (timer_) timer_->invalidate();
  if (window_) window_->setHidden(true);
}

void NotificationBanner::show(const std::string& title, const std::string& text) {
  if (!window_) {
    // The screen width less the 8-point inset on each side, so a 320-point screen gives a
    // 304-point banner.
    const double width = Screen::main().bounds().width() - 2 * kBannerInset;
    // Room for two lines of the text label's font, plus the 20-point title row and 12 points of
    // padding above and below.
    const double textHeight = kBannerTextLines * text_->font().lineHeight();
    window_ = std::make_shared<HUDWindow>(
        Rect(kBannerInset, kBannerInset, width, kBannerPadding * 2 + kBannerTitleHeight + textHeight));
    window_->setWindowLevel(kWindowLevel);
    window_->setBackgroundColor(Color(0.12, 0.12, 0.12, 0.92));
    window_->layer()->setCornerRadius(12);
    window_->setClipsToBounds(true);
    title_->setFrame(Rect(kBannerPadding, kBannerPadding, width - 2 * kBannerPadding, kBannerTitleHeight));
    text_->setFrame(Rect(kBannerPadding, kBannerPadding + kBannerTitleHeight, width - 2 * kBannerPadding, textHeight));
    window_->addSubview(title_);
    window_->addSubview(text_);
    window_->addGestureRecognizer(TapGestureRecognizer::make([this](GestureRecognizer&) { dismiss(); }));
  }
  title_->setText(title);
  text_->setText(text);
  window_->setHidden(false);
  // Without this, the timer from an earlier banner would still fire and cut the new one short.
  if (timer_) timer_->invalidate();
  timer_ = base::Timer::scheduled(kShowSeconds, false, [this](base::Timer&) { dismiss(); }, true);
}

void NotificationBanner::dismiss() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (window_) window_->setHidden(true);
}

}  // namespace ui
