#pragma once
// The shake lotteries' overlays, laid over the key window on a dimmed backdrop:
// - VRAlertView: a prompt card (smile icon, title, the draws left today, one or two buttons and
//   a close button over its corner); `state` hides parts; the close wobbles the card, drops it
//   and runs onDissMissBlock one second later.
// - TVQWinAlertView: the win alert, a looping six-frame animation springing up from 0.1 of
//   its size over a background picture, with a close button.
// - TVQWinFailAlertView ("no win"), SignUpView ("draw recorded") and LotteryClosedAlertView
//   ("not open"): cards from their layout files, shown once at a time on their own backdrop.
// - DailyActivityNoAwardAlertView and OffLineActivityAwardAlertView: award cards on
//   VRBasicAlertView; TVQLotteryBaseAlertView: the bare backdrop.
// - RewardListView: the winners' list, scrolling by itself until a row is tapped.
// registerLotteryAlertNibs() registers the layout files. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/views/alert_views.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/table/table_view.h"

namespace base {
class Timer;
}

void registerLotteryAlertNibs();

// "您今天还有 %@ 次抽奖机会" in the font and colour, with the number in orange.
ui::AttributedString lotteryAwardCountText(long count, const ui::Font& font, const ui::Color& colour);

class VRAlertView : public ui::View {
 public:
  static constexpr double kCardHeight = 170;
  static constexpr double kDismissDelay = 1.0;

  static std::shared_ptr<VRAlertView> make(const ui::Rect& frame = ui::Rect());
  explicit VRAlertView(const ui::Rect& frame) : ui::View(frame) {}

  void show();
  void dissMiss() { closeButtonClicked(); }
  void closeButtonClicked();
  void leftButtonClicked();
  void rightButtonClicked();

  unsigned long state() const { return state_; }
  void setState(unsigned long state);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::string detailString;
  long awardCount() const { return awardCount_; }
  void setAwardCount(long count);

  std::shared_ptr<ui::View> containerView;
  std::shared_ptr<ui::ImageView> iconView;
  std::shared_ptr<ui::Label> titleLabel, detailLabel, bottomLabel;
  std::shared_ptr<ui::Button> leftButton, rightButton, topCloseButton;
  std::function<void()> leftButtonClickedCallBackBlock, rightButtonClickedCallBackBlock, onDissMissBlock;

  void layoutSubviews() override;

 private:
  void build();
  double buttonWidth(const ui::Button& button, double cardWidth) const;
  unsigned long state_ = 0;
  std::string title_;
  long awardCount_ = 0;
};

class TVQWinAlertView : public ui::View {
 public:
  static constexpr int kFrames = 6;
  static constexpr double kFrameLoop = 2.0;

  static std::shared_ptr<TVQWinAlertView> make(const ui::Rect& frame);
  explicit TVQWinAlertView(const ui::Rect& frame) : ui::View(frame) {}

  // Ignored while shown (the block given first is kept).
  void showWinAlertViewCompletion(std::function<void()> completion);
  void closeAlertView();
  bool winAlertShowed() const { return winAlertShowed_; }

  const std::shared_ptr<ui::ImageView>& gifImageView();
  const std::vector<ui::ImagePtr>& gifArray();
  const std::shared_ptr<ui::ImageView>& catBackGroundView();
  const std::shared_ptr<ui::Button>& closeBtn();
  std::function<void()> dissMissBlock;

 private:
  void build();
  void setupNormalTransform();
  bool winAlertShowed_ = false;
  std::shared_ptr<ui::ImageView> gifImageView_, catBackGroundView_;
  std::vector<ui::ImagePtr> gifArray_;
  std::shared_ptr<ui::Button> closeBtn_;
};

// The three cards from layout files share their show and close; `blockBeforeClose` tells
// whether their buttons run the block before the backdrop goes (the no-win and not-open
// alerts, whose own close runs none) or the close runs it after (the draw-recorded alert).
class LotteryCardAlertView : public ui::View, public ui::NibObject {
 public:
  explicit LotteryCardAlertView(const ui::Rect& frame) : ui::View(frame) {}
  void awakeFromNib() override;
  void closeAlertView();
  bool isShowed() const { return showed_; }
  std::shared_ptr<ui::Button> operationBtn, closeBtn;
  std::function<void()> completionBlock;

 protected:
  void showCard(std::function<void()> completion);
  // The block, then the close.
  void completion();
  virtual bool closeRunsBlock() const = 0;

