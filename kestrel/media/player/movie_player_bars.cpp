/*
 * Builds the player's bars: a top bar with close, title, favourites, danmaku-setting and
 * movie-list controls; a seek slider with a buffer bar along its track; a bottom bar with play,
 * elapsed and total time, the slider and buttons on the right; and a white input bar that follows
 * the keyboard. Accessors create controls lazily, and controls are added when the bar is made or
 * first placed in a superview, so layout code expects make() or those accessors to have run. Taps
 * report to weakly held delegates. While the video plays, the bottom bar samples the player on a
 * one-shot timer that updateControl re-arms.
 */
#include "kestrel/media/player/movie_player_bars.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/views/text_notice.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/image/image.h"

namespace {

// 80% opaque black behind the top bar and the bottom bar's container.
const ui::Color kBarBlack = ui::Color(0, 0, 0, 0.8);
constexpr double kBarButtonSide = 40;

// A 40-point square custom button; a null name leaves that state without an image.
std::shared_ptr<ui::Button> barButton(const char* normal, const char* selected) {
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, kBarButtonSide, kBarButtonSide));
  if (normal) button->setImage(ui::Image::named(normal), ui::ControlState::Normal);
  if (selected) button->setImage(ui::Image::named(selected), ui::ControlState::Selected);
  return button;
}

// A 32 by 20 label in 12-point white at the given opacity; fitLabel widens it later.
std::shared_ptr<ui::Label> timeLabel(double alpha, ui::TextAlignment alignment) {
  auto label = ui::Label::make(ui::Rect(0, 0, 32, 20));
  label->setFont(ui::Font::system(12));
  label->setTextColor(ui::Color::white(1, alpha));
  label->setTextAlignment(alignment);
  return label;
}

// Widens (never narrows below the given width) a label to its text at its height.
void fitLabel(ui::Label& label, double minimumWidth) {
  auto f = label.frame();
  // Example: text 40.3 points wide gives 43; short text keeps the minimum, 32 wherever this file
  // calls it.
  double width = std::max(minimumWidth, std::ceil(ui::textWidth(label.text(), label.font())) + 2);
  label.setFrame(ui::Rect(f.origin.x, f.origin.y, width, f.size.height));
}

}  // namespace

bool isLiveDuration(double duration) {
  // These durations count as live: updateControl then shows --:-- and hides the slider.
  return !std::isfinite(duration) || duration <= 0 || duration >= static_cast<double>(FLT_MAX);
}

std::string moviePlayerTimeText(double seconds) {
  // Bad or huge values show as 00:00.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9) seconds = 0;
  // Rounds to the nearest second and never wraps minutes into hours: 3725.4 s shows as 62:05.
  long long whole = static_cast<long long>(std::floor(seconds + 0.5));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
  return text;
}

// ---- Top bar -----------------------------------------------------------------------------

MoviePlayerTopBarView::MoviePlayerTopBarView(const ui::Rect& frame, const std::string& title) : ui::View(frame) {
  setBackgroundColor(kBarBlack);
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // titleLabel() creates the label on its first call, so the constructor can set its text before
  // make() adds it.
  titleLabel()->setText(title);
}

std::shared_ptr<MoviePlayerTopBarView> MoviePlayerTopBarView::make(const ui::Rect& frame, const std::string& title) {
  auto bar = std::make_shared<MoviePlayerTopBarView>(frame, title);
  // Build the bar through make(): layoutSubviews uses closeButton_, titleLabel_ and
  // favoritesButton_ directly, and these calls are what create them.
  bar->addSubview(bar->closeButton());
  bar->addSubview(bar->titleLabel());
  bar->addSubview(bar->favoritesButton());
  return bar;
}

const std::shared_ptr<ui::Button>& MoviePlayerTopBarView::closeButton() {
  if (!closeButton_) {
    closeButton_ = barButton("icon_video_close", nullptr);
    // The tap is reported only if the delegate is still alive.
    closeButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      if (auto d = delegate.lock()) d->closeMovieViewer(static_cast<ui::Button&>(c));
    }, ui::ControlEvent::TouchUpInside);
  }
  return closeButton_;
}

