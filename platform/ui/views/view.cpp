/*
 * Builds views on their backing layers: geometry is read and written through the layer, and
 * subviews_ is mirrored, in the same order, among the sublayers of this view's layer. Attaching
 * and removing run the superview and window hooks around the change, end editing when a view
 * leaves its window and pass tint changes down. setNeedsLayout marks the view and its ancestors so
 * layoutSubtree walks only marked subtrees, and a window at the top schedules the pass. A view
 * built before a shared pointer owns it records unlinked subviews and recognizers and links them
 * once it is attached. Coordinates convert through screen space using each view's bounds, anchor
 * point, transform and center.
 */
#include "platform/ui/views/view.h"

#include <algorithm>

#include "platform/base/reply_scope.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace ui {

View::View(const Rect& frame) : View(frame, Layer::make()) {}

View::View(const Rect& frame, LayerPtr layer) : layer_(std::move(layer)) {
  // The layer learns it backs a view; the first frame is set with no animation.
  layer_->owner_ = this;
  ViewAnimation::performWithoutAnimation([&] { layer_->setFrame(frame); });
}

View::~View() {
  // The layer is shared and may outlive this view, so it must not keep pointing at it.
  layer_->owner_ = nullptr;
  for (auto& r : recognizers_) r->detachFromView();
}

// ---- Geometry ----------------------------------------------------------------------------

void View::setFrame(const Rect& frame) {
  Size old = bounds().size;
  layer_->setFrame(frame);
  // Only a change of size resizes subviews and asks for layout; a pure move does neither.
  if (bounds().size != old) sizeChanged(old);
}

void View::setBounds(const Rect& b) {
  Size old = bounds().size;
  layer_->setBounds(b);
  if (bounds().size != old) sizeChanged(old);
}

void View::sizeChanged(const Size& old) {
  // Subviews get their autoresized frames before layout is requested and before the hook runs.
  if (autoresizesSubviews_) resizeSubviews(old);
  setNeedsLayout();
  boundsSizeDidChange(old);
}

namespace {
// One axis of autoresizing: the flexible parts share the change in proportion to their size.
void resizeAxis(double& pos, double& len, double oldParent, double newParent, bool flexMin, bool flexLen,
                bool flexMax) {
  // Example: parent width 100 to 200, x 10, width 50, flexible left margin and width: margins 10
  // and 40, sum 60, x gains 100·10/60 ≈ 16.7 and width 100·50/60 ≈ 83.3, so the right margin stays
  // 40.
  double delta = newParent - oldParent;
  int count = flexMin + flexLen + flexMax;
  // No change in the parent, or nothing flexible: the frame is kept.
  if (delta == 0 || count == 0) return;
  double minMargin = pos, maxMargin = oldParent - pos - len;
  double sum = (flexMin ? minMargin : 0) + (flexLen ? len : 0) + (flexMax ? maxMargin : 0);
  // When the flexible parts are all zero (say two zero margins), each gets an equal share, delta /
  // count.
  auto share = [&](double part) { return sum != 0 ? delta * part / sum : delta / count; };
  double dMin = flexMin ? share(minMargin) : 0;
  double dLen = flexLen ? share(len) : 0;
  pos += dMin;
  len += dLen;
}
}  // namespace

void View::resizeSubviews(const Size& old) {
  Size now = bounds().size;
  // A copy: a subview's setFrame can run hooks that change subviews_.
  for (const auto& v : std::vector<ViewPtr>(subviews_)) {
    unsigned m = v->autoresizingMask_;
    if (m == Autoresizing::None) continue;
    Rect f = v->frame();
    double x = f.x(), w = f.width(), y = f.y(), h = f.height();
    resizeAxis(x, w, old.width, now.width, m & Autoresizing::FlexibleLeftMargin, m & Autoresizing::FlexibleWidth,
               m & Autoresizing::FlexibleRightMargin);
    resizeAxis(y, h, old.height, now.height, m & Autoresizing::FlexibleTopMargin, m & Autoresizing::FlexibleHeight,
               m & Autoresizing::FlexibleBottomMargin);
    // The subview's own setFrame resizes its subviews in turn when its size changed.
    v->setFrame(Rect(x, y, w, h));
  }
}

