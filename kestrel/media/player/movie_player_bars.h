#pragma once
// The video player's bars: the top bar (close, title, favourite), the bottom bar (play and
// pause, the progress slider with its buffered part, elapsed and total times, the danmaku
// send and on/off buttons) and the danmaku input bar that slides in with the keyboard.
//
// The bottom bar also drives the player screen's clock: while the video plays it samples
// the position every 0.5 seconds, updates itself and hands the position to its delegate.
// The bars report to their delegate (the player screen) and never talk to the danmaku
// service; only the bottom bar reads the media player directly.
#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/components/bordered_progress_bar.h"
#include "platform/ui/components/keyboard_tracker.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/text_field.h"

namespace media {
class VideoPlayer;
}

// Whether a duration is that of a live stream (or of no known length): 0, the largest
// single-precision float, anything not finite or negative. Decided before any conversion.
bool isLiveDuration(double duration);
// "mm:ss" of the whole seconds of a position rounded to the nearest second (minutes not
// limited to 59); "00:00" for a position that is no time.
std::string moviePlayerTimeText(double seconds);

class MoviePlaerTopBarViewDelegate {
 public:
  virtual ~MoviePlaerTopBarViewDelegate() = default;
  virtual void closeMovieViewer(ui::Button&) {}
  virtual void showMoviesList(ui::Button&) {}
  virtual void showSetting(ui::Button&) {}
  virtual void favoritesButtonDidSelected(ui::Button&) {}
};

// Each view is built by its make(), which adds its parts.
class MoviePlayerTopBarView : public ui::View {
 public:
  static constexpr double kHeight = 50;
  MoviePlayerTopBarView(const ui::Rect& frame, const std::string& title);
  static std::shared_ptr<MoviePlayerTopBarView> make(const ui::Rect& frame, const std::string& title);

  std::weak_ptr<MoviePlaerTopBarViewDelegate> delegate;
  bool shouldShowMoviceList = false;
  bool shouldShowSetting = false;

  const std::shared_ptr<ui::Button>& closeButton();
  const std::shared_ptr<ui::Label>& titleLabel();
  const std::shared_ptr<ui::Button>& favoritesButton();
  const std::shared_ptr<ui::Button>& showSettingButton();
  const std::shared_ptr<ui::Button>& showMovieListButton();

  void playStateChanged(int state);
  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  void favoritesTapped();
  std::shared_ptr<ui::Button> closeButton_, favoritesButton_, showSettingButton_, showMovieListButton_;
  std::shared_ptr<ui::Label> titleLabel_;
};

class MoviePlayerBottomBarViewDelegate {
 public:
  virtual ~MoviePlayerBottomBarViewDelegate() = default;
  virtual void avatarDidSelected(ui::Button&) {}
  virtual void playButtonDidSelected(ui::Button&) {}
  virtual void progressDidChange(ui::Slider&) {}
  virtual void sendBarrageDidSelected(ui::Button&) {}
  virtual void favoritesButtonDidSelected(ui::Button&) {}
  virtual void giftButtonDidSelected(ui::Button&) {}
  virtual void showBarrageDidSelected(ui::Button&) {}
  virtual void movieDidPlayToTimePoint(double /*seconds*/) {}
};

// The progress slider with the buffered part behind its track.
class MovieSlider : public ui::Slider {
 public:
  explicit MovieSlider(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<MovieSlider> make(const ui::Rect& frame = ui::Rect());
  const std::shared_ptr<ui::BorderedProgressBar>& progressViewBorderedBar() const { return bar_; }
  // A fraction from 0 to 1.
  void setBufferValue(double value, bool animated);
  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  ui::Rect trackRect() const;
  std::shared_ptr<ui::BorderedProgressBar> bar_;
};

class MoviePlayerBottomBarView : public ui::View {
 public:
  static constexpr double kHeight = 53;
  static constexpr double kContainerTop = 11;
  static constexpr double kSamplingInterval = 0.5;
  explicit MoviePlayerBottomBarView(const ui::Rect& frame);
  static std::shared_ptr<MoviePlayerBottomBarView> make(const ui::Rect& frame);
  ~MoviePlayerBottomBarView() override;

  std::weak_ptr<MoviePlayerBottomBarViewDelegate> delegate;
  std::weak_ptr<media::VideoPlayer> delegatePlayer;
  bool shouldShowAvatar = false;
  bool shouldShowProgress = false;
  bool shouldShowBarrage = false;
  bool shouldShowFavorites = true;
  bool shouldShowGift = false;

  const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<ui::Button>& avatarButton();
  const std::shared_ptr<ui::Button>& playButton();
  const std::shared_ptr<MovieSlider>& progressView();
  const std::shared_ptr<ui::Label>& readDurationLabel();
  const std::shared_ptr<ui::Label>& slashLabel();
  const std::shared_ptr<ui::Label>& totalDurationLabel();
  const std::shared_ptr<ui::Button>& giftButton();
  // The danmaku-send button.
  const std::shared_ptr<ui::Button>& favoritesButton();
  // The danmaku on/off button (selected: danmaku off).
  const std::shared_ptr<ui::Button>& sendBarrageButton();

  void playStateChanged(int state);
  double currentMovieTime() const;
  // The sampler: times, slider and buffer from the player, the next run in 0.5 s, then the
  // position to the delegate.
  void updateControl();
  void performUpdateControl();
  void cancelUpdateControl();
  bool isSampling() const { return sampler_ && sampler_->isValid(); }
  void barrageViewVisible(bool visible);
  void updateFavorited(bool favorited);
  void updatePlayButtonSelected(bool selected);
  void updateSlider(double value);
  void updateSilderWithLive();

  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  void progressChangedValue();
  void flipAndReport(ui::Button& button, void (MoviePlayerBottomBarViewDelegate::*report)(ui::Button&));
  void layoutControls();

  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::Button> avatarButton_, playButton_, giftButton_, favoritesButton_, sendBarrageButton_;
  std::shared_ptr<MovieSlider> progressView_;
  std::shared_ptr<ui::Label> readDurationLabel_, slashLabel_, totalDurationLabel_;
  std::shared_ptr<base::Timer> sampler_;
  bool controlsAdded_ = false;
  bool sliderTouched_ = false;
};

class MoviePlayerBarrageInputViewDelegate {
 public:
  virtual ~MoviePlayerBarrageInputViewDelegate() = default;
  virtual void didSendBarrage(const std::string& /*text*/) {}
};

class MoviePlayerBarrageInputView : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr double kHeight = 50;
  explicit MoviePlayerBarrageInputView(const ui::Rect& frame);
  static std::shared_ptr<MoviePlayerBarrageInputView> make(const ui::Rect& frame);

  std::weak_ptr<MoviePlayerBarrageInputViewDelegate> delegate;
  const std::shared_ptr<ui::TextField>& inputTextField();

  void becomeFirstResponderForInputTextField();
  void resignFirstResponderForInputTextField();
  void finishSend();

  bool shouldReturn(ui::TextField& field) override;
  void didMoveToWindow() override;

 private:
  std::shared_ptr<ui::TextField> inputTextField_;
  std::unique_ptr<ui::KeyboardTracker> tracker_;
};

// The navigation controller kept for the player; it adds nothing.
class MovieNavViewController : public ui::NavigationController {
 public:
  using ui::NavigationController::NavigationController;
};

