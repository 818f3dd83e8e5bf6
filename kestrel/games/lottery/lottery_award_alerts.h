#pragma once
// The lottery activities' award cards on VRBasicAlertView (no award today, an offline
// activity's award) and TVQLotteryBaseAlertView, the bare dimmed backdrop. Main thread only.
#include <functional>
#include <memory>

#include "kestrel/uikit/views/alert_views.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"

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
