#pragma once
// A layer: the geometry and look of a rectangle, a tree of sublayers, and the animations
// that run on it. Every view is backed by one layer (its geometry lives there); plain
// layers can be added to a view's layer for borders, shapes and masks.
//
// Values are read and written by key path too ("position", "bounds.size", "opacity",
// "transform.rotation.z"...), which is what layer animations animate. The model value is
// what was set; the presentation value is what is on screen now, with the running
// animations applied at the layer's current time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/animation/animation.h"
#include "platform/ui/geometry/path.h"

namespace ui {

class View;

enum class LineCap { Butt, Round, Square };

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // ---- Geometry --------------------------------------------------------------------------
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  // Where the anchor point sits in the superlayer.
  Point position() const { return position_; }
  void setPosition(const Point& position);
  // The point of the bounds (in unit coordinates) that sits at the position; (0.5, 0.5).
  Point anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(const Point& anchor);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);
  // The bounding box of the transformed bounds in the superlayer.
  Rect frame() const;
  void setFrame(const Rect& frame);
  // Whether setFrame(frame) would leave the size and position as they are (worked out as it
  // would, without the rounding of reading frame() back).
  bool hasFrame(const Rect& frame) const;

  // ---- Look ------------------------------------------------------------------------------
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  // Which corners the corner radius rounds (all by default).
  unsigned maskedCorners() const { return maskedCorners_; }
  void setMaskedCorners(unsigned corners);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color);
  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(const Size& offset);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  const std::optional<Path>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<Path> path);
  // A layer whose opaque parts show this layer (a shape layer with a rounded path rounds
  // chosen corners). Its geometry is in this layer's coordinates.
  std::shared_ptr<Layer> mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> mask);
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // ---- Tree ------------------------------------------------------------------------------
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
  // Sublayers back to front. The layers of subviews are among them, in their order.
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  // Adding a layer that has a superlayer moves it.
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
  void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
  void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
  void removeFromSuperlayer();
  // The view this layer backs, if any.
  std::shared_ptr<View> view() const;
  bool isViewBacked() const { return owner_ != nullptr; }

  // ---- Time ------------------------------------------------------------------------------
  // The layer's timeline: local = (parent time - beginTime) × speed + timeOffset, from the
  // process's media time (the monotonic clock) through the superlayers. Speed 0 pauses.
  double speed() const { return speed_; }
  void setSpeed(double speed);
  double timeOffset() const { return timeOffset_; }
  void setTimeOffset(double offset);
  double beginTime() const { return beginTime_; }
  void setBeginTime(double time);
  // Now on this layer's timeline.
  double localTime() const;
  // A time of another layer's timeline (null: media time) on this one's.
  double convertTime(double time, const Layer* from) const;
  // The process's media time (monotonic seconds).
  static double mediaTime();

  // ---- Animations ------------------------------------------------------------------------
  // Adds a copy of the animation under a key (an empty key gets a unique one), replacing
  // (and stopping, not finished) one under the same key. Returns the key.
  std::string addAnimation(const AnimationPtr& animation, const std::string& key = {});
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  // The running copy under a key, or null.
  AnimationPtr animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

  // ---- Values by key path ----------------------------------------------------------------
  // Model values. Unknown key paths hold generic values (a double 0 until set).
  virtual AnimationValue valueForKeyPath(const std::string& keyPath) const;
  virtual void setValueForKeyPath(const std::string& keyPath, const AnimationValue& value);
  // The value on screen now.
  AnimationValue presentationValue(const std::string& keyPath) const;
  Rect presentationFrame() const;
  double presentationOpacity() const;
  // The bounds, position and transform on screen now, read as presentationValue() would.
  void presentationGeometry(Rect& bounds, Point& position, AffineTransform& transform) const;

  // ---- Display ---------------------------------------------------------------------------
  // The screen draws only what changed since its last frame (platform/ui/render/
  // screen_renderer.h). Every setter above tells it; a change it cannot see is told here.
  // The layer's own drawing changed (all of it, or a part of its bounds).
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& rect);
  // Its drawing will change at a media time by itself (the next frame of a moving picture):
  // it is drawn again then. Asked while it is drawn, it goes on only while it shows.
  void setNeedsDisplayAt(double mediaTime);
  // The layer's presentation follows the media clock by itself, not through animations (an
  // item that works out from the time where it is): while set, every frame of the screen
  // takes it, and what it holds, where it is now.
  void setMovesWithClock(bool moves);
  bool movesWithClock() const { return movesWithClock_; }
  // Those that move with the clock now (each takes itself out when it stops or goes).
  static const std::vector<Layer*>& layersMovingWithClock();
  // The layer redraws by itself by design (a blinking caret, a playing video, a marquee, a
  // countdown, a carousel): the check of a still screen (platform/ui/render/still_screen.h)
  // lets it draw in `part` of its bounds, or (a null part) wherever it and its sublayers show.
  void setRedrawsByDesign(bool redraws, const Rect& part = Rect::null()) {
    redrawsByDesign_ = redraws;
    partRedrawnByDesign_ = redraws ? part : Rect::null();
  }
  bool redrawsByDesign() const { return redrawsByDesign_; }
  const Rect& partRedrawnByDesign() const { return partRedrawnByDesign_; }

 protected:
  // Called before an animatable model value changes (for block animations).
  void willChange(std::string_view keyPath);
  bool hasGenericValue(const std::string& keyPath) const { return values_.count(keyPath) > 0; }
  // For a class whose valueForKeyPath() answers geometry of its own ("position"...): the
  // renderer then reads its geometry by key path, never from the stored values.
  void setAnswersGeometryByKey() { answersGeometryByKey_ = true; }
  // The part of its own space the layer's drawing covers, besides its sublayers: its bounds,
  // what its view draws (View::drawingBounds) and its shadow.
  virtual Rect drawnArea(const Rect& bounds) const;

  // What changed since the screen last drew this layer.
  enum : std::uint8_t {
    kDamageContent = 1,   // its own drawing
    kDamageGeometry = 2,  // where it and its sublayers show, whether they do, their order
    kDamageBelow = 4,     // something in its sublayers (set on every ancestor of a change)
  };
  void damage(std::uint8_t kind);

 private:
  friend class View;
  friend class AnimationScheduler;
  friend class LayerDamage;
  // The bounds size and position that setFrame(frame) sets.
  void boundsSizeAndPositionFor(const Rect& frame, Size& size, Point& position) const;
  struct Running {
    std::string key;
    AnimationPtr animation;
    bool started = false;
    bool stopped = false;
  };
  // Local time as a·mediaTime + b; a is 0 when some layer on the way is paused.
  void timeline(double& a, double& b) const;
  std::optional<AnimationValue> animatedValue(const std::string& keyPath, const AnimationValue& model) const;
  void stopRunning(const std::shared_ptr<Running>& running, bool finished, bool async);
  void notifyScheduler();

  Rect bounds_;
  Point position_;
  Point anchorPoint_{0.5, 0.5};
  AffineTransform transform_;
  double zPosition_ = 0;
  bool hidden_ = false;
  double opacity_ = 1;
  std::optional<Color> backgroundColor_;
  bool masksToBounds_ = false;
  double cornerRadius_ = 0;
  unsigned maskedCorners_ = kAllCorners;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  std::optional<Color> shadowColor_ = Color::black();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<Path> shadowPath_;
  std::shared_ptr<Layer> mask_;
  std::string name_;
  std::map<std::string, AnimationValue> values_;

  std::weak_ptr<Layer> superlayer_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  View* owner_ = nullptr;  // the view that owns this layer; cleared when it goes

  double speed_ = 1, timeOffset_ = 0, beginTime_ = 0;
  std::vector<std::shared_ptr<Running>> animations_;

  // The screen's bookkeeping (see LayerDamage, platform/ui/render/layer_damage.h): what
  // changed, where the layer (with its sublayers) and its own drawing showed on the last
  // frame (screen points, the null rectangle when nowhere), where sublayers taken away since
  // then showed, and the part of the bounds to draw again (null: all of it).
  Layer* parent_ = nullptr;  // the superlayer, or the layer this one masks
  bool isMask_ = false;
  bool answersGeometryByKey_ = false;
  bool movesWithClock_ = false;
  bool redrawsByDesign_ = false;
  Rect partRedrawnByDesign_ = Rect::null();
  std::uint8_t damage_ = kDamageGeometry;
  Rect damagedPart_ = Rect::null();
  Rect shownArea_ = Rect::null();
  Rect shownOwnArea_ = Rect::null();
  Rect lostArea_ = Rect::null();
};