const std::shared_ptr<ui::Label>& MoviePlayerTopBarView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = ui::Label::make();
    titleLabel_->setTextColor(ui::Color::white(1));
    titleLabel_->setFont(ui::Font::system(15));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  }
  return titleLabel_;
}

const std::shared_ptr<ui::Button>& MoviePlayerTopBarView::favoritesButton() {
  if (!favoritesButton_) {
    favoritesButton_ = barButton("icon_unlike", "icon_like");
    // The favourite state flips only after the login check in favoritesTapped.
    favoritesButton_->addTarget([this](ui::Control&, const ui::Event*) { favoritesTapped(); }, ui::ControlEvent::TouchUpInside);
  }
  return favoritesButton_;
}

const std::shared_ptr<ui::Button>& MoviePlayerTopBarView::showSettingButton() {
  if (!showSettingButton_) {
    showSettingButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 100, kBarButtonSide));
    // The title follows the selected state, which each tap flips before the delegate is told.
    showSettingButton_->setTitle("关闭弹幕", ui::ControlState::Normal);
    showSettingButton_->setTitle("打开弹幕", ui::ControlState::Selected);
    showSettingButton_->setTitleColor(ui::Color::white(1), ui::ControlState::Normal);
    // Hidden until playStateChanged sees the Playing state.
    showSettingButton_->setHidden(true);
    showSettingButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      c.setSelected(!c.isSelected());
      if (auto d = delegate.lock()) d->showSetting(static_cast<ui::Button&>(c));
    }, ui::ControlEvent::TouchUpInside);
  }
  return showSettingButton_;
}

const std::shared_ptr<ui::Button>& MoviePlayerTopBarView::showMovieListButton() {
  if (!showMovieListButton_) {
    showMovieListButton_ = ui::Button::make(ui::ButtonType::System, ui::Rect(0, 0, kBarButtonSide, kBarButtonSide));
    showMovieListButton_->setTitle("+", ui::ControlState::Normal);
    showMovieListButton_->setBackgroundColor(ui::Color(1, 0, 0, 1));
    showMovieListButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      c.setSelected(!c.isSelected());
      if (auto d = delegate.lock()) d->showMoviesList(static_cast<ui::Button&>(c));
    }, ui::ControlEvent::TouchUpInside);
  }
  return showMovieListButton_;
}

void MoviePlayerTopBarView::favoritesTapped() {
  // The delegate goes to the login check as a view controller; a delegate that is not one gives a
  // null container.
  auto container = std::dynamic_pointer_cast<ui::ViewController>(delegate.lock());
  auto weak = std::weak_ptr<MoviePlayerTopBarView>(std::static_pointer_cast<MoviePlayerTopBarView>(shared_from_this()));
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto self = weak.lock();
        // Nothing changes if the bar is gone or the user is not logged in; otherwise the button
        // flips and the delegate gets the new state.
        if (!self || !loggedIn) return;
        self->favoritesButton_->setSelected(!self->favoritesButton_->isSelected());
        if (auto d = self->delegate.lock()) d->favoritesButtonDidSelected(*self->favoritesButton_);
      },
      container);
}

void MoviePlayerTopBarView::playStateChanged(int state) {
  if (state == static_cast<int>(media::VideoPlaybackState::Playing)) showSettingButton()->setHidden(false);
}

void MoviePlayerTopBarView::didMoveToSuperview() {
  // Adds the movie-list button once, if shouldShowMoviceList is set when the bar enters a
  // superview.
  if (superview() && shouldShowMoviceList && !showMovieListButton()->superview()) addSubview(showMovieListButton());
  setNeedsLayout();
}

