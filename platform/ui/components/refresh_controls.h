#pragma once
// Pull-to-refresh header and footer for any list, each made with the block that runs when
// the user triggers it, and kept in a slot of the list (setHeader / setFooter).
//
// The normal header (54 points, above the content, with an arrow, a state caption and the
// time of the last refresh) arms when the list is pulled down past its height, disarms when
// pushed back while still dragging, and refreshes when let go armed: the list's top inset
// grows by its height (so it stays in view) and its block runs. endRefreshing puts the inset
// back (0.4 s) and notes the time. beginRefreshing starts it from code.
//
// The back-style footer (44 points, just below the content, out of view until pulled up)
// arms when the list is pulled up past its height beyond the end and refreshes when let go
// armed (the bottom inset grows to keep it in view). endRefreshing ends a refresh;
// endRefreshingWithNoMoreData shows "没有更多数据了" and refuses to trigger until
// resetNoMoreData.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

enum class RefreshState { Idle, Pulling, Refreshing, WillRefresh, NoMoreData };

class RefreshComponent : public View {
 public:
  using Block = std::function<void()>;

  RefreshState state() const { return state_; }
  bool isRefreshing() const { return state_ == RefreshState::Refreshing || state_ == RefreshState::WillRefresh; }
  void setRefreshingBlock(Block block) { block_ = std::move(block); }
  virtual void beginRefreshing() = 0;
  virtual void endRefreshing() = 0;
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }
  const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }

  // The header and footer slots of a list (replacing one takes the old one away).
  static void setHeader(ScrollView& list, const std::shared_ptr<RefreshComponent>& header);
  static std::shared_ptr<RefreshComponent> header(const ScrollView& list);
  static void setFooter(ScrollView& list, const std::shared_ptr<RefreshComponent>& footer);
  static std::shared_ptr<RefreshComponent> footer(const ScrollView& list);

  void didMoveToSuperview() override;
  void willMoveToSuperview(const ViewPtr& newSuperview) override;

 protected:
  RefreshComponent(double height, Block block);
  virtual void offsetChanged(const Point& offset) = 0;
  virtual void contentSizeChanged() {}
  virtual void stateChanged() {}
  void setState(RefreshState state);
  void runBlock();
  // The list's inset when this component is not refreshing.
  EdgeInsets originalInset_;
  double height_;
  std::shared_ptr<Label> stateLabel_;

 private:
  void stopObserving();
  std::weak_ptr<ScrollView> scrollView_;
  int offsetObserver_ = 0, sizeObserver_ = 0;
  RefreshState state_ = RefreshState::Idle;
  Block block_;
};

using RefreshComponentPtr = std::shared_ptr<RefreshComponent>;

class RefreshNormalHeader : public RefreshComponent {
 public:
  static constexpr double kHeight = 54;
  explicit RefreshNormalHeader(Block block);
  static std::shared_ptr<RefreshNormalHeader> make(Block block) { return std::make_shared<RefreshNormalHeader>(std::move(block)); }
  void beginRefreshing() override;
  void endRefreshing() override;
  // "最后更新：今天 HH:mm" after a refresh, else "最后更新：无记录".
  const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return timeLabel_; }
  const std::shared_ptr<ImageView>& arrowView() const { return arrow_; }
  std::optional<double> lastUpdatedTime() const { return lastUpdated_; }
  void layoutSubviews() override;

 protected:
  void offsetChanged(const Point& offset) override;
  void stateChanged() override;

 private:
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<ImageView> arrow_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::optional<double> lastUpdated_;
};

class RefreshBackNormalFooter : public RefreshComponent {
 public:
  static constexpr double kHeight = 44;
  explicit RefreshBackNormalFooter(Block block);
  static std::shared_ptr<RefreshBackNormalFooter> make(Block block) {
    return std::make_shared<RefreshBackNormalFooter>(std::move(block));
  }
  void beginRefreshing() override;
  void endRefreshing() override;
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  void layoutSubviews() override;

 protected:
  void offsetChanged(const Point& offset) override;
  void contentSizeChanged() override;
  void stateChanged() override;

 private:
  // The offset at which the footer starts to come into view.
  double happenOffsetY() const;
  double extraBottom() const;
  std::shared_ptr<ImageView> arrow_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  double addedBottom_ = 0;
};

}  // namespace ui
