/*
 * Moves a clipping view's bounds origin (the content offset) in response to a pan, animated
 * scrolls, deceleration and the keyboard. The Pan subclass tells the view when fingers go down and
 * lift and when a tap happened; handlePan drives beginDragging, dragTo and endDragging.
 * endDragging chooses a target and sets up an exponential approach for each axis, which a
 * repeating frame timer advances through step(). All offset changes go through setBounds, which
 * tells the delegate and the observers. Two process-wide lists are shared by all scroll views: a
 * count of those wanting the tracking run-loop mode, and the views holding room for the keyboard.
 */
#include "platform/ui/scroll/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {

// How many scroll views want the run loop in tracking mode (dragging or decelerating).
int& trackingUsers() {
  // One count for the process; the reset hook's lambda sets it back to zero, and the static
  // initialiser registers that hook only once.
  static int users = 0;
  static int hook = base::registerResetHook([] { users = 0; });
  (void)hook;
  return users;
}

void acquireTrackingMode() {
  // Only the first user switches the mode: the post-increment compares the count before this call
  // with zero.
  if (trackingUsers()++ == 0) base::RunLoop::main().setMode(base::RunLoop::Mode::Tracking);
}

void releaseTrackingMode() {
  int& users = trackingUsers();
  // A release with no user left is ignored, so the count never goes below zero.
  if (users <= 0) return;
  if (--users == 0) base::RunLoop::main().setMode(base::RunLoop::Mode::Default);
}

constexpr double kEdgeApproachRate = 12;  // springing back to an edge, and paging
constexpr double kSettleDistance = 0.5;   // closer than this the motion ends at its target
constexpr double kPagingLookAhead = 0.1;  // seconds of velocity that choose the page

}  // namespace

// The scroll view's pan: fails when the first movement goes along an axis the content cannot
// scroll (so that an outer scroll view or a swipe can take it), and tells the scroll view
// when a finger goes down and when the touches are gone.
class ScrollView::Pan : public PanGestureRecognizer {
 public:
  std::weak_ptr<ScrollView> owner;

  void touchesBegan(const TouchSet& touches, const Event& event) override {
    // The reference point is taken only when these touches are all of the gesture's touches, so a
    // second finger joining later does not move it.
    if (state() == GestureState::Possible && numberOfTouches() == touches.size()) start_ = centroidOf(this->touches());
    PanGestureRecognizer::touchesBegan(touches, event);
    if (auto o = owner.lock()) o->touchDown();
  }
  void touchesMoved(const TouchSet& touches, const Event& event) override {
    auto o = owner.lock();
    if (o && state() == GestureState::Possible) {
      Point d = centroidOf(this->touches()) - start_;
      // Until the finger has moved kHysteresis, nothing is decided; after that, the larger
      // component picks the axis.
      if (std::hypot(d.x, d.y) >= kHysteresis) {
        bool horizontal = std::fabs(d.x) > std::fabs(d.y);
        bool allowed = horizontal ? o->canScrollHorizontally() : o->canScrollVertically();
        if (!allowed) {
          setState(GestureState::Failed);
          // The scroll view is told the touches are done, so that it stops tracking even though
          // the gesture never began.
          o->touchUp();
          return;
        }
      }
    }
    PanGestureRecognizer::touchesMoved(touches, event);
  }
  void touchesEnded(const TouchSet& touches, const Event& event) override {
    // A finger lifted where it went down (the content never followed it): a tap, told once the
    // finger is up.
    const bool tap = state() == GestureState::Possible && numberOfTouches() <= touches.size() && !touches.empty();
    // Taken before the base class handles the end, which can change the state this test reads.
    const TouchPtr touch = tap ? *touches.begin() : nullptr;
    PanGestureRecognizer::touchesEnded(touches, event);
    // The scroll view hears of the release only when the last fingers lift, not when one of
    // several does.
    if (numberOfTouches() <= touches.size())
      if (auto o = owner.lock()) o->touchUp();
    if (touch)
      if (auto o = owner.lock()) o->tappedAt(*touch);
  }
  void touchesCancelled(const TouchSet& touches, const Event& event) override {
    PanGestureRecognizer::touchesCancelled(touches, event);
    if (auto o = owner.lock()) o->touchUp();
  }
  void reset() override {
    PanGestureRecognizer::reset();
    // touchUp does nothing while dragging, so a reset after a drag does not cut across
    // endDragging.
    if (auto o = owner.lock()) o->touchUp();
  }