void MoviePlayerTopBarView::layoutSubviews() {
  const double w = bounds().size.width, h = bounds().size.height;
  closeButton_->setFrame(ui::Rect(5, h - kBarButtonSide, kBarButtonSide, kBarButtonSide));
  // Example: width 375 gives a 237.5-point title starting at x 68.75; below width 100, w / 2 + 50
  // exceeds w and the title takes the full width.
  double titleWidth = std::min(w, w / 2 + 50);
  // Centred vertically on the close button, 30 points tall.
  titleLabel_->setFrame(ui::Rect((w - titleWidth) / 2, closeButton_->center().y - 15, titleWidth, 30));
  favoritesButton_->setFrame(ui::Rect(w - 80, closeButton_->frame().origin.y, 100, kBarButtonSide));
  // The accessor is used rather than the field, so the setting button exists before the movie-list
  // button is placed against it.
  auto setting = showSettingButton();
  setting->setFrame(ui::Rect(w - 5 - 100, closeButton_->frame().origin.y, 100, kBarButtonSide));
  if (showMovieListButton_) {
    // The movie-list button goes left of the setting button's x, by that button's width plus 5
    // when shouldShowSetting is set, else by 5.
    double shift = shouldShowSetting ? setting->frame().size.width + 5 : 5;
    auto f = setting->frame();
    showMovieListButton_->setFrame(ui::Rect(f.origin.x - shift, f.origin.y, kBarButtonSide, kBarButtonSide));
  }
}

// ---- Slider ------------------------------------------------------------------------------

MovieSlider::MovieSlider(const ui::Rect& frame) : ui::Slider(frame) {
  setValue(0);
  setMinimumTrackTintColor(ui::Color::rgb255(51, 194, 190));
  setMaximumTrackTintColor(ui::Color::white(1, 0.15));
}

std::shared_ptr<MovieSlider> MovieSlider::make(const ui::Rect& frame) { return std::make_shared<MovieSlider>(frame); }

ui::Rect MovieSlider::trackRect() const {
  auto b = bounds();
  // Inset by half the thumb on each side and 2 points tall around the vertical middle, so the
  // buffer bar lines up with the track; bars narrower than the thumb get width 0.
  return ui::Rect(kThumbSize / 2, b.size.height / 2 - 1, std::max(0.0, b.size.width - kThumbSize), 2);
}

void MovieSlider::didMoveToSuperview() {
  // Built once, on the first superview; later moves reuse it.
  if (!superview() || bar_) return;
  bar_ = ui::BorderedProgressBar::make(trackRect());
  bar_->setBorderWidth(0);
  bar_->setBorderColor(std::nullopt);
  bar_->setPrimaryColor(ui::Color::white(1, 0.5));
  bar_->setUserInteractionEnabled(false);
  bar_->setProgress(value());
  // Index 0 puts the buffer bar behind the slider's own subviews.
  insertSubview(bar_, 0);
}

void MovieSlider::layoutSubviews() {
  ui::Slider::layoutSubviews();
  // Keeps the buffer bar on the track after each resize.
  if (bar_) bar_->setFrame(trackRect());
}

void MovieSlider::setBufferValue(double value, bool animated) {
  // NaN or infinite becomes 0 and the rest is clamped to 0-1; the call does nothing until the bar
  // exists.
  if (bar_) bar_->setProgress(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0), animated);
}

// ---- Bottom bar --------------------------------------------------------------------------

MoviePlayerBottomBarView::MoviePlayerBottomBarView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(std::nullopt);
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
  // The black container begins kContainerTop below the bar's top; the progress slider is added to
  // the bar itself at y 0, not to the container.
  containerView_ = std::make_shared<ui::View>(
      ui::Rect(0, kContainerTop, frame.size.width, std::max(0.0, frame.size.height - kContainerTop)));
  containerView_->setBackgroundColor(kBarBlack);
  containerView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
}

std::shared_ptr<MoviePlayerBottomBarView> MoviePlayerBottomBarView::make(const ui::Rect& frame) {
  auto bar = std::make_shared<MoviePlayerBottomBarView>(frame);
  bar->addSubview(bar->containerView_);
  return bar;
}

// Cancels any pending sample.
MoviePlayerBottomBarView::~MoviePlayerBottomBarView() { cancelUpdateControl(); }

void MoviePlayerBottomBarView::flipAndReport(ui::Button& button,
                                             void (MoviePlayerBottomBarViewDelegate::*report)(ui::Button&)) {
  // Flips first, so the delegate sees the new selected state.
  button.setSelected(!button.isSelected());
  if (auto d = delegate.lock()) ((*d).*report)(button);
}