// ---- Look --------------------------------------------------------------------------------

void View::setContentMode(ContentMode mode) {
  if (mode == contentMode_) return;
  contentMode_ = mode;
  setNeedsDisplay();
}

Color View::tintColor() const {
  // The nearest view, this one or an ancestor, with its own tint wins; none gives system blue.
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> color) {
  if (color == tintColor_) return;
  tintColor_ = color;
  notifyTintChange();
}

void View::notifyTintChange() {
  tintColorDidChange();
  // Subviews with a tint of their own keep it, so the notice stops there.
  for (const auto& v : std::vector<ViewPtr>(subviews_))
    if (!v->tintColor_) v->notifyTintChange();
}

// ---- Tags and values ---------------------------------------------------------------------

ViewPtr View::viewWithTag(long tag) {
  // Depth first, this view before its subviews in order; the first match is returned.
  if (tag_ == tag) return sharedSelf();
  for (const auto& v : subviews_)
    if (auto found = v->viewWithTag(tag)) return found;
  return nullptr;
}

void View::setAssociatedValue(const std::string& key, std::any value) { associated_[key] = std::move(value); }
void View::removeAssociatedValue(const std::string& key) { associated_.erase(key); }
const std::any* View::associatedValue(const std::string& key) const {
  auto it = associated_.find(key);
  // The pointer stays valid until the key is removed or set again.
  return it == associated_.end() ? nullptr : &it->second;
}

// ---- Hierarchy ---------------------------------------------------------------------------

const View* View::root() const {
  const View* v = this;
  while (auto s = v->superview_.lock()) v = s.get();
  return v;
}

ViewPtr View::sharedSelf() const {
  // Null while the view is being made or destroyed.
  return std::static_pointer_cast<View>(std::const_pointer_cast<Responder>(weak_from_this().lock()));
}

std::shared_ptr<Window> View::window() const {
  const View* top = root();
  // A view is in a window only when its topmost ancestor is a window.
  return top->isWindow_ ? std::static_pointer_cast<Window>(top->sharedSelf()) : nullptr;
}

bool View::isDescendantOf(const View* view) const {
  if (!view) return false;
  // A view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v == view) return true;
  return false;
}

void View::notifyWindowChange(const std::shared_ptr<Window>& newWindow, bool did) {
  // Null when there is no owning controller or it is not a ViewControllerBase.
  auto* controller = dynamic_cast<ViewControllerBase*>(owningController_.lock().get());
  if (did) {
    didMoveToWindow();
    if (controller) controller->rootViewDidMoveToWindow();
  } else {
    willMoveToWindow(newWindow);
    if (controller) controller->rootViewWillMoveToWindow(newWindow);
  }
  // Parents are told before their subviews, over a copy since the hooks may change the list.
  for (const auto& v : std::vector<ViewPtr>(subviews_)) v->notifyWindowChange(newWindow, did);
}

void View::linkSubviews() {
  if (!hasUnlinkedSubviews_ && !hasUnlinkedRecognizers_) return;
  auto self = sharedSelf();
  if (!self) return;
  if (hasUnlinkedSubviews_) {
    for (const auto& sub : subviews_) {
      // Only subviews with no superview yet are linked; the flags clear once both lists are done.
      if (!sub->superview_.lock()) sub->superview_ = self;
    }
  }
  if (hasUnlinkedRecognizers_) {
    for (const auto& recognizer : recognizers_) {
      if (!recognizer->view()) recognizer->attachToView(self);
    }
  }
  hasUnlinkedSubviews_ = hasUnlinkedRecognizers_ = false;
}

