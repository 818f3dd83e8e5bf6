#pragma once
// QZTVQGameSecretToolView: everything the widget shows. Six digit boxes with the password,
// a scan button beside them, the countdown bar under them, and a link icon followed by the
// carousel of activity titles. It runs the one-second countdown of the password's period
// and turns taps into the blocks the widget controller gives it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/components/caption_carousel.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "vesko/views/qztvq_game_scret_segment_view.h"
#include "vesko/views/tvq_progress_view.h"

class QZTVQGameSecretToolView : public ui::View, public ui::CaptionCarouselDelegate, public ui::NibObject {
  struct Key {
    explicit Key() = default;
  };

 public:
  using Block = std::function<void()>;
  using IndexBlock = std::function<void(long index)>;

  // The password's period, the bar's scale.
  static constexpr std::int64_t kPeriod = 30;

  // initWithFrame:
  static std::shared_ptr<QZTVQGameSecretToolView> make(const ui::Rect& frame);
  QZTVQGameSecretToolView(Key, const ui::Rect& frame);
  ~QZTVQGameSecretToolView() override;
  // A view from a layout file is set up here (once, as make() does).
  void awakeFromNib() override { initialize(); }

  // ---- Parts -----------------------------------------------------------------------------
  const std::shared_ptr<ui::Button>& scanButton() const { return scanButton_; }
  const std::shared_ptr<QZTVQGameScretSegmentView>& secretButtonView() const { return secretButtonView_; }
  const std::shared_ptr<TVQProgressView>& timingProgressBar() const { return timingProgressBar_; }
  const std::shared_ptr<ui::ImageView>& linkIcon() const { return linkIcon_; }
  const std::shared_ptr<ui::CaptionCarousel>& titleDisplayView() const { return titleDisplayView_; }

  // ---- Blocks ----------------------------------------------------------------------------
  void setRestarTimingCompletion(Block block) { restarTimingCompletion_ = std::move(block); }
  const Block& restarTimingCompletion() const { return restarTimingCompletion_; }
  void setScanButtonClickedBlock(Block block) { scanButtonClickedBlock_ = std::move(block); }
  void setDisplayTitleClickedBlock(IndexBlock block) { displayTitleClickedBlock_ = std::move(block); }
  // Run by a touch on the digits while the widget is not locked.
  void setTapViewWhenLocked(Block block);
  void setDidSelectedSecretCompletion(Block block) { didSelectedSecretCompletion_ = std::move(block); }

  // ---- Titles ----------------------------------------------------------------------------
  const std::vector<std::string>& titlesArray() const { return titlesArray_; }
  void setTitlesArray(std::vector<std::string> titles);

  // ---- Countdown -------------------------------------------------------------------------
  // Starts the countdown with `seconds` left, unless one runs.
  void startTimingWithMaxUpdateTime(std::int64_t seconds);
  void stopTiming();
  bool isTiming() const { return updatePassworldTimer_ != nullptr; }
  void resetTimingTextWithMaxUpdateTime(std::int64_t seconds);
  // The bar at the fraction (30 − seconds) / 30, animated.
  void updateTimingLabelWithTime(std::int64_t seconds);
  // One tick of the countdown.
  void updateTimingLabel(base::Timer* timer);
  // At an appearance: the bar back at its last fraction, and a stale password renewed.
  void updateProgressView();
  void refreshPwd();
  std::int64_t passworldMaxUpdateTime() const { return passworldMaxUpdateTime_; }
  std::int64_t lastCreatePwdTime() const { return lastCreatePwdTime_; }
  double lastProgress() const { return lastProgress_; }

  // ---- Digits ----------------------------------------------------------------------------
  void updateDynamicPassword(const std::string& password);
  void showUnlockText();
  void showCompatibleWithV_1_5();

  // ---- Actions ---------------------------------------------------------------------------
  void scanButtonClicked();
  // A title of the carousel was tapped.
  void didSelectItemAtIndex(ui::CaptionCarousel& carousel, long index) override;
  void secretDidSelected();

  void layoutSubviews() override;

 private:
  void initialize();
  bool initialized_ = false;
  void tick(base::Timer& timer) { updateTimingLabel(&timer); }

  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<QZTVQGameScretSegmentView> secretButtonView_;
  std::shared_ptr<TVQProgressView> timingProgressBar_;
  std::shared_ptr<ui::ImageView> linkIcon_;
  std::shared_ptr<ui::CaptionCarousel> titleDisplayView_;
  std::vector<std::string> titlesArray_;
  std::shared_ptr<base::Timer> updatePassworldTimer_;
  std::int64_t passworldMaxUpdateTime_ = 0;
  std::int64_t lastCreatePwdTime_ = 0;
  double lastProgress_ = 0;
  Block restarTimingCompletion_;
  Block scanButtonClickedBlock_;
  IndexBlock displayTitleClickedBlock_;
  Block tapViewWhenLocked_;
  Block didSelectedSecretCompletion_;
};