const std::shared_ptr<ui::Button>& MoviePlayerBottomBarView::avatarButton() {
  if (!avatarButton_) {
    avatarButton_ = barButton(nullptr, nullptr);
    avatarButton_->setBackgroundColor(ui::Color(1, 0, 0, 1));
    avatarButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      if (auto d = delegate.lock()) d->avatarDidSelected(static_cast<ui::Button&>(c));
    }, ui::ControlEvent::TouchUpInside);
  }
  return avatarButton_;
}

const std::shared_ptr<ui::Button>& MoviePlayerBottomBarView::playButton() {
  if (!playButton_) {
    playButton_ = barButton("icon_video_pause", "icon_video_play");
    playButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      flipAndReport(static_cast<ui::Button&>(c), &MoviePlayerBottomBarViewDelegate::playButtonDidSelected);
    }, ui::ControlEvent::TouchUpInside);
  }
  return playButton_;
}

const std::shared_ptr<MovieSlider>& MoviePlayerBottomBarView::progressView() {
  if (!progressView_) {
    // Shifted 2 points left, 2 points wider than the bar, 18 tall at the top.
    progressView_ = MovieSlider::make(ui::Rect(-2, 0, bounds().size.width + 2, 18));
    progressView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // Not continuous, so ValueChanged arrives when the drag ends rather than on every move.
    progressView_->setContinuous(false);
    progressView_->addTarget([this](ui::Control& c, const ui::Event*) {
      if (auto d = delegate.lock()) d->progressDidChange(static_cast<ui::Slider&>(c));
    }, ui::ControlEvent::ValueChanged);
    // sliderTouched_ is true from touch down to release or cancel; while it is set, updateControl
    // and updateSlider leave the value alone so the thumb stays under the finger.
    progressView_->addTarget([this](ui::Control&, const ui::Event*) { sliderTouched_ = true; }, ui::ControlEvent::TouchDown);
    progressView_->addTarget([this](ui::Control&, const ui::Event*) { sliderTouched_ = false; },
                             ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel);
    progressView_->addTarget([this](ui::Control&, const ui::Event*) {
      sliderTouched_ = false;
      // Releasing inside the slider seeks the player to its value.
      progressChangedValue();
    }, ui::ControlEvent::TouchUpInside);
  }
  return progressView_;
}

const std::shared_ptr<ui::Label>& MoviePlayerBottomBarView::readDurationLabel() {
  if (!readDurationLabel_) readDurationLabel_ = timeLabel(0.6, ui::TextAlignment::Right);
  return readDurationLabel_;
}

const std::shared_ptr<ui::Label>& MoviePlayerBottomBarView::slashLabel() {
  if (!slashLabel_) {
    slashLabel_ = timeLabel(0.2, ui::TextAlignment::Center);
    slashLabel_->setText("/");
  }
  return slashLabel_;
}

const std::shared_ptr<ui::Label>& MoviePlayerBottomBarView::totalDurationLabel() {
  if (!totalDurationLabel_) totalDurationLabel_ = timeLabel(0.2, ui::TextAlignment::Left);
  return totalDurationLabel_;
}

const std::shared_ptr<ui::Button>& MoviePlayerBottomBarView::giftButton() {
  if (!giftButton_) {
    giftButton_ = barButton(nullptr, nullptr);
    giftButton_->setBackgroundColor(ui::Color(0, 1, 1, 1));
    giftButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      flipAndReport(static_cast<ui::Button&>(c), &MoviePlayerBottomBarViewDelegate::giftButtonDidSelected);
    }, ui::ControlEvent::TouchUpInside);
  }
  return giftButton_;
}

const std::shared_ptr<ui::Button>& MoviePlayerBottomBarView::favoritesButton() {
  if (!favoritesButton_) {
    // This button reports sendBarrageDidSelected, while the danmaku button below reports
    // showBarrageDidSelected.
    favoritesButton_ = barButton("icon_player_comment", "icon_player_comment");
    favoritesButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      flipAndReport(static_cast<ui::Button&>(c), &MoviePlayerBottomBarViewDelegate::sendBarrageDidSelected);
    }, ui::ControlEvent::TouchUpInside);
  }
  return favoritesButton_;
}

