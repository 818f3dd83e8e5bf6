#pragma once
// The password strip at the top of the games-and-tools tab: a "游戏锁" button on the left,
// the six digits of the one-time password on tiles whose bars drain over the 30-second
// period, a status label and a "设置 >" hint. The strip knows nothing of tokens: its host
// gives it the password and the seconds left, and the strip asks the host for a new one
// (restarTimingCompletion) when its countdown runs out. connectTokenRenewal() is the host's
// side against the token manager.
//
// BHProgressNumberView is the row of six tiles with the countdown, BHNumberView one tile,
// TVQGameSecretButton a row of six picture tiles, TVQGameSecretToolGameListCell a plain cell.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

// One digit tile: the digit on a button over a coloured bar that covers `progress` of the width.
class BHNumberView : public ui::View {
 public:
  static constexpr double kAnimationDuration = 0.2;
  static std::shared_ptr<BHNumberView> make(const ui::Rect& frame);
  explicit BHNumberView(const ui::Rect& frame);

  const std::shared_ptr<ui::Button>& numberButton() const { return numberButton_; }
  const ui::ViewPtr& progressView() const { return progressView_; }
  double progress() const { return progress_; }

  void setText(const std::string& text);
  void setProgress(double progress, bool animation);
  void setProgress(double progress) { setProgress(progress, true); }
  // Full bar at once.
  void resetProgress();
  // Full bar over 0.2 seconds, then the completion.
  void resetProgress(std::function<void()> completion);

 private:
  std::shared_ptr<ui::Button> numberButton_;
  ui::ViewPtr progressView_;
  double progress_ = 1;
};

// The six tiles and the countdown: each tile stands for five seconds of the period; the last
// tile drains first, one fifth a second.
class BHProgressNumberView : public ui::View {
 public:
  static constexpr std::int64_t kPeriod = 30;
  static constexpr std::int64_t kTiles = 6;
  using Block = std::function<void()>;

  // The row at (7, 5) sized for six tiles, clear; the text is kept, the tiles show "3".
  static std::shared_ptr<BHProgressNumberView> defaultProgressNumberViewWithString(const std::string& text);
  // Builds the six tiles and starts a 30-second countdown.
  static std::shared_ptr<BHProgressNumberView> make(const ui::Rect& frame);
  explicit BHProgressNumberView(const ui::Rect& frame);
  ~BHProgressNumberView() override;

  // The tile width for the main screen: (W × 0.75 − 50) / 6 on the 750 × 1334, 1242 × 2208
  // and 1125 × 2001 pixel screens, 35 elsewhere.
  static double tileWidth();

  // Starts the countdown with `seconds` left. A running countdown is replaced, so the bars
  // always follow the password the digits show.
  void startTimingWithMaxUpdateTime(std::int64_t seconds);
  void stopTiming();
  bool isTiming() const { return updatePassworldTimer_ != nullptr; }
  // One tick.
  void updateTimingLabel(base::Timer* timer);
  // Ends a countdown: all bars full and the restart block.
  void resetProgressView();
  // One character per tile, in order; characters beyond the sixth are ignored.
  void updateSecretString(const std::string& text);
  static std::vector<std::string> separateString(const std::string& text);

  void setRestarTimingCompletion(Block block) { restarTimingCompletion_ = std::move(block); }
  std::int64_t passworldMaxUpdateTime() const { return passworldMaxUpdateTime_; }
  std::int64_t itemWidth() const { return itemWidth_; }
  std::int64_t itemSpace() const { return itemSpace_; }
  std::int64_t itemHeight() const { return itemHeight_; }
  const std::string& numberString() const { return numberString_; }
  std::shared_ptr<BHNumberView> tile(size_t index) const;

 private:
  void build();
  void tick(base::Timer& timer) { updateTimingLabel(&timer); }

  std::int64_t itemWidth_ = 35;
  std::int64_t itemSpace_ = 3;
  std::int64_t itemHeight_ = 36;
  std::int64_t passworldMaxUpdateTime_ = kPeriod;
  std::shared_ptr<base::Timer> updatePassworldTimer_;
  Block restarTimingCompletion_;
  std::string numberString_;
};