 private:
  Point start_;
};

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  // The pan is only attached later by attachPan, which needs a shared pointer to this view, and
  // the constructor has none yet.
  auto pan = std::make_shared<Pan>();
  pan_ = pan;
}

std::shared_ptr<ScrollView> ScrollView::makePaging(const Rect& frame) {
  auto s = make(frame);
  s->setAutoresizingMask(Autoresizing::FlexibleSize);
  s->setPagingEnabled(true);
  s->setShowsHorizontalScrollIndicator(false);
  s->setShowsVerticalScrollIndicator(false);
  s->setScrollsToTop(false);
  return s;
}

View* ScrollView::subviewUnderTouch(const Touch& touch) const {
  // Walks up from the touched view to the ancestor that is a direct subview of this one; null when
  // the touch is outside this view.
  for (View* v = touch.view().get(); v; v = v->superview().get())
    if (v->superview().get() == this) return v;
  return nullptr;
}

ScrollView::~ScrollView() {
  // Gives back this view's share of the tracking mode, so the process-wide count does not stay
  // raised.
  if (timer_) timer_->invalidate();
  if (trackingMode_) releaseTrackingMode();
}

// ---- Content -----------------------------------------------------------------------------

void ScrollView::setBounds(const Rect& b) {
  Point old = bounds().origin;
  View::setBounds(b);
  Point now = bounds().origin;
  // Only a change of origin is a scroll; a change of size goes through boundsSizeDidChange.
  if (now == old) return;
  // A strong reference for the rest of the call, so a delegate or observer releasing the view does
  // not destroy it midway.
  auto keep = weak_from_this().lock();
  contentOffsetDidChange(old);
  setNeedsLayout();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
  if (!observers_.empty()) notifyOffsetObservers(old, now);
}

// Out of line: most scroll views have no observers, and a scroll step's code stays compact.
[[gnu::noinline]] void ScrollView::notifyOffsetObservers(const Point& old, const Point& now) {
  // Copied first, and each observer looked up by id again before it is called, so callbacks may
  // add or remove observers without breaking the loop, and a removed one is not called.
  std::vector<std::pair<int, OffsetObserver>> listeners;
  for (const auto& o : observers_)
    if (o.offset) listeners.emplace_back(o.id, o.offset);
  for (const auto& [id, fn] : listeners) {
    bool alive = std::any_of(observers_.begin(), observers_.end(), [id = id](const Observer& o) { return o.id == id; });
    if (alive) fn(old, now);
  }
}

void ScrollView::setContentSize(const Size& size) {
  if (size == contentSize_) return;
  Size old = contentSize_;
  contentSize_ = size;
  auto keep = weak_from_this().lock();
  // The offset is clamped to the new size before observers hear of the change.
  adjustOffsetIfNeeded();
  std::vector<std::pair<int, SizeObserver>> listeners;
  for (const auto& o : observers_)
    if (o.size) listeners.emplace_back(o.id, o.size);
  for (const auto& [id, fn] : listeners) {
    bool alive = std::any_of(observers_.begin(), observers_.end(), [id = id](const Observer& o) { return o.id == id; });
    if (alive) fn(old, size);
  }
}

void ScrollView::setContentOffset(const Point& offset) {
  // An explicit offset ends any animation or deceleration first, so the timer does not move it
  // back.
  stopMotion();
  setBounds(Rect(offset, bounds().size));
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
  if (!animated) return setContentOffset(offset);
  Point target = clampedOffset(offset);
  stopMotion();
  // The end callback still comes, on the next turn of the run loop, through a weak pointer so a
  // view gone by then is skipped.
  if (target == contentOffset()) {
    // Nothing to move: the animation still "ends" on the next turn, as callers expect.
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    base::RunLoop::main().async([weak] {
      if (auto s = weak.lock())
        if (auto d = s->delegate()) d->scrollViewDidEndScrollingAnimation(*s);
    });
    return;
  }
  // step() eases from animFrom_ to animTo_ over kScrollAnimationDuration from animStart_.
  animFrom_ = contentOffset();
  animTo_ = target;
  animStart_ = base::Clock::monotonic();
  startMotion(Motion::Animating);
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  if (inset == contentInset_) return;
  contentInset_ = inset;
  adjustOffsetIfNeeded();
}