const std::shared_ptr<ui::Button>& MoviePlayerBottomBarView::sendBarrageButton() {
  if (!sendBarrageButton_) {
    sendBarrageButton_ = barButton("icon_show_barrage", "icon_hide_barrage");
    // Hidden until playStateChanged sees Playing; its selected state is the inverse of
    // barrageViewVisible.
    sendBarrageButton_->setHidden(true);
    sendBarrageButton_->addTarget([this](ui::Control& c, const ui::Event*) {
      flipAndReport(static_cast<ui::Button&>(c), &MoviePlayerBottomBarViewDelegate::showBarrageDidSelected);
    }, ui::ControlEvent::TouchUpInside);
  }
  return sendBarrageButton_;
}

void MoviePlayerBottomBarView::didMoveToSuperview() {
  // Runs once: the should* flags are read at the first superview, and changing them later adds or
  // removes nothing.
  if (!superview() || controlsAdded_) return;
  controlsAdded_ = true;
  if (shouldShowAvatar) containerView_->addSubview(avatarButton());
  containerView_->addSubview(playButton());
  if (shouldShowProgress) {
    addSubview(progressView());
    // The time labels exist only with shouldShowProgress; layoutControls checks readDurationLabel_
    // and then uses the slash and total labels too.
    containerView_->addSubview(readDurationLabel());
    containerView_->addSubview(slashLabel());
    containerView_->addSubview(totalDurationLabel());
  }
  if (shouldShowGift) containerView_->addSubview(giftButton());
  if (shouldShowFavorites) containerView_->addSubview(favoritesButton());
  if (shouldShowBarrage) containerView_->addSubview(sendBarrageButton());
  layoutControls();
  // Takes the first sample, which re-arms itself while the video plays.
  updateControl();
}

void MoviePlayerBottomBarView::layoutSubviews() { layoutControls(); }

void MoviePlayerBottomBarView::layoutControls() {
  const double w = bounds().size.width;
  const double h = containerView_->bounds().size.height;
  // Buttons are centred in the container's height.
  const double top = (h - kBarButtonSide) / 2;
  // Left-hand controls start 10 points in, or 10 past the avatar when it is shown.
  double x = 10;
  if (avatarButton_ && avatarButton_->superview()) {
    avatarButton_->setFrame(ui::Rect(5, top, kBarButtonSide, kBarButtonSide));
    x = avatarButton_->frame().maxX() + 10;
  }
  playButton()->setFrame(ui::Rect(x, top, kBarButtonSide, kBarButtonSide));
  if (readDurationLabel_) {
    double labelTop = playButton_->center().y - 10;
    auto read = readDurationLabel_->frame();
    // Elapsed time, slash and total time sit side by side after the play button, on its vertical
    // centre; the time labels keep at least 32 points, more if fitLabel widened them.
    readDurationLabel_->setFrame(ui::Rect(playButton_->frame().maxX() + 5, labelTop, std::max(32.0, read.size.width), 20));
    slashLabel_->setFrame(ui::Rect(readDurationLabel_->frame().maxX(), labelTop, 8, 20));
    auto total = totalDurationLabel_->frame();
    totalDurationLabel_->setFrame(ui::Rect(slashLabel_->frame().maxX(), labelTop, std::max(32.0, total.size.width), 20));
  }
  // Right-hand buttons are placed from the right edge. With width 375 the gift button is at x 330,
  // favourites at 285 and the danmaku button at 240; if a button is absent, the next one moves
  // only 5 points left of that slot.
  ui::Rect right(w - 5 - kBarButtonSide, top, kBarButtonSide, kBarButtonSide);
  if (giftButton_ && giftButton_->superview()) giftButton_->setFrame(right);
  ui::Rect send = right;
  send.origin.x -= giftButton_ && giftButton_->superview() ? kBarButtonSide + 5 : 5;
  if (favoritesButton_ && favoritesButton_->superview()) favoritesButton_->setFrame(send);
  ui::Rect onOff = send;
  onOff.origin.x -= favoritesButton_ && favoritesButton_->superview() ? kBarButtonSide + 5 : 5;
  if (sendBarrageButton_ && sendBarrageButton_->superview()) sendBarrageButton_->setFrame(onOff);
  if (progressView_) progressView_->setFrame(ui::Rect(-2, 0, w + 2, 18));
}

