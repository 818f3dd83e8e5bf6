#pragma once
// The view tree: a rectangle with a look, subviews, layout, hit testing and the responder
// chain. Views are reference objects made with std::make_shared (or View::make); a view
// holds its subviews, a subview its superview weakly. Main thread only.
//
// Geometry lives in the view's layer: the frame is the bounding box of the bounds, moved to
// the center and transformed about it. Setting the frame of a transformed view keeps the
// transform and fits the bounds so that the box matches.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation/view_animation.h"
#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/image.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/responder.h"

namespace ui {

class GraphicsContext;  // the drawing surface the renderer hands to draw()
class Window;
class GestureRecognizer;
class View;
using ViewPtr = std::shared_ptr<View>;

// How a view follows a change of its superview's size; combined with |. Flexible parts of
// an axis share the change in proportion to their current sizes (equally when all are 0).
namespace Autoresizing {
inline constexpr unsigned None = 0;
inline constexpr unsigned FlexibleLeftMargin = 1u << 0;
inline constexpr unsigned FlexibleWidth = 1u << 1;
inline constexpr unsigned FlexibleRightMargin = 1u << 2;
inline constexpr unsigned FlexibleTopMargin = 1u << 3;
inline constexpr unsigned FlexibleHeight = 1u << 4;
inline constexpr unsigned FlexibleBottomMargin = 1u << 5;
inline constexpr unsigned FlexibleSize = FlexibleWidth | FlexibleHeight;
inline constexpr unsigned FlexibleMargins =
    FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin;
inline constexpr unsigned All = FlexibleSize | FlexibleMargins;
}  // namespace Autoresizing

class View : public Responder {
 public:
  using Block = ViewAnimation::Block;
  using Completion = ViewAnimation::Completion;

  explicit View(const Rect& frame = Rect());
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  static ViewPtr make(const Rect& frame = Rect()) { return std::make_shared<View>(frame); }

