#pragma once
// TVQLotteryViewController: a screen base that runs a shake lottery behind whatever its
// subclass shows. It draws nothing itself; the video player derives from it and shows the
// lottery in its PlayerLotteryView.
//
// What a subclass gets:
// - Polling: the first state request when the view loads, then one every second while the
//   screen is shown (a timer made in viewWillAppear, dropped in viewWillDisappear). At most one
//   request is in flight, so replies arrive in order. The poll sends nothing without an account
//   name and a login token, nor while shouldCancelRunLoop is set (viewDidDisappear sets it;
//   viewWillAppear clears it, so polling resumes when the screen appears again).
// - didLotteryStatusChangedBlock(item, 1): on the first state reply whatever its state, then on
//   every reply whose lottery_status differs from lotteryStatus(). A failed poll runs no block
//   but enables shaking.
// - Shakes: the base's didShakeBeginBlock enables shaking again and calls shakeBegin(): in
//   state 1 a draw (after the login gate; "摇奖成功,请等待开奖" when it is on record), in state 0
//   the notice "还没到抽奖时间哦,施主莫急!" and didLotteryCloseBlock. Shaking starts disabled;
//   the subclass switches it with shakeEnable() / shakeDisable() to suit its overlay.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kestrel/games/base/lottery_state_poll.h"
#include "kestrel/games/base/tvq_base_shake_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameShakeLotteryInfoItem;

class TVQLotteryViewController : public TVQBaseShakeViewController, public ShakeIfoffDelegate {
 public:
  static constexpr const char* kDrawRecordedText = "摇奖成功,请等待开奖";
  static constexpr const char* kNotOpenText = "还没到抽奖时间哦,施主莫急!";

  using StatusChangedBlock = std::function<void(const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item, long flag)>;

  TVQLotteryViewController() = default;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Starts the poll timer when there is none.
  void startAutoPerformRunLoop();
  void performRunLoop() { requestLotteryInfo(); }
  void requestLotteryInfo();
  void shakeBegin() override;
  void shakeEnd() override {}
  void lotterySummit();

  // The state last reported: 0 not open, 1 open for drawing, 2 ended.
  std::uint64_t lotteryStatus() const { return lotteryStatus_; }
  // 1 while the first state reply is awaited, 0 afterwards.
  long requstStatus = 0;
  bool shouldCancelRunLoop = false;
  // The item of the last state reply.
  std::shared_ptr<TVQGameShakeLotteryInfoItem> infoItem;
  const std::shared_ptr<base::Timer>& lotteryTimer() const { return poll_.timer(); }
  unsigned long pageType = 0;
  StatusChangedBlock didLotteryStatusChangedBlock;
  std::function<void()> didLotteryCloseBlock;

 protected:
  // What a state reply does (called on the main thread, in the order the requests went).
  virtual void handleLotteryInfo(const std::shared_ptr<BaseResponseSerialization>& holder);
  friend class LotteryScreens::StatePoll;

 private:
  std::uint64_t lotteryStatus_ = 0;
  LotteryScreens::StatePoll poll_;
};

class PlayerLotteryViewDelegate {
 public:
  virtual ~PlayerLotteryViewDelegate() = default;
  virtual void didCloseClicked() = 0;
};

// The player's lottery overlay: a dark 240 × 240 card with a title, a 140-point picture of
// the state and a close button. setStatus and setIsWin change it in a later turn of the main
// queue (the getters keep the previous value until then).
class PlayerLotteryView : public ui::View {
 public:
  static constexpr const char* kTitle = "摇一摇，百万大奖等着你";
  static constexpr const char* kEndedTitle = "活动已结束";
  static constexpr double kSide = 240;

  static std::shared_ptr<PlayerLotteryView> LotteryCloseView();
  explicit PlayerLotteryView(const ui::Rect& frame);

  unsigned long status() const { return status_; }
  void setStatus(unsigned long status);
  bool isWin() const { return isWin_; }
  void setIsWin(bool isWin);
  // Hides the overlay, then tells the delegate.
  void hideLotteryView();

  std::shared_ptr<PlayerLotteryViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PlayerLotteryViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::function<void()> CloseBlock;

  const std::shared_ptr<ui::Label>& titleLabel();
  const std::shared_ptr<ui::ImageView>& imageView();
  const std::shared_ptr<ui::Button>& closeButton();
  void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }
  void setImageView(std::shared_ptr<ui::ImageView> view) { imageView_ = std::move(view); }
  void setCloseButton(std::shared_ptr<ui::Button> button) { closeButton_ = std::move(button); }

 private:
  void build();
  void show(const std::string& imageName, const std::string& title);
  bool built_ = false;
  unsigned long status_ = 0;
  bool isWin_ = false;
  std::weak_ptr<PlayerLotteryViewDelegate> delegate_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> closeButton_;
};