using LayerPtr = std::shared_ptr<Layer>;

// A layer that draws a path: filled, stroked, or both. "strokeStart", "strokeEnd" and
// "lineWidth" animate (a ring of progress is a stroked circle with a moving stroke end).
class ShapeLayer : public Layer {
 public:
  static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }
  const Path& path() const { return path_; }
  void setPath(Path path);
  std::optional<Color> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<Color> color);
  std::optional<Color> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<Color> color);
  double lineWidth() const { return std::get<double>(valueForKeyPath("lineWidth")); }
  void setLineWidth(double width) { setValueForKeyPath("lineWidth", width); }
  double strokeStart() const { return std::get<double>(valueForKeyPath("strokeStart")); }
  void setStrokeStart(double v) { setValueForKeyPath("strokeStart", v); }
  double strokeEnd() const { return std::get<double>(valueForKeyPath("strokeEnd")); }
  void setStrokeEnd(double v) { setValueForKeyPath("strokeEnd", v); }
  LineCap lineCap() const { return lineCap_; }
  void setLineCap(LineCap cap);

  AnimationValue valueForKeyPath(const std::string& keyPath) const override;

 protected:
  Rect drawnArea(const Rect& bounds) const override;

 private:
  Path path_;
  std::optional<Color> fillColor_ = Color::black();
  std::optional<Color> strokeColor_;
  LineCap lineCap_ = LineCap::Butt;
};

}  // namespace ui
