#pragma once
// A scroll view: a window onto content larger than itself. The content offset is the
// origin of the bounds; the content inset adds scrollable room around the content, so the
// offset normally stays between
//   minimum = (-inset.left, -inset.top) and
//   maximum = (max(content width + inset.right - width, -inset.left),
//              max(content height + inset.bottom - height, -inset.top)).
//
// Dragging (a finger through the pan recogniser, or the drag calls below) moves the content
// with the finger; past an edge, with bounces on, the content follows at half the finger's
// rate (without bounces it stops at the edge). On release it decelerates toward where it
// would come to rest (or to the nearest page with paging, at most one page from where the
// drag began) and springs back to an edge it was pulled past, following that edge if the
// inset changes meanwhile. All motion runs in 1/60 s steps on the run loop's clock, in
// common modes; while tracking or decelerating the run loop is in tracking mode.
//
// The delegate hears did-scroll on every change of the offset; observers registered with
// observeContentOffset / observeContentSize hear the old and new values after it. Changing
// the inset, the content size or the size while nothing moves brings an offset outside the
// limits back inside.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/views/view.h"

namespace base {
class Timer;
}

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // `velocity` is the content's velocity (points per second, positive toward larger
  // offsets); the delegate may change where the content comes to rest.
  virtual void scrollViewWillEndDragging(ScrollView&, const Point& /*velocity*/, Point& /*targetContentOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  // After setContentOffset(…, animated) or scrollRectToVisible(…, animated) arrived.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

class ScrollView : public View {
 public:
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;
  static constexpr double kFrameInterval = 1.0 / 60;
  // Duration of setContentOffset(…, true).
  static constexpr double kScrollAnimationDuration = 0.3;

  explicit ScrollView(const Rect& frame = Rect());
  ~ScrollView() override;
  static std::shared_ptr<ScrollView> make(const Rect& frame = Rect()) { return std::make_shared<ScrollView>(frame); }
  // A paging scroll view that fills its superview, without indicators or scroll-to-top (what
  // pagers and carousels use).
  static std::shared_ptr<ScrollView> makePaging(const Rect& frame);

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Content ---------------------------------------------------------------------------
  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(const Size& size);
  Point contentOffset() const { return bounds().origin; }
  // Stops any deceleration or scrolling animation and moves the content (no limits).
  // Subclasses may override it to act before the offset changes; they call this one.
  virtual void setContentOffset(const Point& offset);
  // Animated: moves there over 0.3 s (within the limits), then did-end-scrolling-animation.
  void setContentOffset(const Point& offset, bool animated);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // The offset brought within the limits.
  Point clampedOffset(const Point& offset) const;
  // The least scrolling that shows `rect` (content coordinates) inside the inset bounds.
  void scrollRectToVisible(const Rect& rect, bool animated);
  // Scrolls to the top as a tap on the status bar does (when scrollsToTop and the delegate
  // agrees). True when it scrolled.
  bool scrollToTop();

  // ---- Behaviour -------------------------------------------------------------------------
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool lock) { directionalLock_ = lock; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate);
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  // A drag that begins ends the editing in the window (the keyboard goes).
  bool keyboardDismissesOnDrag() const { return keyboardDismissesOnDrag_; }
  void setKeyboardDismissesOnDrag(bool dismisses) { keyboardDismissesOnDrag_ = dismisses; }
  // While a text is being edited, a tap on the view's background (not on a control, a text, a
  // row of a list or a view with a tap recogniser of its own) ends the editing: the keyboard
  // goes. The text may be inside this view, or outside it in the same window (a bar under a
  // page's list) when this view scrolls its content up and down (not a pager, not a grid of
  // keys beside the text). On by default.
  bool endsEditingOnBackgroundTap() const { return endsEditingOnBackgroundTap_; }
  void setEndsEditingOnBackgroundTap(bool ends) { endsEditingOnBackgroundTap_ = ends; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool c);
  // Whether a drag can move the content along an axis (content larger than the inset
  // bounds, or always-bounce on that axis).
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // ---- The keyboard ----------------------------------------------------------------------
  // The room the keyboard takes over the bottom of this view while it shows for a text inside:
  // added to the bottom inset wherever the offset's limits are reckoned, while contentInset()
  // stays what the owner set.
  double keyboardInset() const { return keyboardInset_; }
  // Called by the keyboard once it has told everyone it shows (or moved) for `input`, so that a
  // screen that moves the input itself (a bar riding on the keyboard) has done so: when the
  // input lies under the keyboard (`keyboard` in screen coordinates), the nearest scroll view
  // around it that scrolls vertically takes the keyboard's overlap as room at its bottom and
  // scrolls the input just above the keyboard. Every form gets this without asking.
  static void revealAboveKeyboard(const std::shared_ptr<View>& input, const Rect& keyboard);
  // The keyboard goes: every scroll view gives its keyboard room back.
  static void keyboardWillHide();

  // ---- State -----------------------------------------------------------------------------
  // A finger is on the content (from touch down to lift).
  bool isTracking() const { return tracking_; }
  // The content follows a finger.
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return motion_ == Motion::Decelerating; }
  // An animated setContentOffset is running.
  bool isScrollAnimating() const { return motion_ == Motion::Animating; }
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

  // ---- Observation -----------------------------------------------------------------------
  using OffsetObserver = std::function<void(const Point& oldOffset, const Point& newOffset)>;
  using SizeObserver = std::function<void(const Size& oldSize, const Size& newSize)>;
  // Returns an id for removeObserver. Observers hear changes only.
  int observeContentOffset(OffsetObserver observer);
  int observeContentSize(SizeObserver observer);
  void removeObserver(int id);

  // ---- Drags without touches (what the pan recogniser drives; tests use them too) --------
  // The finger goes down and starts dragging (stops any motion; will-begin-dragging).
  void beginDragging();
  // The finger has moved by `translation` (finger points, from where it went down).
  void dragTo(const Point& translation);
  // The finger lifts with a velocity (finger points per second): will-end-dragging,
  // did-end-dragging and, when the content is to move on, deceleration.
  void endDragging(const Point& fingerVelocity = Point());
  // A whole drag over `duration` seconds of the run loop's clock in 1/60 s moves; released
  // at the end (with the drag's average velocity, or `releaseVelocity`) unless `release`
  // is false (then endDragging finishes it).
  void simulateDrag(const Point& translation, double duration = 0.3, bool release = true,
                    std::optional<Point> releaseVelocity = std::nullopt);

  void setBounds(const Rect& bounds) override;
  // Subclasses that override these call the scroll view's (they attach the pan recogniser).
  void didMoveToSuperview() override;
  void didMoveToWindow() override;

 protected:
  // The offset changed (after the bounds moved, before the delegate and observers hear it).
  virtual void contentOffsetDidChange(const Point& /*oldOffset*/) {}
  void boundsSizeDidChange(const Size& oldSize) override;
  // Where released content comes to rest, before the delegate may change it (the default
  // keeps the proposal).
  virtual Point targetContentOffset(const Point& proposed, const Point& /*velocity*/) const { return proposed; }
  // Stops deceleration and scrolling animations without telling anyone.
  void stopMotion();
  // Brings the offset within the limits when nothing moves it (after inset, size or
  // content size changes).
  void adjustOffsetIfNeeded();
  // The subview of this view that holds the touched view (a list's cell), or null.
  View* subviewUnderTouch(const Touch& touch) const;

 private:
  enum class Motion { None, Decelerating, Animating };
  struct Axis {
    bool active = false;
    double target = 0;
    bool toMinEdge = false, toMaxEdge = false;  // springing back to an edge
    double k = 0;                               // approach rate (per second)
  };
  class Pan;
  friend class Pan;

  void notifyOffsetObservers(const Point& old, const Point& now);
  void handlePan(PanGestureRecognizer& pan);
  void touchDown();
  void touchUp();
  void tappedAt(const Touch& touch);
  void setKeyboardInset(double inset);
  // The content inset with the keyboard's room added at the bottom.
  EdgeInsets scrollingInset() const;
  void startMotion(Motion motion);
  void step();
  void setTrackingMode(bool on);
  void attachPan();
  Point dragOffset(const Point& translation) const;
  double rubberBand(double raw, double lo, double hi) const;
  Point pageTarget(const Point& offset, const Point& contentVelocity) const;

  std::weak_ptr<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool scrollEnabled_ = true, pagingEnabled_ = false, bounces_ = true;
  bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false, directionalLock_ = false;
  bool showsVertical_ = true, showsHorizontal_ = true, scrollsToTop_ = true;
  bool keyboardDismissesOnDrag_ = false;
  bool endsEditingOnBackgroundTap_ = true;
  double keyboardInset_ = 0;
  bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
  double decelerationRate_ = kDecelerationRateNormal;

  bool tracking_ = false, dragging_ = false, trackingMode_ = false;
  Point dragStartOffset_;
  Point dragStartPage_;
  int lockedAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical (directional lock)
  Motion motion_ = Motion::None;
  Axis ax_, ay_;
  Point animFrom_, animTo_;
  double animStart_ = 0;
  std::shared_ptr<base::Timer> timer_;
  std::shared_ptr<PanGestureRecognizer> pan_;

  struct Observer {
    int id;
    OffsetObserver offset;
    SizeObserver size;
  };
  std::vector<Observer> observers_;
  int nextObserverId_ = 1;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