class TVQGameSecretToolView : public ui::View {
 public:
  using Block = std::function<void()>;
  static constexpr double kHeight = 96;
  static constexpr std::int64_t kPeriod = 30;
  // The status label's words while the passport's binding is not known (its first words).
  static constexpr const char* kUnknownStatusText = "密保状态未知";

  // initWithFrame:
  static std::shared_ptr<TVQGameSecretToolView> make(const ui::Rect& frame);
  explicit TVQGameSecretToolView(const ui::Rect& frame);
  ~TVQGameSecretToolView() override;

  void setRestarTimingCompletion(Block block) { restarTimingCompletion_ = std::move(block); }
  const Block& restarTimingCompletion() const { return restarTimingCompletion_; }
  void setDidSelectedSecretCompletion(Block block) { didSelectedSecretCompletion_ = std::move(block); }
  void setDidClickedGameLockBlock(Block block) { DidClickedGameLockBlock_ = std::move(block); }

  const std::shared_ptr<ui::Button>& scanButton() const { return scanButton_; }
  const std::shared_ptr<ui::Label>& serialNumberLabel() const { return serialNumberLabel_; }
  const std::shared_ptr<ui::Button>& settingButton() const { return settingButton_; }
  const std::shared_ptr<BHProgressNumberView>& numberPropgressView() const { return numberPropgressView_; }
  // An optional label that shows the strip's own counter.
  void setTimingLabel(std::weak_ptr<ui::Label> label) { timingLabel_ = std::move(label); }

  void startTimingWithMaxUpdateTime(std::int64_t seconds);
  void updateDynamicPassword(const std::string& password);
  // An absent text is ignored.
  void updateSerialNumber(const std::optional<std::string>& text);
  // Renews the password when more than 30 seconds passed since the last forced renewal
  // (the application calls it when it becomes active).
  void refreshPwd();
  void stopTiming();
  bool isTiming() const { return updatePassworldTimer_ != nullptr; }
  void updateSecretView() {}
  void resetTimingTextWithMaxUpdateTime(std::int64_t seconds);
  void updateTimingLabelWithTime(std::int64_t seconds);
  void updateTimingLabel();

  void secretDidSelected();
  void scanButtonClicked();

  std::int64_t passworldMaxUpdateTime() const { return passworldMaxUpdateTime_; }
  std::int64_t lastCreatePwdTime() const { return lastCreatePwdTime_; }

 private:
  void initialize();

  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::Label> serialNumberLabel_;
  std::shared_ptr<ui::Button> settingButton_;
  std::shared_ptr<BHProgressNumberView> numberPropgressView_;
  std::weak_ptr<ui::Label> timingLabel_;
  std::shared_ptr<base::Timer> updatePassworldTimer_;
  std::int64_t passworldMaxUpdateTime_ = kPeriod;
  std::int64_t lastCreatePwdTime_ = 0;
  Block restarTimingCompletion_;
  Block didSelectedSecretCompletion_;
  Block DidClickedGameLockBlock_;
};

namespace TVQGameSecretToolViews {
// The host's renewal: the strip's restart block asks the token manager for the token and,
// with one, shows its password and starts the countdown with the password's seconds left;
// without a token it shows nothing new. Runs the block once now, and again whenever a token
// comes while the strip has no countdown running (a launch whose download failed, the token
// service answering again later).
void connectTokenRenewal(const std::shared_ptr<TVQGameSecretToolView>& strip);
}  // namespace TVQGameSecretToolViews

// Six picture tiles (tags 100 to 105) with one character each.
class TVQGameSecretButton : public ui::Control {
 public:
  static std::shared_ptr<TVQGameSecretButton> make(const ui::Rect& frame);
  explicit TVQGameSecretButton(const ui::Rect& frame) : ui::Control(frame) {}
  void setup();
  void updateSecretString(const std::string& text);
  void updateText(const std::string& text, long index);
};

class TVQGameSecretToolGameListCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
};
