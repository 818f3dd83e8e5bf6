#pragma once
// The base of pull-down refresh headers that supply their own reaction to scrolling. It
// keeps the refresh state (2 normal, 0 will refresh, 1 refreshing), the insets, the action
// and the three state blocks; the subclass watches the list's content offset (through
// scrollViewContentOffsetDidChange) and moves the state.
//
// Attached to a list it sits behind the rows and, once in the list, takes the list's width
// and 40 points. Entering the refreshing state the first time captures the list's content
// inset as the resting insets; every time it sets the list's inset to the resting insets
// plus the header's own edge insets, runs the refreshing block and then the action. A list drawn
// under the window's top bars (the status bar, the navigation bar of its page, see-through) that
// its resting inset does not clear keeps that much more room while refreshing, and shows the
// header below the bars, never under them (barsOverTop). End
// refreshing (only while refreshing) animates the inset back to the resting insets over
// 0.6 s, after which the state is normal and the manual-refresh flag cleared. Style 0 shows
// a caption of its own ("下拉刷新", "松开刷新", "正在刷新..."); other styles show nothing of
// their own.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {

enum class RefreshViewState : int { WillRefresh = 0, Refreshing = 1, Normal = 2 };

class RefreshView : public View {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kEndDuration = 0.6;
  using NormalBlock = std::function<void(RefreshView&, double progress)>;
  using StateBlock = std::function<void(RefreshView&)>;

  explicit RefreshView(int style = 0, const Rect& frame = Rect(0, 0, 320, kHeight));
  ~RefreshView() override;

  int style() const { return style_; }
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }
  // Adds this view to the list behind its rows and starts watching the content offset.
  void attachToScrollView(const std::shared_ptr<ScrollView>& scrollView);

  RefreshViewState state() const { return state_; }
  // Entering a state runs its block (and, for refreshing, adjusts the inset and calls the
  // action); setting the current state again does nothing.
  void setState(RefreshViewState state);
  bool isManualRefreshing() const { return manual_; }
  void setManualRefreshing(bool manual) { manual_ = manual; }
  // Added to the resting insets while refreshing.
  EdgeInsets scrollViewEdgeInsets() const { return edgeInsets_; }
  void setScrollViewEdgeInsets(const EdgeInsets& insets) { edgeInsets_ = insets; }
  std::optional<EdgeInsets> restingInsets() const { return resting_; }
  void setRestingInsets(const EdgeInsets& insets) { resting_ = insets; }
  // What refreshing calls (nothing when unset).
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setNormalStateBlock(NormalBlock block) { normalBlock_ = std::move(block); }
  void setWillRefreshStateBlock(StateBlock block) { willRefreshBlock_ = std::move(block); }
  void setRefreshingStateBlock(StateBlock block) { refreshingBlock_ = std::move(block); }
  // Runs the normal block with a progress (what observers do while pulling).
  void runNormalBlock(double progress);

  // How far the window's top bars (the status bar, the navigation bar of the page the list is
  // in) reach over the list's content below an inset of `insetTop`: 0 for a list whose inset
  // clears them, or that is below them, or out of a window.
  double barsOverTop(double insetTop) const;

  // Marks a refresh from code; the subclass starts it when the offset moves into place.
  virtual void beginRefreshing() { manual_ = true; }
  void endRefreshing();

  // The caption of style 0 (null for other styles).
  const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }

  void didMoveToSuperview() override;
  void willMoveToSuperview(const ViewPtr& newSuperview) override;
  void layoutSubviews() override;

 protected:
  // Every new content offset of the list (the default does nothing).
  virtual void scrollViewContentOffsetDidChange(const Point& /*offset*/) {}

 private:
  void stopObserving();
  int style_;
  std::weak_ptr<ScrollView> scrollView_;
  int observer_ = 0;
  RefreshViewState state_ = RefreshViewState::Normal;
  bool manual_ = false;
  EdgeInsets edgeInsets_;
  std::optional<EdgeInsets> resting_;
  bool capturedResting_ = false;
  std::function<void()> action_;
  NormalBlock normalBlock_;
  StateBlock willRefreshBlock_, refreshingBlock_;
  std::shared_ptr<Label> statusLabel_;
  unsigned endGeneration_ = 0;
};

}  // namespace ui