void ScrollView::boundsSizeDidChange(const Size& oldSize) {
  View::boundsSizeDidChange(oldSize);
  adjustOffsetIfNeeded();
}

// The smallest offset shows the whole top and left content inset.
Point ScrollView::minimumContentOffset() const { return Point(-contentInset_.left, -contentInset_.top); }

EdgeInsets ScrollView::scrollingInset() const {
  EdgeInsets inset = contentInset_;
  // The keyboard's room adds to the bottom only for the scrolling limits; contentInset_ itself
  // stays as set.
  inset.bottom += keyboardInset_;
  return inset;
}

Point ScrollView::maximumContentOffset() const {
  Size b = bounds().size;
  const EdgeInsets inset = scrollingInset();
  // Never below the minimum: content smaller than the bounds has one resting offset. Example:
  // content height 300, bounds 500, no insets: max(−200, 0) = 0.
  return Point(std::max(contentSize_.width + inset.right - b.width, -inset.left),
               std::max(contentSize_.height + inset.bottom - b.height, -inset.top));
}

Point ScrollView::clampedOffset(const Point& offset) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return Point(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::adjustOffsetIfNeeded() {
  // While a finger is down or the content is moving, an offset past an edge is left alone, so a
  // rubber band or spring back is not snapped.
  if (tracking_ || dragging_ || motion_ != Motion::None) return;
  Point now = contentOffset(), clamped = clampedOffset(now);
  if (clamped != now) setBounds(Rect(clamped, bounds().size));
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  if (rect.isNull()) return;
  Rect visible = bounds().inset(scrollingInset());
  // Insets larger than the bounds leave an empty rectangle at the bounds' origin.
  if (visible.isNull()) visible = Rect(bounds().origin, Size());
  Point offset = contentOffset();
  auto axis = [](double lo, double len, double vlo, double vlen, double current) {
    // A rectangle starting before the visible part, or larger than it, has its start brought to
    // the visible start; one ending past the visible end has its end brought there. Example:
    // visible 0 to 400, rectangle 350 to 450: the offset grows by 50.
    if (lo < vlo || len > vlen) return current + (lo - vlo);
    if (lo + len > vlo + vlen) return current + (lo + len - (vlo + vlen));
    return current;
  };
  Point target(axis(rect.minX(), rect.width(), visible.minX(), visible.width(), offset.x),
               axis(rect.minY(), rect.height(), visible.minY(), visible.height(), offset.y));
  target = clampedOffset(target);
  if (target == offset) return;
  setContentOffset(target, animated);
}

bool ScrollView::scrollToTop() {
  if (!scrollsToTop_) return false;
  auto d = delegate();
  if (d && !d->scrollViewShouldScrollToTop(*this)) return false;
  // Goes to the top without animation, keeping the horizontal offset.
  setContentOffset(Point(contentOffset().x, -contentInset_.top));
  if (d) d->scrollViewDidScrollToTop(*this);
  return true;
}

// ---- The keyboard ------------------------------------------------------------------------

namespace {

// The scroll views holding room for the keyboard.
std::vector<std::weak_ptr<ScrollView>>& keyboardRoomHolders() {
  static std::vector<std::weak_ptr<ScrollView>> holders;
  static int hook = base::registerResetHook([] { holders.clear(); });
  (void)hook;
  return holders;
}

// The scroll view that brings `input` into sight: the nearest around it that scrolls vertically
// (not a pager, not a text of its own).
std::shared_ptr<ScrollView> scrollViewAround(const View& input) {
  for (auto at = input.superview(); at; at = at->superview()) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(at);
    if (!scroll || !scroll->isScrollEnabled() || scroll->isPagingEnabled() || scroll->showsKeyboard()) continue;
    return scroll;
  }
  return nullptr;
}

}  // namespace

void ScrollView::setKeyboardInset(double inset) {
  if (inset == keyboardInset_) return;
  keyboardInset_ = inset;
  auto& holders = keyboardRoomHolders();
  // Removes this view and any that no longer exist, then adds this view again only while it holds
  // room, so each view is listed at most once.
  std::erase_if(holders, [this](const std::weak_ptr<ScrollView>& held) {
    auto view = held.lock();
    return !view || view.get() == this;
  });
  if (inset > 0) holders.push_back(std::static_pointer_cast<ScrollView>(shared_from_this()));
  adjustOffsetIfNeeded();
}

