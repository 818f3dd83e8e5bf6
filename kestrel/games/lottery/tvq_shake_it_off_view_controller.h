#pragma once
// TVQShakeItOffViewController: the shake lottery page. The logged-in player shakes the phone
// while a lottery is open; the page shows the state, animates the phone halves, records the
// draw and announces the result with the lottery alerts.
//
// It polls the state once a second (the first request when the view loads), one request at a
// time, and acts only when the state changes: the state label, whether shaking counts (not in
// state 2), the win alert when the item says the player won, the no-win alert when the lottery
// ended without a win (the first reply only sets the label). While a result alert is shown the
// poll pauses. Leaving the page closes the result alerts and stops the poll; coming back to it
// starts the poll again.
//
// A shake plays the phone halves apart and back (0.9 s); in state 0 the not-open alert shows
// at once, in state 1 the draw goes out when the animation ends, and a recorded draw (status 1
// or -4) shows the draw-recorded alert. Without an account the page asks nothing and stays on
// its first text. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/games/lottery/lottery_award_alerts.h"
#include "kestrel/games/lottery/lottery_prompt_view.h"
#include "kestrel/games/lottery/lottery_result_alerts.h"
#include "kestrel/games/lottery/reward_list_view.h"
#include "kestrel/games/base/lottery_state_poll.h"
#include "kestrel/games/lottery/tvq_activity_container_view.h"
#include "kestrel/games/base/tvq_base_shake_view_controller.h"

class TVQGameShakeLotteryInfoItem;

namespace ui {
class MarqueeLabel;
}

class TVQShakeItOffViewController : public TVQBaseShakeViewController,
                                    public ShakeIfoffDelegate,
                                    public ActivityContainerViewDelegate {
 public:
  static constexpr const char* kTitleText = "摇一摇  拼人品";
  static constexpr const char* kStateTexts[] = {"活动还未开始，憋捉急哟~", "可以摇奖啦！手别停大力摇~",
                                                "摇奖成功  请等待开奖"};
  static constexpr const char* kWonText = "活动结束，恭喜您中奖！";
  static constexpr const char* kNotWonText = "活动结束，您未中奖";
  static constexpr double kHalfMove = 60;
  static constexpr double kHalfDuration = 0.45;

  TVQShakeItOffViewController() = default;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void requestLotteryInfo();
  void performRunLoop() { requestLotteryInfo(); }
  void shakeBegin() override;
  void shakeEnd() override {}
  void startAnimation();
  void lotterySummit();

  void showWinAlertView();
  void showUnWin();
  void showSummitAlertView();
  void showLotteryClosedAlertView();
  void closeCurrentShowingAlertView();
  void setNormalStatus();
  void setWinStatus();
  // "你今天还剩%d次摇奖机会" with the count's first digit coloured.
  void setSubLabelWithCount(int count);

  // Pieces nothing on the page shows by itself:
  // - rollLabel(): the winners' marquee, made and added to the view (with its caption "中奖名单")
  //   on first use;
  // - initPageByType(): for pageType 0 the activity switcher, else the winners' list, added to
  //   the view;
  // - activityContainerView(): the switcher, made on first use with the page as its delegate;
  //   a tapped activity pushes a new page of pageType 1 (didActivityClicked);
  // - bgImageView(): the dark background "bg_shaking" filling the view, made and put behind
  //   everything on first use.
  static constexpr const char* kRollCaption = "中奖名单";
  const std::shared_ptr<ui::MarqueeLabel>& rollLabel();
  const std::shared_ptr<ui::ImageView>& bgImageView();
  void initPageByType();
  const std::shared_ptr<TVQActivityContainerView>& activityContainerView();
  void didActivityClicked() override;
  // The winners' list initPageByType adds for a page of another type.
  const std::shared_ptr<RewardListView>& rewardListView() const { return rewardListView_; }

  std::uint64_t lotteryStatus() const { return lotteryStatus_; }
  long requstStatus = 0;
  bool shouldCancelRunLoop = false;
  unsigned long pageType = 0;
  std::shared_ptr<TVQGameShakeLotteryInfoItem> infoItem;
  const std::shared_ptr<base::Timer>& lotteryTimer() const { return poll_.timer(); }
  const ui::ViewPtr& currentShowingAlertView() const { return currentShowingAlertView_; }

  const std::shared_ptr<TVQWinAlertView>& winAlertView();
  const std::shared_ptr<TVQWinFailAlertView>& winFailAlertView();
  const std::shared_ptr<SignUpView>& signUpAlertView();
  const std::shared_ptr<LotteryClosedAlertView>& lotteryCloseAlertView();

  std::shared_ptr<ui::Label> titleLabel, subLabel;
  std::shared_ptr<ui::View> subLabelBackGroundView;
  std::shared_ptr<ui::ImageView> upImageView, downImageView;

 private:
  void handleLotteryInfo(const std::shared_ptr<BaseResponseSerialization>& holder);
  void showStateText(std::uint64_t state);
  void startTimer();
  // Shows a result alert with the poll paused until it closes.
  template <class Alert>
  void showResultAlert(const std::shared_ptr<Alert>& alert, void (Alert::*show)(std::function<void()>));
  // Shows an alert whose close lets the player shake again.
  template <class Alert>
  void showShakeAgainAlert(const std::shared_ptr<Alert>& alert, void (Alert::*show)(std::function<void()>));
  friend class LotteryScreens::StatePoll;

  std::uint64_t lotteryStatus_ = 0;
  ui::ViewPtr currentShowingAlertView_;
  std::shared_ptr<TVQWinAlertView> winAlertView_;
  std::shared_ptr<TVQWinFailAlertView> winFailAlertView_;
  std::shared_ptr<SignUpView> signUpAlertView_;
  std::shared_ptr<LotteryClosedAlertView> lotteryCloseAlertView_;
  std::shared_ptr<ui::MarqueeLabel> rollLabel_;
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<TVQActivityContainerView> activityContainerView_;
  std::shared_ptr<RewardListView> rewardListView_;
  LotteryScreens::StatePoll poll_;
};