void View::attach(const ViewPtr& view, size_t index) {
  // Null, this view or an ancestor of it is ignored, since attaching an ancestor would make a
  // cycle.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  // A reply's notice, overlay or card on a window shows only while the page that asked is the
  // one the player sees.
  if (base::ReplyScope::isReply() && view->superview().get() != this && dynamic_cast<const Window*>(this) &&
      !base::ReplyScope::mayReachUser()) {
    return;
  }
  auto self = sharedSelf();
  // Not yet shared: the subview gets its superview when this view is linked later.
  if (!self) hasUnlinkedSubviews_ = true;
  // A view being attached is shared: the subviews it added while it was being made get their
  // link back (its superview, window, coordinates and responder chain reach past it).
  view->linkSubviews();
  linkSubviews();
  // Attaching a view that is already a subview only reorders it.
  bool moving = view->superview().get() != this;
  std::shared_ptr<Window> oldWindow, newWindow;
  if (moving) {
    oldWindow = view->window();
    newWindow = window();
    view->willMoveToSuperview(self);
    // Window hooks run before the view leaves its old superview, with the old window still in
    // reach.
    if (oldWindow != newWindow) view->notifyWindowChange(newWindow, false);
    if (auto old = view->superview()) old->detachSubview(view, true);
    view->superview_ = self;
  } else {
    // Reordering among the subviews: no move hooks.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t old = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Example: [A, B, C], A to index 3; A sat at 0, so after erasing it index 2 is the end.
    if (index > old) --index;
  }
  // An index past the end appends.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  // Lets a layout walk in progress notice the list changed.
  ++subviewsVersion_;
  // The layer goes below the layer of the subview that now follows it.
  if (index + 1 < subviews_.size()) {
    // Placing it against the next subview's layer keeps subview layers in order among any plain
    // sublayers.
    layer_->insertSublayerBelow(view->layer_, subviews_[index + 1]->layer_);
  } else {
    // The last subview's layer goes above every sublayer, plain ones too.
    layer_->addSublayer(view->layer_);
  }
  if (moving) {
    view->didMoveToSuperview();
    if (oldWindow != newWindow) {
      view->notifyWindowChange(newWindow, true);
      // A view that left every window cannot keep the first responder, so editing in it is forced
      // to end.
      if (!newWindow) view->endEditing(true);
    }
    // It may now inherit a different tint from its new ancestors.
    if (!view->tintColor_) view->notifyTintChange();
  }
  didAddSubview(view);
  if (moving) view->setNeedsLayout();
  setNeedsLayout();
}

void View::detachSubview(const ViewPtr& view, bool notify) {
  if (notify) willRemoveSubview(view);
  // Removing does not run the move hooks; callers run them around this.
  std::erase(subviews_, view);
  ++subviewsVersion_;
  view->layer_->removeFromSuperlayer();
  view->superview_.reset();
  setNeedsLayout();
}

void View::addSubview(const ViewPtr& view) { attach(view, subviews_.size()); }

void View::insertSubview(const ViewPtr& view, size_t index) { attach(view, index); }

void View::insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling) {
  if (view == sibling) return;
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // A sibling that is not a subview puts the view in front; below, at the back.
  if (it == subviews_.end()) return addSubview(view);
  size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
  attach(view, index);
}

void View::insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling) {
  if (view == sibling) return;
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return insertSubview(view, 0);
  size_t index = static_cast<size_t>(it - subviews_.begin());
  attach(view, index);
}

// A view already in front (or at the back) stays where it is, and nothing needs layout: a
// layoutSubviews that keeps its overlay in front does not start another pass each time.
void View::bringSubviewToFront(const ViewPtr& view) {
  if (view && view->superview().get() == this && subviews_.back() != view) attach(view, subviews_.size());
}

void View::sendSubviewToBack(const ViewPtr& view) {
  if (view && view->superview().get() == this && subviews_.front() != view) attach(view, 0);
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // The superview may hold the last reference.
  auto self = sharedSelf();  // keep alive through the hooks
  auto oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(nullptr, false);
  parent->detachSubview(self, true);
  didMoveToSuperview();
  if (oldWindow) {
    notifyWindowChange(nullptr, true);
    // Editing ends only after the view has left its window.
    endEditing(true);
  }
  // Without its own tint it now gets the default, so it is told.
  if (!tintColor_) notifyTintChange();
}