void ScrollView::revealAboveKeyboard(const std::shared_ptr<View>& input, const Rect& keyboard) {
  auto window = input ? input->window() : nullptr;
  auto scroll = input ? scrollViewAround(*input) : nullptr;
  // Another scroll view held room for the input edited before this one.
  for (const auto& held : std::vector<std::weak_ptr<ScrollView>>(keyboardRoomHolders())) {
    if (auto view = held.lock(); view && view != scroll) view->setKeyboardInset(0);
  }
  if (!window || !scroll) return;
  // Whatever the keyboard's notifications moved is laid out before it is measured.
  window->layoutIfNeeded();
  // The keyboard's frame is in screen coordinates; its top is compared in window coordinates with
  // the two views below.
  const double keyboardTop = window->convertFromScreen(keyboard.origin).y;
  const Rect scrollInWindow = scroll->convertRectTo(scroll->bounds(), nullptr);
  const Rect inputInWindow = input->convertRectTo(input->bounds(), nullptr);
  // An input above the keyboard (or one its screen moved there) is left where it is.
  if (inputInWindow.maxY() <= keyboardTop + 0.5) return;
  // The room is the part of the scroll view that the keyboard covers.
  scroll->setKeyboardInset(std::max(0.0, scrollInWindow.maxY() - keyboardTop));
  // The input in the scroll view's content, no taller than the room above the keyboard (a tall
  // text shows its top).
  Rect wanted = input->convertRectTo(input->bounds(), scroll.get());
  const double room = scroll->bounds().inset(scroll->scrollingInset()).height();
  if (room > 0 && wanted.height() > room) wanted.size.height = room;
  // Without animation, so the input is in sight as soon as the keyboard is.
  scroll->scrollRectToVisible(wanted, false);
}

void ScrollView::keyboardWillHide() {
  for (const auto& held : std::vector<std::weak_ptr<ScrollView>>(keyboardRoomHolders())) {
    if (auto view = held.lock()) view->setKeyboardInset(0);
  }
}

namespace {

// Whether a view takes a tap itself: a recogniser of taps on it that is on. Its other
// recognisers (a long press, a pan) let a tap by.
bool takesTapsItself(const View& view) {
  for (const auto& recognizer : view.gestureRecognizers()) {
    if (recognizer->isEnabled() && dynamic_cast<const TapGestureRecognizer*>(recognizer.get())) return true;
  }
  return false;
}

}  // namespace

void ScrollView::tappedAt(const Touch& touch) {
  // A text that scrolls (a text view) takes a tap in it as a move of its caret.
  if (!endsEditingOnBackgroundTap_ || showsKeyboard()) return;
  auto editing = std::dynamic_pointer_cast<View>(FirstResponderRegistry::current());
  if (!editing || !editing->showsKeyboard()) return;
  // A field outside this view (a bar under a page's list, a search field in the navigation bar)
  // ends with a tap on the page it serves: a view that scrolls its content up and down in the
  // field's window, not a strip of pages or a panel of keys beside the field (an emoticon grid).
  if (!editing->isDescendantOf(this) &&
      (editing->window() != window() || !isScrollEnabled() || isPagingEnabled())) {
    return;
  }
  // The tap is the background's only when nothing between it and this view takes taps itself.
  auto touched = touch.view();
  if (!touched || !touched->isDescendantOf(this)) return;
  // Inputs, controls and table or collection cells on the way from the touched view up to this one
  // keep the tap for themselves.
  for (View* at = touched.get(); at && at != this; at = at->superview().get()) {
    if (at->showsKeyboard() || dynamic_cast<Control*>(at) || dynamic_cast<TableViewCell*>(at) ||
        dynamic_cast<CollectionViewCell*>(at)) {
      return;
    }
    // Nested scroll views do not count as taking the tap even when they have tap recognisers.
    if (!dynamic_cast<ScrollView*>(at) && takesTapsItself(*at)) return;
  }
  if (auto w = editing->window()) w->endEditing(true);
}

// ---- Behaviour ---------------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  pan_->setEnabled(enabled);
}