double MoviePlayerBottomBarView::currentMovieTime() const {
  auto player = delegatePlayer.lock();
  // 0 without a player.
  return player ? player->currentPlaybackTime() : 0;
}

void MoviePlayerBottomBarView::updateControl() {
  auto player = delegatePlayer.lock();
  double duration = player ? player->duration() : 0;
  double current = player ? player->currentPlaybackTime() : 0;
  // Negative or non-finite times show as 0.
  if (!std::isfinite(current) || current < 0) current = 0;
  if (readDurationLabel_) {
    readDurationLabel_->setText(moviePlayerTimeText(current));
    fitLabel(*readDurationLabel_, 32);
  }
  // Total time and slider change only while playing; when paused or stopped they keep their last
  // values.
  if (player && player->isPlaying() && progressView_) {
    if (isLiveDuration(duration)) {
      // A live stream shows --:-- and a hidden slider that takes no touches.
      totalDurationLabel_->setText("--:--");
      progressView_->setValue(0);
      progressView_->setMaximumValue(1);
      progressView_->setUserInteractionEnabled(false);
      progressView_->setHidden(true);
    } else {
      totalDurationLabel_->setText(moviePlayerTimeText(duration));
      fitLabel(*totalDurationLabel_, 32);
      progressView_->setMaximumValue(duration);
      if (!sliderTouched_) progressView_->setValue(current);
      progressView_->setUserInteractionEnabled(true);
      progressView_->setHidden(false);
      // Buffered fraction: 300 s playable of 600 gives 0.5.
      progressView_->setBufferValue(player->playableDuration() / duration, true);
    }
    // Lays out again because fitLabel may have widened the time labels.
    layoutControls();
  }
  cancelUpdateControl();
  // The next run only while the video plays: the playing state starts the sampler and every
  // other state stops it.
  if (!isHidden() && player && player->isPlaying()) performUpdateControl();
  // The delegate gets the current time on every run, including the run that stops sampling.
  if (auto d = delegate.lock()) d->movieDidPlayToTimePoint(current);
}

void MoviePlayerBottomBarView::performUpdateControl() {
  // At most one sample is pending at a time.
  cancelUpdateControl();
  auto weak = std::weak_ptr<MoviePlayerBottomBarView>(std::static_pointer_cast<MoviePlayerBottomBarView>(shared_from_this()));
  // A one-shot timer: each updateControl arms the next, so sampling ends once a run finds the
  // video not playing or the bar hidden.
  sampler_ = base::Timer::scheduled(kSamplingInterval, false, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->updateControl();
  }, true);
}

void MoviePlayerBottomBarView::cancelUpdateControl() {
  if (sampler_) sampler_->invalidate();
  sampler_.reset();
}

void MoviePlayerBottomBarView::playStateChanged(int state) {
  switch (static_cast<media::VideoPlaybackState>(state)) {
    case media::VideoPlaybackState::Stopped:
      // Stopped selects the play button and ends sampling.
      playButton()->setSelected(true);
      cancelUpdateControl();
      break;
    case media::VideoPlaybackState::Playing:
      // Playing restarts sampling and shows the danmaku button.
      performUpdateControl();
      sendBarrageButton()->setHidden(false);
      break;
    case media::VideoPlaybackState::Paused:
    case media::VideoPlaybackState::Interrupted:
      // Paused and Interrupted end sampling; any other state changes nothing.
      cancelUpdateControl();
      break;
    default:
      break;
  }
}

void MoviePlayerBottomBarView::progressChangedValue() {
  auto player = delegatePlayer.lock();
  // Seeking needs a player prepared to play; a player that is not playing is also started, and the
  // play button flipped to match.
  if (player && player->isPreparedToPlay()) {
    player->setCurrentPlaybackTime(progressView()->value());
    if (!player->isPlaying()) {
      player->play();
      playButton()->setSelected(!playButton()->isSelected());
    }
    return;
  }
  // Otherwise the thumb returns to 0 and a notice says the video is still loading.
  progressView()->setValue(0);
  showTextNoticeOnKeyWindow("视频正在加载中,请稍后再试");
}