  // ---- Geometry --------------------------------------------------------------------------
  Rect frame() const { return layer_->frame(); }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return layer_->bounds(); }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return layer_->position(); }
  void setCenter(const Point& center) { layer_->setPosition(center); }
  AffineTransform transform() const { return layer_->transform(); }
  void setTransform(const AffineTransform& transform) { layer_->setTransform(transform); }

  // ---- Look ------------------------------------------------------------------------------
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha) { layer_->setOpacity(alpha); }
  bool isHidden() const { return layer_->isHidden(); }
  virtual void setHidden(bool hidden) { layer_->setHidden(hidden); }
  std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
  virtual void setBackgroundColor(std::optional<Color> color) { layer_->setBackgroundColor(color); }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  // The tint: this view's own, else the superview's, else the system blue.
  Color tintColor() const;
  void setTintColor(std::optional<Color> color);
  // Called on this view and its subtree when the tint they show changes.
  virtual void tintColorDidChange() {}
  const LayerPtr& layer() const { return layer_; }

  // ---- Interaction -----------------------------------------------------------------------
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

  // ---- Tags and attached values ----------------------------------------------------------
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  // This view or the first descendant (depth first, in subview order) with the tag.
  ViewPtr viewWithTag(long tag);
  void setAssociatedValue(const std::string& key, std::any value);
  void removeAssociatedValue(const std::string& key);
  const std::any* associatedValue(const std::string& key) const;
  template <class T>
  const T* associated(const std::string& key) const {
    const std::any* v = associatedValue(key);
    return v ? std::any_cast<T>(v) : nullptr;
  }

  // ---- Hierarchy -------------------------------------------------------------------------
  ViewPtr superview() const { return superview_.lock(); }
  const std::vector<ViewPtr>& subviews() const { return subviews_; }
  // The window at the root of this view's tree, or null.
  std::shared_ptr<Window> window() const;
  // Adds on top. A view already here moves to the top; from elsewhere it is moved here.
  void addSubview(const ViewPtr& view);
  void insertSubview(const ViewPtr& view, size_t index);
  void insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling);
  void insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling);
  void bringSubviewToFront(const ViewPtr& view);
  void sendSubviewToBack(const ViewPtr& view);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;

  // Hooks around hierarchy changes (the default does nothing).
  virtual void willMoveToSuperview(const ViewPtr& /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(const std::shared_ptr<Window>& /*newWindow*/) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(const ViewPtr& /*subview*/) {}
  virtual void willRemoveSubview(const ViewPtr& /*subview*/) {}

  // ---- Autoresizing and layout -----------------------------------------------------------
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
  // Places the subviews; runs from layoutIfNeeded, and in windows on the next turn of the
  // run loop after setNeedsLayout. Parents are laid out before their subviews.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  // The size this view would like within `size`; the default is its current size.
  virtual Size sizeThatFits(const Size& size) const;
  // Resizes the frame to sizeThatFits(current size), keeping its origin.
  void sizeToFit();

  // ---- Drawing ---------------------------------------------------------------------------
  // Custom drawing into the view's bounds; the renderer calls it (the default draws nothing).
  virtual void draw(GraphicsContext& /*context*/, const Rect& /*rect*/) {}
  // What the view's own drawing may cover, in its bounds' coordinates: its bounds, unless it
  // draws outside them. The screen draws that much again when the view's look changes.
  virtual Rect drawingBounds() const { return bounds(); }
  // The view's look changed (all of it, or a part of its bounds): the screen draws it again.
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& rect);
  // Its drawing will change by itself at a media time (Layer::mediaTime): asked while it is
  // drawn, it is drawn again then (a moving picture goes on only while it shows).
  void setNeedsDisplayAt(double mediaTime) { layer_->setNeedsDisplayAt(mediaTime); }
  bool needsDisplay() const { return needsDisplay_; }
  // The part that needs drawing again (the null rectangle when none).
  Rect dirtyRect() const { return dirtyRect_; }
  // Called by the renderer after drawing.
  void clearNeedsDisplay();

  // ---- Hit testing -----------------------------------------------------------------------
  // The deepest visible, interactive view at a point (in this view's coordinates): null
  // when this view is hidden, almost transparent (alpha < 0.01), not interactive, or the
  // point is outside it; else the front-most subview's answer, else this view.
  virtual ViewPtr hitTest(const Point& point, const Event* event);
  virtual bool pointInside(const Point& point, const Event* event) const;

  // ---- Coordinates -----------------------------------------------------------------------
  // Between this view and another; null means this view's window (or the root of its tree).
  Point convertPointTo(const Point& point, const View* view) const;
  Point convertPointFrom(const Point& point, const View* view) const;
  Rect convertRectTo(const Rect& rect, const View* view) const;
  Rect convertRectFrom(const Rect& rect, const View* view) const;
  Point convertPointTo(const Point& p, const ViewPtr& v) const { return convertPointTo(p, v.get()); }
  Point convertPointFrom(const Point& p, const ViewPtr& v) const { return convertPointFrom(p, v.get()); }
  Rect convertRectTo(const Rect& r, const ViewPtr& v) const { return convertRectTo(r, v.get()); }
  Rect convertRectFrom(const Rect& r, const ViewPtr& v) const { return convertRectFrom(r, v.get()); }

  // ---- Responder chain -------------------------------------------------------------------
  // The owning controller when this is a controller's root view, else the superview (for a
  // window: the application).
  std::shared_ptr<Responder> nextResponder() const override;
  // Set by a view controller on its root view.
  void setOwningController(std::weak_ptr<Responder> controller) { owningController_ = std::move(controller); }
  std::shared_ptr<Responder> owningController() const { return owningController_.lock(); }
  // A view becomes first responder only while it is in a window.
  bool becomeFirstResponder() override;
  // Resigns the first responder if it is this view or inside it; with `force` even when
  // it refuses. True when no first responder is left here.
  bool endEditing(bool force);

  // ---- Gesture recognisers ---------------------------------------------------------------
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked of the touched view before a recogniser (on it or an ancestor) begins.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& /*recognizer*/) { return true; }

  // ---- Animations ------------------------------------------------------------------------
  static void animate(double duration, const Block& animations, Completion completion = nullptr) {
    ViewAnimation::animate(duration, 0, 0, animations, std::move(completion));
  }
  static void animate(double duration, double delay, AnimationOptions options, const Block& animations,
                      Completion completion = nullptr) {
    ViewAnimation::animate(duration, delay, options, animations, std::move(completion));
  }
  static void animateWithSpring(double duration, double delay, double dampingRatio, double velocity,
                                AnimationOptions options, const Block& animations, Completion completion = nullptr) {
    ViewAnimation::animateWithSpring(duration, delay, dampingRatio, velocity, options, animations,
                                     std::move(completion));
  }
  static void animateKeyframes(double duration, double delay, AnimationOptions options, const Block& animations,
                               Completion completion = nullptr) {
    ViewAnimation::animateKeyframes(duration, delay, options, animations, std::move(completion));
  }
  static void addKeyframe(double start, double length, const Block& changes) {
    ViewAnimation::addKeyframe(start, length, changes);
  }
  static void performWithoutAnimation(const Block& changes) { ViewAnimation::performWithoutAnimation(changes); }

  // What is on screen now, running animations applied.
  Rect presentationFrame() const { return layer_->presentationFrame(); }
  Point presentationCenter() const { return std::get<Point>(layer_->presentationValue("position")); }
  double presentationAlpha() const { return layer_->presentationOpacity(); }
  AffineTransform presentationTransform() const {
    return std::get<AffineTransform>(layer_->presentationValue("transform"));
  }

 protected:
  // For views backed by a layer of another class (a shape layer...).
  View(const Rect& frame, LayerPtr layer);
  // The bounds' size changed from `oldSize` (after the subviews were autoresized).
  virtual void boundsSizeDidChange(const Size& /*oldSize*/) {}

 private:
  friend class Window;
  void attach(const ViewPtr& view, size_t index);
  // Gives the subviews and gesture recognisers added while this view was being made their link
  // back, once something shares it (it is attached somewhere).
  void linkSubviews();
  void detachSubview(const ViewPtr& view, bool notify);
  void resizeSubviews(const Size& oldSize);
  void sizeChanged(const Size& oldSize);
  void notifyWindowChange(const std::shared_ptr<Window>& newWindow, bool did);
  void layoutSubtree();
  void notifyTintChange();
  // Point conversion to and from the parent space (the superview, or the screen for a root).
  Point toParent(const Point& p) const;
  Point fromParent(const Point& p) const;
  Point toScreen(const Point& p) const;
  Point fromScreen(const Point& p) const;
  const View* root() const;
  // This view shared (null while it is being made or destroyed), without a type check.
  ViewPtr sharedSelf() const;

  LayerPtr layer_;
  std::weak_ptr<View> superview_;
  std::vector<ViewPtr> subviews_;
  std::weak_ptr<Responder> owningController_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::map<std::string, std::any> associated_;
  std::optional<Color> tintColor_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  unsigned autoresizingMask_ = Autoresizing::None;
  long tag_ = 0;
  bool autoresizesSubviews_ = true;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  bool opaque_ = true;
  bool isWindow_ = false;  // set by Window: finding a view's window needs no type check
  bool needsLayout_ = true;
  bool subtreeNeedsLayout_ = false;  // a descendant needs layout
  bool hasUnlinkedSubviews_ = false;  // a subview was added before anything shared this view
                                       // (and has no link back until this view is attached)
  bool hasUnlinkedRecognizers_ = false;  // likewise a gesture recogniser (which knows no view)
  unsigned subviewsVersion_ = 0;     // changes whenever subviews_ does
  bool needsDisplay_ = true;
  Rect dirtyRect_;
};

}  // namespace ui
