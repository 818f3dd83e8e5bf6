#pragma once
// What a draw ends in, laid over the key window on a dimmed backdrop:
// - TVQWinAlertView: the win alert, a looping six-frame animation springing up from 0.1 of
//   its size over a background picture, with a close button.
// - TVQWinFailAlertView ("no win"), SignUpView ("draw recorded") and LotteryClosedAlertView
//   ("not open"): cards from their layout files, shown once at a time on their own backdrop.
// registerLotteryAlertNibs() registers the layout files of the lottery overlays (these cards,
// the winners' list, the activity switcher's). Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/image/image.h"

void registerLotteryAlertNibs();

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