// The rate goes into a logarithm below, so it is kept between 0.5 and 0.9999. Example: 0.998 gives
// k = −ln(0.998) × 1000 ≈ 2.0, and a release at 1000 points per second coasts about 500 points.
void ScrollView::setDecelerationRate(double rate) { decelerationRate_ = std::clamp(rate, 0.5, 0.9999); }

void ScrollView::setCanCancelContentTouches(bool c) {
  canCancelContentTouches_ = c;
  pan_->setCancelsTouchesInView(c);
}

bool ScrollView::canScrollHorizontally() const {
  if (!scrollEnabled_) return false;
  // alwaysBounce makes an axis scroll even when the content fits. Vertically the keyboard's room
  // counts too; horizontally only the content inset.
  return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.horizontal() > bounds().width();
}

bool ScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  return alwaysBounceVertical_ || contentSize_.height + scrollingInset().vertical() > bounds().height();
}

// ---- Observation -------------------------------------------------------------------------

int ScrollView::observeContentOffset(OffsetObserver observer) {
  // Ids only grow and are never reused, so removeObserver with an old id cannot remove a newer
  // observer.
  int id = nextObserverId_++;
  observers_.push_back({id, std::move(observer), nullptr});
  return id;
}

int ScrollView::observeContentSize(SizeObserver observer) {
  int id = nextObserverId_++;
  observers_.push_back({id, nullptr, std::move(observer)});
  return id;
}

void ScrollView::removeObserver(int id) {
  std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

// ---- Dragging ----------------------------------------------------------------------------

void ScrollView::setTrackingMode(bool on) {
  // This flag keeps each view's share of the process-wide count at one at most.
  if (on == trackingMode_) return;
  trackingMode_ = on;
  if (on) {
    acquireTrackingMode();
  } else {
    releaseTrackingMode();
  }
}

void ScrollView::touchDown() {
  // A finger on moving content stops it where it is.
  stopMotion();
  tracking_ = true;
}

void ScrollView::touchUp() {
  // While dragging, endDragging clears tracking and decides the run-loop mode instead.
  if (dragging_) return;  // the pan's end delivers the release
  tracking_ = false;
  // Any motion still running keeps the tracking mode; stopMotion releases it later.
  if (motion_ == Motion::None) setTrackingMode(false);
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began:
      beginDragging();
      dragTo(pan.translationInView(nullptr));
      break;
    case GestureState::Changed:
      dragTo(pan.translationInView(nullptr));
      break;
    case GestureState::Ended:
      endDragging(pan.velocityInView(nullptr));
      break;
    case GestureState::Cancelled:
      // A cancelled pan ends with no velocity: only a spring back from an edge, or paging, can
      // still move the content.
      endDragging(Point());
      break;
    default:
      break;
  }
}

void ScrollView::beginDragging() {
  if (!scrollEnabled_ || dragging_) return;
  auto keep = weak_from_this().lock();
  stopMotion();
  tracking_ = true;
  dragging_ = true;
  lockedAxis_ = 0;
  dragStartOffset_ = contentOffset();
  Size b = bounds().size;
  // The page the drag began on, rounded, so paging below moves at most one page either way.
  dragStartPage_ = Point(b.width > 0 ? std::round(dragStartOffset_.x / b.width) : 0,
                         b.height > 0 ? std::round(dragStartOffset_.y / b.height) : 0);
  setTrackingMode(true);
  if (keyboardDismissesOnDrag_) {
    if (auto w = window()) w->endEditing(true);
  }
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

double ScrollView::rubberBand(double raw, double lo, double hi) const {
  // Past an edge, the content moves half as far as the finger. Example: lo 0, raw −40: −20;
  // without bouncing it stops at the edge.
  if (raw < lo) return bounces_ ? lo - (lo - raw) / 2 : lo;
  if (raw > hi) return bounces_ ? hi + (raw - hi) / 2 : hi;
  return raw;
}

Point ScrollView::dragOffset(const Point& translation) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Where the finger would have put the content without resistance, from where it began.
  auto unbanded = [](double v, double l, double h) {
    // The inverse of rubberBand, so a drag that begins while the content is already pulled past an
    // edge goes on from there without a jump. Example: start −20 (lo 0) becomes −40; a 10-point
    // pull down gives −50, shown at −25.
    if (v < l) return l - (l - v) * 2;
    if (v > h) return h + (v - h) * 2;
    return v;
  };
  Point out = dragStartOffset_;
  // lockedAxis_ 1 keeps only horizontal movement and 2 only vertical; 0 allows both.
  bool h = canScrollHorizontally() && lockedAxis_ != 2;
  bool v = canScrollVertically() && lockedAxis_ != 1;
  if (h) out.x = rubberBand(unbanded(dragStartOffset_.x, lo.x, hi.x) - translation.x, lo.x, hi.x);
  if (v) out.y = rubberBand(unbanded(dragStartOffset_.y, lo.y, hi.y) - translation.y, lo.y, hi.y);
  return out;
}