// ---- Layout ------------------------------------------------------------------------------

void View::setNeedsLayout() {
  needsLayout_ = true;
  // Every ancestor learns that its subtree needs a layout pass, so that a pass walks only
  // the subtrees that need one.
  View* top = this;
  while (auto parent = top->superview_.lock()) {
    parent->subtreeNeedsLayout_ = true;
    top = parent.get();
  }
  // Only a tree rooted in a window schedules a pass; others wait for layoutIfNeeded or for being
  // attached.
  if (top->isWindow_) static_cast<Window*>(top)->scheduleLayoutPass();
}

void View::layoutIfNeeded() { layoutSubtree(); }

void View::layoutSubtree() {
  if (!needsLayout_ && !subtreeNeedsLayout_) return;
  // layoutSubviews may remove this view from its superview; the reference keeps it alive.
  auto keep = weak_from_this().lock();
  // Cleared before the walk: a view marked during it marks this one again.
  bool walk = subtreeNeedsLayout_;
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    // (Most views belong to no controller: they skip taking a reference to find that out.)
    std::shared_ptr<ViewControllerBase> controller;
    if (!owningController_.expired()) controller = std::dynamic_pointer_cast<ViewControllerBase>(owningController_.lock());
    if (controller) controller->rootViewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->rootViewDidLayoutSubviews();
    // The subviews need the walk only when one of them was marked, before or by this layout
    // (a scroll step that moves no subview walks none), or when one was added while this view
    // was being made: nothing shared it yet, so that subview has no link back to mark it with.
    walk = walk || subtreeNeedsLayout_ || hasUnlinkedSubviews_;
    subtreeNeedsLayout_ = false;
  }
  if (!walk) return;
  // The subviews in order. When laying one out adds or removes subviews here, the rest of
  // the walk goes over a copy of the new list (views already laid out return at once).
  const unsigned version = subviewsVersion_;
  // Example: laying out subview 1 adds a subview; the loop stops and walks a copy, where subview 0
  // returns at once.
  for (size_t i = 0; i < subviews_.size(); ++i) {
    subviews_[i]->layoutSubtree();
    if (subviewsVersion_ != version) {
      for (const auto& v : std::vector<ViewPtr>(subviews_)) v->layoutSubtree();
      break;
    }
  }
}

// By default a view fits its current size.
Size View::sizeThatFits(const Size&) const { return bounds().size; }

void View::sizeToFit() {
  Size s = sizeThatFits(bounds().size);
  Rect f = frame();
  // The origin is kept; only the size changes.
  setFrame(Rect(f.origin, s));
}

// ---- Drawing -----------------------------------------------------------------------------

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  // A null or empty dirty rect is replaced by the bounds, else the two join.
  dirtyRect_ = dirtyRect_.isEmpty() ? bounds() : dirtyRect_.unionWith(bounds());
  layer_->setNeedsDisplay();
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  needsDisplay_ = true;
  dirtyRect_ = dirtyRect_.isEmpty() ? rect : dirtyRect_.unionWith(rect);
  layer_->setNeedsDisplayInRect(rect);
}

void View::clearNeedsDisplay() {
  needsDisplay_ = false;
  dirtyRect_ = Rect::null();
}

// ---- Hit testing -------------------------------------------------------------------------

ViewPtr View::hitTest(const Point& point, const Event* event) {
  // A hidden, non-interactive or nearly transparent view hides its subviews from hits too.
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  // Front to back, each with the point in its own coordinates; the first hit wins.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const ViewPtr& v = *it;
    if (auto hit = v->hitTest(v->fromParent(point), event)) return hit;
  }
  // No subview took it, so this view does.
  return sharedSelf();
}

bool View::pointInside(const Point& point, const Event*) const { return bounds().contains(point); }