 private:
  bool showed_ = false;
  std::weak_ptr<ui::View> backdrop_;
};

class TVQWinFailAlertView : public LotteryCardAlertView {
 public:
  static constexpr const char* kNibName = "TVQWinFailAlertView";
  using LotteryCardAlertView::LotteryCardAlertView;
  void showWinFailAlertViewCompletion(std::function<void()> completion) { showCard(std::move(completion)); }
  void operationBtnClicked() { completion(); }
  void closeClicked() { completion(); }
  bool failShowed() const { return isShowed(); }

 protected:
  bool closeRunsBlock() const override { return false; }
};

class SignUpView : public LotteryCardAlertView {
 public:
  static constexpr const char* kNibName = "SignUpView";
  using LotteryCardAlertView::LotteryCardAlertView;
  void showAlertViewCompletion(std::function<void()> completion) { showCard(std::move(completion)); }
  void closeClicked() { closeAlertView(); }
  void tryAgainClicked() { closeAlertView(); }
  bool viewShowed() const { return isShowed(); }

 protected:
  bool closeRunsBlock() const override { return true; }
};

class LotteryClosedAlertView : public LotteryCardAlertView {
 public:
  static constexpr const char* kNibName = "LotteryClosedAlertView";
  using LotteryCardAlertView::LotteryCardAlertView;
  void showAlertView(std::function<void()> completion) { showCard(std::move(completion)); }
  void oprationBtnClicked() { completion(); }
  void closeBtnClicked() { completion(); }
  bool viewShowed() const { return isShowed(); }

 protected:
  bool closeRunsBlock() const override { return false; }
};

class DailyActivityNoAwardAlertView : public VRBasicAlertView {
 public:
  static constexpr const char* kTitle = "还没到抽奖时间，施主莫急!";
  static std::shared_ptr<DailyActivityNoAwardAlertView> make();
  // A card with the title, the count and the block, shown.
  static std::shared_ptr<DailyActivityNoAwardAlertView> alertViewWithAwardCount(int count, std::function<void()> dismiss);

  long awardCount() const { return awardCount_; }
  void setAwardCount(long count);
  std::shared_ptr<ui::View> containerView;
  std::shared_ptr<ui::Button> closeButton, bottomButton;
  std::shared_ptr<ui::Label> detailLabel;
  std::function<void()> bottomButtonClickedOperationBlock;

  void layoutSubviews() override;

 private:
  void build();
  long awardCount_ = 0;
};

class OffLineActivityAwardAlertView : public VRBasicAlertView {
 public:
  static std::shared_ptr<OffLineActivityAwardAlertView> make();
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Button> topButton, bottomButton;
  std::function<void()> topButtonClickedOperationBlock, bottomButtonClickedOperationBlock;

  void layoutSubviews() override;

 private:
  void build();
};

class TVQLotteryBaseAlertView : public ui::View {
 public:
  explicit TVQLotteryBaseAlertView(const ui::Rect& frame = ui::Rect());
};

class RewardListDataSource {
 public:
  virtual ~RewardListDataSource() = default;
  virtual std::optional<std::string> itemStrForRewardAtRow(long row) { (void)row; return std::nullopt; }
};

class RewardListView : public ui::View,
                       public ui::NibObject,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
 public:
  static constexpr const char* kNibName = "RewardListView";
  static constexpr const char* kPlaceholderRow = "dfldjfldjfdljfdljf";
  static constexpr long kRows = 99999;
  static constexpr double kRowHeight = 30;
  static constexpr double kScrollInterval = 0.065;
  static constexpr double kScrollStep = 0.3;

  // The last object of the layout file.
  static std::shared_ptr<RewardListView> loadView();
  static std::shared_ptr<RewardListView> make(const ui::Rect& frame);
  explicit RewardListView(const ui::Rect& frame) : ui::View(frame) {}
  ~RewardListView() override;
  void awakeFromNib() override { commonInit(); }
  void commonInit();

  std::shared_ptr<ui::TableView> rewardListView;
  std::weak_ptr<RewardListDataSource> dataSource;
  bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on);
  bool showSeperator() const { return showSeperator_; }
  void setShowSeperator(bool on);
  void starAnimation();
  void stopAnimation();
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

  long numberOfRowsInSection(ui::TableView&, long) override { return kRows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { stopAnimation(); }

 private:
  void step();
  bool autoScroll_ = false;
  bool showSeperator_ = false;
  std::shared_ptr<base::Timer> timer_;
};