void ScrollView::dragTo(const Point& translation) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  if (directionalLock_ && lockedAxis_ == 0 && canScrollHorizontally() && canScrollVertically() &&
      (translation.x != 0 || translation.y != 0)) {
    // Decided on the first nonzero translation and kept for the drag; a tie locks horizontally.
    lockedAxis_ = std::fabs(translation.x) >= std::fabs(translation.y) ? 1 : 2;
  }
  setBounds(Rect(dragOffset(translation), bounds().size));
  layoutIfNeeded();
}

Point ScrollView::pageTarget(const Point& offset, const Point& velocity) const {
  Size b = bounds().size;
  auto axis = [&](double off, double v, double size, double startPage) {
    if (size <= 0) return off;
    // The offset plus 0.1 seconds of velocity, rounded to a page. Example: width 320, offset 100,
    // velocity 2500: (100 + 250) / 320 ≈ 1.09 gives page 1, offset 320.
    double page = std::round((off + v * kPagingLookAhead) / size);
    page = std::clamp(page, startPage - 1, startPage + 1);
    return page * size;
  };
  return clampedOffset(Point(axis(offset.x, velocity.x, b.width, dragStartPage_.x),
                             axis(offset.y, velocity.y, b.height, dragStartPage_.y)));
}

void ScrollView::endDragging(const Point& fingerVelocity) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  dragging_ = false;
  tracking_ = false;
  // The content moves against the finger, hence the sign change; axes that cannot scroll get no
  // velocity.
  Point velocity(canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0);
  Point offset = contentOffset();
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  bool outX = offset.x < lo.x || offset.x > hi.x;
  bool outY = offset.y < lo.y || offset.y > hi.y;

  Point target;
  if (pagingEnabled_) {
    target = pageTarget(offset, velocity);
  } else {
    double k = -std::log(decelerationRate_) * 1000;
    // step() approaches its target exponentially at rate k, and such an approach from velocity v
    // covers v / k, so the target is where it would coast to.
    target = clampedOffset(offset + velocity * (1.0 / k));
  }
  target = targetContentOffset(target, velocity);
  // Pulled past an edge: back to the edge, whatever the velocity.
  if (outX) target.x = std::clamp(offset.x, lo.x, hi.x);
  if (outY) target.y = std::clamp(offset.y, lo.y, hi.y);
  // Kept to tell below whether the edge target survived the delegate's call.
  Point proposed = target;
  if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);

  auto setup = [&](Axis& a, double from, double to, double proposedTo, bool out, double edgeLo) {
    a = Axis();
    // A target under half a point away leaves that axis inactive, so there is nothing to
    // decelerate.
    if (std::fabs(to - from) < kSettleDistance) return;
    a.active = true;
    a.target = to;
    if (out && to == proposedTo) {
      // Follows the edge even when the inset changes while the content springs back.
      (from < edgeLo ? a.toMinEdge : a.toMaxEdge) = true;
      a.k = kEdgeApproachRate;
    } else {
      a.k = pagingEnabled_ ? kEdgeApproachRate : -std::log(decelerationRate_) * 1000;
    }
  };
  setup(ax_, offset.x, target.x, proposed.x, outX, lo.x);
  setup(ay_, offset.y, target.y, proposed.y, outY, lo.y);
  bool decelerate = ax_.active || ay_.active;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  // The delegate's calls above may have begun a new drag or motion; then this one neither starts
  // motion nor leaves tracking mode.
  if (decelerate && !dragging_ && motion_ == Motion::None) {
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startMotion(Motion::Decelerating);
  } else if (!dragging_ && motion_ == Motion::None) {
    setTrackingMode(false);
  }
}