// ---- Coordinates -------------------------------------------------------------------------

Point View::toParent(const Point& p) const {
  Rect b = bounds();
  Point a = layer_->anchorPoint();
  Point local(p.x - b.x() - a.x * b.width(), p.y - b.y() - a.y * b.height());
  // Example: bounds (0, 0, 100, 50), anchor (0.5, 0.5), identity transform, center (200, 100):
  // (100, 50) becomes local (50, 25), then (250, 125).
  return transform().apply(local) + center();
}

Point View::fromParent(const Point& p) const {
  Rect b = bounds();
  Point a = layer_->anchorPoint();
  Point local = transform().inverted().apply(p - center());
  return Point(local.x + b.x() + a.x * b.width(), local.y + b.y() + a.y * b.height());
}

Point View::toScreen(const Point& p) const {
  Point q = p;
  // Ends in the root's parent space, used here as screen coordinates.
  for (const View* v = this; v; v = v->superview_.lock().get()) q = v->toParent(q);
  return q;
}

Point View::fromScreen(const Point& p) const {
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_.lock().get()) chain.push_back(v);
  Point q = p;
  // Applied from the root down, reversing toScreen.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) q = (*it)->fromParent(q);
  return q;
}

Point View::convertPointTo(const Point& point, const View* view) const {
  Point screen = toScreen(point);
  // A null view means the root's coordinates.
  const View* target = view ? view : root();
  return target->fromScreen(screen);
}

Point View::convertPointFrom(const Point& point, const View* view) const {
  const View* source = view ? view : root();
  return fromScreen(source->toScreen(point));
}


Rect View::convertRectTo(const Rect& r, const View* view) const {
  if (r.isNull()) return r;
  // All four corners: under rotation the result is their bounding box, not the moved rect. A null
  // rect stays null.
  Point p[4] = {convertPointTo({r.minX(), r.minY()}, view), convertPointTo({r.maxX(), r.minY()}, view),
                convertPointTo({r.minX(), r.maxY()}, view), convertPointTo({r.maxX(), r.maxY()}, view)};
  return Rect::boundingBox(p, 4);
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
  if (r.isNull()) return r;
  Point p[4] = {convertPointFrom({r.minX(), r.minY()}, view), convertPointFrom({r.maxX(), r.minY()}, view),
                convertPointFrom({r.minX(), r.maxY()}, view), convertPointFrom({r.maxX(), r.maxY()}, view)};
  return Rect::boundingBox(p, 4);
}

// ---- Responder chain ---------------------------------------------------------------------

std::shared_ptr<Responder> View::nextResponder() const {
  // An owning controller comes before the superview.
  if (auto c = owningController_.lock()) return c;
  return superview_.lock();
}

bool View::becomeFirstResponder() {
  // Only a view in a window can become first responder.
  if (!window()) return false;
  return Responder::becomeFirstResponder();
}

bool View::endEditing(bool force) {
  auto current = FirstResponderRegistry::current();
  auto* view = dynamic_cast<View*>(current.get());
  // Nothing to end when the first responder is not a view in this subtree.
  if (!view || !view->isDescendantOf(this)) return true;
  if (force) {
    FirstResponderRegistry::forceResign();
    return true;
  }
  // A responder whose canResignFirstResponder is false refuses, and false is returned.
  return current->resignFirstResponder();
}

// ---- Gesture recognisers -----------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  if (auto old = recognizer->view()) {
    // Adding it again to the same view changes nothing; on another view it moves here.
    if (old.get() == this) return;
    old->removeGestureRecognizer(recognizer);
  }
  recognizers_.push_back(recognizer);
  auto self = sharedSelf();
  // Added while this view was being made: it finds its view once the view is attached somewhere.
  if (!self) hasUnlinkedRecognizers_ = true;
  recognizer->attachToView(self);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  // A recognizer not on this view is left alone.
  if (it == recognizers_.end()) return;
  recognizers_.erase(it);
  recognizer->detachFromView();
}

}  // namespace ui
