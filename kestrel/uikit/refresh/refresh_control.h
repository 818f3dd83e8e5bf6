#pragma once
// Paging at the bottom of any list (table or collection): RefreshControl watches the list's
// offset and content size, keeps its 30-point footer (LoadMoreView) under the last row,
// starts a load when the user scrolls more than 30 points past the end (never while the rows
// do not fill the list: its footer is hidden then), and shows the end-of-list message when told. It is a plain object; the footer is a subview of the list.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/scroll/scroll_view.h"

class LoadMoreView : public ui::View {
 public:
  static constexpr const char* kLoadingTitle = "正在载入";
  static constexpr const char* kIdleTitle = "加载更多";
  explicit LoadMoreView(const ui::Rect& frame);
  static std::shared_ptr<LoadMoreView> make(const ui::Rect& frame);

  // Built on first read with the view's size at that time; hidden until a state shows it.
  const std::shared_ptr<ui::Button>& loadMoreButton();
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView();
  void setLoadMoreButtonClickedOperationBlock(std::function<void()> block) { clicked_ = std::move(block); }

  void startLoading();
  void endLoading();
  void configuraNothingMoreWithMessage(const std::string& message);
  // A white 200-point button with the message in the theme tint, which can be tapped.
  void configuraNothingMoreWithRefreshButtonAndMessage(const std::string& message);
  void configuraManualStateWithMessage(const std::string& message);
  // Replaces the caption button (the owner wires the new one).
  void setupCustomLoadMoreButton(const std::shared_ptr<ui::Button>& button);
  void loadMoreButtonClicked();
  // The caption button's plain look.
  void resetButtonLook();

 private:
  void showButton(const std::string& title, bool enabled);
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::function<void()> clicked_;
};

class RefreshControl : public std::enable_shared_from_this<RefreshControl> {
 public:
  static constexpr double kFooterHeight = 30;
  static constexpr double kTriggerDistance = 30;

  // Starts watching the list and puts the footer in it.
  static std::shared_ptr<RefreshControl> make(const std::shared_ptr<ui::ScrollView>& scrollView,
                                              std::function<void()> didStartLoadMoreDataSourceCompletion);
  ~RefreshControl();
  RefreshControl(const RefreshControl&) = delete;
  RefreshControl& operator=(const RefreshControl&) = delete;

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setDidStartLoadMoreDataSourceCompletion(std::function<void()> block) { start_ = std::move(block); }
  void setLoadMoreButtonClickedOperationBlock(std::function<void()> block) { buttonBlock_ = std::move(block); }
  const std::shared_ptr<LoadMoreView>& loadMoreView();

  bool isLoadMoreRefreshed() const { return isLoadMoreRefreshed_; }
  void setLoadMoreRefreshed(bool enabled) { isLoadMoreRefreshed_ = enabled; }
  bool isLoading() const { return isLoading_; }
  bool noMoreDataForLoaded() const { return noMoreDataForLoaded_; }
  // NO also gives the footer's button back its plain look.
  void setNoMoreDataForLoaded(bool noMore);
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden);
  double originalTopInset() const { return originalTopInset_; }
  void setOriginalTopInset(double inset) { originalTopInset_ = inset; }
  double originalBottomInset() const { return originalBottomInset_; }

  void startLoadMoreRefreshing();
  void endLoadMoreRefresing();
  void endMoreOverWithMessage(const std::string& message);
  void endMoreOverWithRefreshButtonAndMessage(const std::string& message);
  // YES: paging enabled, idle, the no-more state cleared; NO: disabled and marked busy.
  void resetLoadMoreStatus(bool enabled);
  void setScrollViewContentInsetForLoadMore();
  void setScrollViewContentInsetForNoLoadMore();
  void setScrollViewContentInset(const ui::EdgeInsets& insets);
  void configuraObserverWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);
  void removeObserverWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);

 private:
  RefreshControl() = default;
  void setup(const std::shared_ptr<ui::ScrollView>& scrollView);
  void offsetChanged(const ui::Point& offset);
  void sizeChanged(const ui::Size& size);

  std::weak_ptr<ui::ScrollView> scrollView_;
  std::function<void()> start_, buttonBlock_;
  std::shared_ptr<LoadMoreView> loadMoreView_;
  bool isLoadMoreRefreshed_ = false, isLoading_ = false, noMoreDataForLoaded_ = false, hidden_ = false;
  double originalTopInset_ = 0, originalBottomInset_ = 0;
  int offsetObserver_ = 0, sizeObserver_ = 0;
};