void ScrollView::simulateDrag(const Point& translation, double duration, bool release,
                              std::optional<Point> releaseVelocity) {
  beginDragging();
  if (!dragging_) return;
  // The small epsilon keeps a duration of exactly n frames at n steps rather than n + 1.
  int steps = std::max(1, static_cast<int>(std::ceil(duration / kFrameInterval - 1e-9)));
  for (int i = 1; i <= steps; ++i) {
    // Advances the main run loop's time each step, so the drag happens in frames like a real one.
    base::RunLoop::main().advance(duration / steps);
    dragTo(translation * (static_cast<double>(i) / steps));
  }
  if (!release) return;
  // Without a given velocity, the release uses the drag's average velocity.
  Point v = releaseVelocity ? *releaseVelocity : (duration > 0 ? translation * (1.0 / duration) : Point());
  endDragging(v);
}

// ---- Motion ------------------------------------------------------------------------------

void ScrollView::startMotion(Motion motion) {
  motion_ = motion;
  setTrackingMode(true);
  // Only one timer runs per view; a new motion replaces the old one's timer.
  if (timer_) timer_->invalidate();
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  timer_ = base::Timer::scheduled(
      kFrameInterval, true,
      [weak](base::Timer& t) {
        // A weak pointer, so the timer stops itself once the view is gone instead of keeping it
        // alive.
        if (auto s = weak.lock()) {
          s->step();
        } else {
          t.invalidate();
        }
      },
      true);
}

void ScrollView::stopMotion() {
  if (motion_ == Motion::None) return;
  motion_ = Motion::None;
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (!dragging_) setTrackingMode(false);
}

void ScrollView::step() {
  auto keep = sharedAs<ScrollView>();
  Point offset = contentOffset();
  bool done = false;
  if (motion_ == Motion::Animating) {
    double t = (base::Clock::monotonic() - animStart_) / kScrollAnimationDuration;
    if (t >= 1) {
      offset = animTo_;
      done = true;
    } else {
      // Cubic ease-out: fast at first, slow at the end. Example: t = 0.5 gives 0.875 of the way.
      double eased = 1 - std::pow(1 - t, 3);
      offset = animFrom_ + (animTo_ - animFrom_) * eased;
    }
  } else if (motion_ == Motion::Decelerating) {
    auto advance = [&](Axis& a, double& value, double lo, double hi) {
      if (!a.active) return;
      // Edge targets follow the current limits, which can change while the content springs back.
      if (a.toMinEdge) a.target = lo;
      if (a.toMaxEdge) a.target = hi;
      // Covers a fixed share of the remaining distance each frame. Example: k = 12 at 60 frames
      // per second moves about 18% of the gap.
      value += (a.target - value) * (1 - std::exp(-a.k * kFrameInterval));
      if (std::fabs(a.target - value) < kSettleDistance) {
        value = a.target;
        a.active = false;
      }
    };
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    advance(ax_, offset.x, lo.x, hi.x);
    advance(ay_, offset.y, lo.y, hi.y);
    done = !ax_.active && !ay_.active;
  } else {
    return;
  }
  // setBounds calls the delegate, which may start another motion; the end is reported only when
  // the same motion is still running.
  Motion was = motion_;
  setBounds(Rect(offset, bounds().size));
  layoutIfNeeded();
  if (done && motion_ == was) {
    stopMotion();
    if (auto d = delegate()) {
      if (was == Motion::Animating) {
        d->scrollViewDidEndScrollingAnimation(*this);
      } else {
        d->scrollViewDidEndDecelerating(*this);
      }
    }
  }
}

void ScrollView::didMoveToSuperview() { attachPan(); }

void ScrollView::didMoveToWindow() { attachPan(); }

void ScrollView::attachPan() {
  auto pan = std::static_pointer_cast<Pan>(pan_);
  // Already attached recognisers are left alone, so moving the view between superviews or windows
  // attaches the pan once.
  if (pan->view()) return;
  auto self = sharedAs<ScrollView>();
  // A view not owned by a shared pointer cannot attach its pan.
  if (!self) return;
  pan->owner = self;
  std::weak_ptr<ScrollView> weak = self;
  // The target holds the view weakly, so a pan event after the view is gone does nothing.
  pan->addTarget([weak](GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handlePan(static_cast<PanGestureRecognizer&>(g));
  });
  addGestureRecognizer(pan_);
}

}  // namespace ui