// The danmaku button is selected when the overlay is not visible.
void MoviePlayerBottomBarView::barrageViewVisible(bool visible) { sendBarrageButton()->setSelected(!visible); }
void MoviePlayerBottomBarView::updateFavorited(bool favorited) { favoritesButton()->setSelected(favorited); }
void MoviePlayerBottomBarView::updatePlayButtonSelected(bool selected) { playButton()->setSelected(selected); }

void MoviePlayerBottomBarView::updateSlider(double value) {
  // Ignored while the user holds the thumb.
  if (!sliderTouched_) progressView()->setValue(value);
}

void MoviePlayerBottomBarView::updateSilderWithLive() {
  // Live mode: thumb at the end, no seeking, time labels hidden.
  progressView()->setValue(progressView()->maximumValue());
  progressView()->setUserInteractionEnabled(false);
  readDurationLabel()->setHidden(true);
  totalDurationLabel()->setHidden(true);
}

// ---- Danmaku input -----------------------------------------------------------------------

MoviePlayerBarrageInputView::MoviePlayerBarrageInputView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::white(1));
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
}

std::shared_ptr<MoviePlayerBarrageInputView> MoviePlayerBarrageInputView::make(const ui::Rect& frame) {
  auto bar = std::make_shared<MoviePlayerBarrageInputView>(frame);
  bar->addSubview(bar->inputTextField());
  // The bar is its own text-field delegate; this needs the bar's shared_ptr, so it is set in
  // make() rather than in the constructor.
  bar->inputTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(bar));
  return bar;
}

const std::shared_ptr<ui::TextField>& MoviePlayerBarrageInputView::inputTextField() {
  if (!inputTextField_) {
    auto b = bounds();
    // Inset 5 points on each side and 20 from the top, filling the rest of the height.
    inputTextField_ = ui::TextField::make(ui::Rect(5, 20, std::max(0.0, b.size.width - 10), std::max(0.0, b.size.height - 20)));
    inputTextField_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    inputTextField_->setPlaceholder("来吐槽两句吧！");
    inputTextField_->setReturnKeyType(ui::ReturnKeyType::Send);
  }
  return inputTextField_;
}

void MoviePlayerBarrageInputView::didMoveToWindow() {
  // The tracker is built once, the first time the bar is in a window.
  if (tracker_ || !window()) return;
  auto me = std::static_pointer_cast<ui::View>(shared_from_this());
  auto weak = std::weak_ptr<ui::View>(me);
  tracker_ = std::make_unique<ui::KeyboardTracker>(me, [weak](const ui::KeyboardChange& change) {
    auto self = weak.lock();
    if (!self) return;
    change.animate([&] {
      auto f = self->frame();
      // Inside the keyboard's animation, a showing keyboard puts the bar at y 0; a hiding one
      // moves it up off the top by its own height.
      self->setFrame(ui::Rect(f.origin.x, change.showing ? 0 : -f.size.height, f.size.width, f.size.height));
    });
  });
  tracker_->setPanningEnabled(false);
}

void MoviePlayerBarrageInputView::becomeFirstResponderForInputTextField() {
  setHidden(false);
  // Relies on make() having created inputTextField_.
  inputTextField_->becomeFirstResponder();
}

void MoviePlayerBarrageInputView::resignFirstResponderForInputTextField() {
  setHidden(true);
  inputTextField_->resignFirstResponder();
}

void MoviePlayerBarrageInputView::finishSend() {
  // Clears the text, then hides the bar and drops the keyboard.
  inputTextField_->setText("");
  resignFirstResponderForInputTextField();
}

bool MoviePlayerBarrageInputView::shouldReturn(ui::TextField& field) {
  // Return hands the current text to the delegate; the field is not cleared here, since finishSend
  // does that.
  if (auto d = delegate.lock()) d->didSendBarrage(field.text());
  return true;
}
