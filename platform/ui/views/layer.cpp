/*
 * Keeps a tree of drawable layers with their geometry, look, timing and animations, and records
 * what needs redrawing. Most setters return early on an unchanged value, and many call willChange
 * before storing the new value, so the animation hook runs while the old one is still in place.
 * Then damage marks the layer and flags its ancestors with kDamageBelow, and a mask forwards its
 * damage to the layer it masks. Animations are held as Running records by key, and their stopped
 * flag lets each record be reported at most once. String key paths read and write properties, and
 * presentation values overlay the animations at the layer's local time on the model values.
 */
#include "platform/ui/views/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation/animation_scheduler.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/views/view.h"

namespace ui {

namespace {
// Never destroyed: a layer may go at the process's end, after other statics.
std::vector<Layer*>& movingWithClock() {
  // Holds raw pointers. A layer adds itself in setMovesWithClock and removes itself there or in
  // its destructor, so only live layers are listed.
  static auto* layers = new std::vector<Layer*>();
  return *layers;
}
}  // namespace

Layer::~Layer() {
  // parent_ is a raw pointer and would dangle otherwise. The sublayers' superlayer_ is weak and
  // expires by itself.
  for (auto& sub : sublayers_) sub->parent_ = nullptr;
  if (mask_ && mask_->parent_ == this) mask_->parent_ = nullptr;
  if (movesWithClock_) std::erase(movingWithClock(), this);
  // Owners of running animations still hear that they stopped.
  for (auto& r : animations_) {
    // Records already stopped were reported when they stopped.
    if (r->stopped) continue;
    r->stopped = true;
    auto anim = r->animation;
    // The closure holds its own pointer to the animation, so the callbacks can still run after the
    // layer is gone. They report the animation as not finished.
    base::RunLoop::main().async([anim] {
      if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, false);
      if (anim->onStop) anim->onStop(*anim, false);
    });
  }
}

// ---- Geometry ----------------------------------------------------------------------------

void Layer::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  // Called before the store, while bounds_ still holds the old value.
  willChange("bounds");
  bounds_ = bounds;
  damage(kDamageGeometry);
}

void Layer::setPosition(const Point& position) {
  if (position == position_) return;
  willChange("position");
  position_ = position;
  damage(kDamageGeometry);
}

void Layer::setAnchorPoint(const Point& anchor) {
  if (anchor == anchorPoint_) return;
  // Unlike bounds, position and transform, this change does not go through willChange.
  anchorPoint_ = anchor;
  damage(kDamageGeometry);
}

void Layer::setTransform(const AffineTransform& transform) {
  if (transform == transform_) return;
  willChange("transform");
  transform_ = transform;
  damage(kDamageGeometry);
}

void Layer::setZPosition(double z) {
  if (z == zPosition_) return;
  zPosition_ = z;
  damage(kDamageGeometry);
}

namespace {
Rect frameOf(const Rect& bounds, const Point& position, const Point& anchor, const AffineTransform& t) {
  // The bounds placed around the anchor, transformed, then moved to the position. Example: bounds
  // 100x50, anchor (0.5, 0.5), position (200, 100) and identity give (150, 75, 100, 50).
  Rect local(-anchor.x * bounds.width(), -anchor.y * bounds.height(), bounds.width(), bounds.height());
  return t.apply(local).offsetBy(position.x, position.y);
}
}  // namespace

Rect Layer::frame() const { return frameOf(bounds_, position_, anchorPoint_, transform_); }

void Layer::boundsSizeAndPositionFor(const Rect& frame, Size& size, Point& position) const {
  Rect f = frame.standardized();
  // With a transform the frame is only a bounding box: keep the transform and fit the
  // untransformed size so that the box matches.
  size = f.size;
  if (!transform_.isIdentity()) {
    AffineTransform inv = transform_.inverted();
    // Example: with a scale of 2, a 200x100 frame gives a size of 100x50, which the transform
    // grows back to 200x100.
    size = inv.apply(Rect(Point(), f.size)).size;
  }
  // The inverse of frameOf's offset. The frame (150, 75, 100, 50) with anchor (0.5, 0.5) gives the
  // position (200, 100).
  position = Point(f.minX() + anchorPoint_.x * f.width(), f.minY() + anchorPoint_.y * f.height());
}

void Layer::setFrame(const Rect& frame) {
  Size size;
  Point position;
  boundsSizeAndPositionFor(frame, size, position);
  // Only the bounds' size follows the frame, and its origin is kept.
  setBounds(Rect(bounds_.origin, size));
  setPosition(position);
}

bool Layer::hasFrame(const Rect& frame) const {
  Size size;
  Point position;
  boundsSizeAndPositionFor(frame, size, position);
  // Compares exactly, so values that differ only by rounding do not match.
  return bounds_.size == size && position_ == position;
}

// ---- Look --------------------------------------------------------------------------------

void Layer::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  damage(kDamageGeometry);
}

void Layer::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  willChange("opacity");
  opacity_ = opacity;
  damage(kDamageGeometry);
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  if (color == backgroundColor_) return;
  willChange("backgroundColor");
  backgroundColor_ = color;
  damage(kDamageContent);
}

void Layer::setMasksToBounds(bool masks) {
  if (masks == masksToBounds_) return;
  masksToBounds_ = masks;
  damage(kDamageGeometry);
}

void Layer::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  willChange("cornerRadius");
  cornerRadius_ = radius;
  damage(kDamageContent);
}

void Layer::setMaskedCorners(unsigned corners) {
  if (corners == maskedCorners_) return;
  maskedCorners_ = corners;
  damage(kDamageContent);
}

void Layer::setBorderWidth(double width) {
  if (width == borderWidth_) return;
  willChange("borderWidth");
  borderWidth_ = width;
  damage(kDamageContent);
}

void Layer::setBorderColor(const Color& color) {
  if (color == borderColor_) return;
  willChange("borderColor");
  borderColor_ = color;
  damage(kDamageContent);
}

// The shadow is drawn beside the layer: a change moves what the layer covers.
void Layer::setShadowColor(std::optional<Color> color) {
  if (color == shadowColor_) return;
  shadowColor_ = color;
  damage(kDamageGeometry);
}

void Layer::setShadowOpacity(double opacity) {
  if (opacity == shadowOpacity_) return;
  willChange("shadowOpacity");
  shadowOpacity_ = opacity;
  damage(kDamageGeometry);
}

void Layer::setShadowOffset(const Size& offset) {
  if (offset == shadowOffset_) return;
  shadowOffset_ = offset;
  damage(kDamageGeometry);
}

void Layer::setShadowRadius(double radius) {
  if (radius == shadowRadius_) return;
  shadowRadius_ = radius;
  damage(kDamageGeometry);
}

void Layer::setShadowPath(std::optional<Path> path) {
  if (path == shadowPath_) return;
  shadowPath_ = std::move(path);
  damage(kDamageGeometry);
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
  if (mask == mask_) return;
  // The old mask is let go only if it is still attached here.
  if (mask_ && mask_->parent_ == this) {
    mask_->parent_ = nullptr;
    mask_->isMask_ = false;
  }
  mask_ = std::move(mask);
  if (mask_) {
    mask_->parent_ = this;
    mask_->isMask_ = true;
  }
  damage(kDamageGeometry);
}

void Layer::willChange(std::string_view keyPath) { ViewAnimation::layerWillChange(*this, keyPath); }

// ---- Display -----------------------------------------------------------------------------

void Layer::damage(std::uint8_t kind) {
  // A mask never marks itself. It damages the geometry of the layer it masks.
  if (isMask_) {
    // What a mask shows is the masked layer's pixels.
    if (parent_) parent_->damage(kDamageGeometry);
    return;
  }
  // A null damagedPart_ means the whole content, and any content damage through this path widens
  // the part to all of it.
  if (kind & kDamageContent) damagedPart_ = Rect::null();
  damage_ |= kind;
  // Up to the first ancestor that knows already (a layer not shown keeps its mark: what
  // changes below it needs no frame until it shows again, which damages it itself).
  for (Layer* up = parent_; up && !(up->damage_ & kDamageBelow); up = up->parent_) {
    // A mask on the way up marks itself, passes geometry damage to the layer it masks and stops
    // the climb there.
    if (up->isMask_) {
      up->damage_ |= kDamageBelow;
      if (up->parent_) up->parent_->damage(kDamageGeometry);
      return;
    }
    up->damage_ |= kDamageBelow;
  }
}

void Layer::setNeedsDisplay() { damage(kDamageContent); }

void Layer::setNeedsDisplayInRect(const Rect& rect) {
  if (rect.isEmpty()) return;
  if (damage_ & kDamageContent) {
    // Already all of it (null), or a part that grows.
    if (!damagedPart_.isNull()) damagedPart_ = damagedPart_.unionWith(rect);
    return;
  }
  damage(kDamageContent);
  // Set after damage(), because damage() resets the part to null (all of it).
  damagedPart_ = rect;
}

void Layer::setNeedsDisplayAt(double mediaTime) {
  // Does nothing for a layer not held by a shared pointer, because the scheduler needs one.
  if (auto self = weak_from_this().lock()) AnimationScheduler::shared().redrawAt(self, mediaTime);
}

void Layer::setMovesWithClock(bool moves) {
  if (moves == movesWithClock_) return;
  movesWithClock_ = moves;
  if (moves) {
    // No duplicate is pushed, because an unchanged flag returned early above.
    movingWithClock().push_back(this);
  } else {
    std::erase(movingWithClock(), this);
  }
  damage(kDamageGeometry);
}

const std::vector<Layer*>& Layer::layersMovingWithClock() { return movingWithClock(); }

Rect Layer::drawnArea(const Rect& bounds) const {
  Rect area = bounds;
  if (owner_) area = area.unionWith(owner_->drawingBounds());
  // A shadow counts only when it is visible and has a shape to follow: the background, or an
  // explicit shadow path.
  if (shadowOpacity_ > 0 && shadowColor_ && (backgroundColor_ || shadowPath_)) {
    Rect shape = shadowPath_ ? shadowPath_->bounds() : bounds;
    area = area.unionWith(shape.offsetBy(shadowOffset_.width, shadowOffset_.height));
  }
  return area;
}

void Layer::notifyScheduler() {
  // A layer not held by a shared pointer cannot run animations.
  if (auto self = weak_from_this().lock()) AnimationScheduler::shared().layerChanged(self);
}

std::shared_ptr<View> Layer::view() const {
  // Null when there is no owner or the owner is gone.
  return owner_ ? std::static_pointer_cast<View>(owner_->weak_from_this().lock()) : nullptr;
}

// ---- Tree --------------------------------------------------------------------------------

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  // A null layer, or a layer added to itself, is ignored.
  if (!layer || layer.get() == this) return;
  if (layer->superlayer().get() == this) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
    size_t old = static_cast<size_t>(it - sublayers_.begin());
    sublayers_.erase(it);
    // Removing the layer shifts every later index down by one. Example: with [A, B, C], moving A
    // to index 3 gives old 0 and index 2, so [B, C] becomes [B, C, A].
    if (index > old) --index;
  } else {
    // Taking it from another parent records the area it leaves behind there.
    layer->removeFromSuperlayer();
  }
  // An index past the end appends.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  layer->superlayer_ = weak_from_this();
  layer->parent_ = this;
  // The layer's own damage climbs from here and flags the new parent chain with kDamageBelow.
  layer->damage(kDamageGeometry);
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
  if (layer == sibling) return;
  // Detaching first means the sibling's index is looked up in the list without the moved layer.
  if (layer && layer->superlayer().get() == this) layer->removeFromSuperlayer();
  auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
  // A sibling that is not found puts the layer on top. In insertSublayerBelow the same case puts
  // it at the bottom.
  insertSublayer(layer, it == sublayers_.end() ? sublayers_.size() : static_cast<size_t>(it - sublayers_.begin()) + 1);
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
  if (layer == sibling) return;
  if (layer && layer->superlayer().get() == this) layer->removeFromSuperlayer();
  auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
  insertSublayer(layer, it == sublayers_.end() ? 0 : static_cast<size_t>(it - sublayers_.begin()));
}

void Layer::removeFromSuperlayer() {
  auto parent = superlayer();
  if (!parent) return;
  // Matches by raw pointer, so the entry is found even though this function holds no shared
  // pointer to the layer.
  std::erase_if(parent->sublayers_, [this](const std::shared_ptr<Layer>& l) { return l.get() == this; });
  superlayer_.reset();
  parent_ = nullptr;
  // Where it showed is drawn again without it; it shows nowhere now.
  if (!shownArea_.isEmpty()) {
    parent->lostArea_ = parent->lostArea_.unionWith(shownArea_);
    parent->damage(kDamageBelow);
  }
  shownArea_ = shownOwnArea_ = Rect::null();
}

// ---- Time --------------------------------------------------------------------------------

double Layer::mediaTime() { return base::Clock::monotonic(); }

// Gives a and b so that local time = a * media time + b, built from the root down. Each layer maps
// its parent's time t to (t - beginTime) * speed + timeOffset. Example: a root with speed 2 and
// beginTime 1 gives a = 2, b = -2, so media time 5 gives local time 8.
void Layer::timeline(double& a, double& b) const {
  if (auto parent = superlayer()) {
    parent->timeline(a, b);
  } else {
    a = 1;
    b = 0;
  }
  a = a * speed_;
  b = (b - beginTime_) * speed_ + timeOffset_;
}

double Layer::localTime() const {
  double a, b;
  timeline(a, b);
  return a * mediaTime() + b;
}

double Layer::convertTime(double time, const Layer* from) const {
  double a1 = 1, b1 = 0;
  if (from) from->timeline(a1, b1);
  // Undoes from's mapping to get media time. A null from means time is already media time, and a
  // zero rate anywhere up from's chain falls back to the current media time.
  double media = a1 != 0 ? (time - b1) / a1 : mediaTime();
  double a2, b2;
  timeline(a2, b2);
  return a2 * media + b2;
}

void Layer::setSpeed(double speed) {
  // These time setters store without an equality check, so every call notifies the scheduler and
  // damages.
  speed_ = speed;
  notifyScheduler();
  damage(kDamageGeometry);
}

void Layer::setTimeOffset(double offset) {
  timeOffset_ = offset;
  notifyScheduler();
  damage(kDamageGeometry);
}

void Layer::setBeginTime(double time) {
  beginTime_ = time;
  notifyScheduler();
  damage(kDamageGeometry);
}

// ---- Animations --------------------------------------------------------------------------

std::string Layer::addAnimation(const AnimationPtr& animation, const std::string& key) {
  if (!animation) return {};
  // One counter shared by all layers, so generated keys run "animation-1", "animation-2" and so on
  // without repeating.
  static unsigned long counter = 0;
  std::string k = key.empty() ? "animation-" + std::to_string(++counter) : key;
  // An animation already under this key is stopped as unfinished, and its callbacks are posted,
  // before the new one takes the key.
  removeAnimation(k);
  auto r = std::make_shared<Running>();
  r->key = k;
  r->animation = animation->copy();
  // A beginTime of 0 means the animation starts now, in this layer's local time.
  if (r->animation->beginTime == 0) r->animation->beginTime = localTime();
  // The end of an animation a page's own code started (a touch, a shake) runs as that page's
  // code, not on the clock shared by every animation: what it sends is the page's, and its reply
  // reaches the player only while the page does. (A reply's animations end on the shared clock.)
  if (auto at = base::ReplyScope::Snapshot::now(); at.scope && !at.reply && r->animation->onStop) {
    r->animation->onStop = [at, onStop = std::move(r->animation->onStop)](const Animation& stopped, bool finished) {
      base::ReplyScope::Entered entered(at);
      onStop(stopped, finished);
    };
  }
  animations_.push_back(r);
  notifyScheduler();
  damage(kDamageGeometry);
  return k;
}

void Layer::stopRunning(const std::shared_ptr<Running>& r, bool finished, bool async) {
  if (r->stopped) return;
  r->stopped = true;
  // A finished animation that is not removed on completion stays in the list, marked stopped, and
  // keeps its end state showing.
  if (!finished || r->animation->removedOnCompletion) std::erase(animations_, r);
  damage(kDamageGeometry);
  auto anim = r->animation;
  // Read before started is set, so a delegate that never heard the start hears it now, just before
  // the end.
  bool neverStarted = !r->started;
  r->started = true;
  auto notify = [anim, finished, neverStarted] {
    // A delegate hears the start of every animation it hears the end of.
    if (auto d = anim->delegate.lock(); d && neverStarted) d->animationDidStart(*anim);
    if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, finished);
    if (anim->onStop) anim->onStop(*anim, finished);
  };
  // Asynchronous delivery runs the callbacks on the main run loop after the current work, not
  // inside the caller.
  if (async) {
    base::RunLoop::main().async(notify);
  } else {
    notify();
  }
}

void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& r) { return r->key == key; });
  if (it == animations_.end()) return;
  auto r = *it;
  // A record already stopped was reported then, so it is just dropped without new callbacks.
  if (r->stopped) {
    animations_.erase(it);  // a finished animation kept by its fill mode
    damage(kDamageGeometry);
  } else {
    stopRunning(r, false, true);
  }
  notifyScheduler();
}

void Layer::removeAllAnimations() {
  // Runs over a copy of the keys, because removeAnimation changes animations_.
  for (const auto& key : animationKeys()) removeAnimation(key);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
  for (const auto& r : animations_)
    if (r->key == key) return r->animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& r : animations_) keys.push_back(r->key);
  return keys;
}

// ---- Values ------------------------------------------------------------------------------

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The component of a transform that a sub-key path names, or nullptr.
double* transformPart(TransformParts& p, const std::string& key) {
  if (key == "transform.rotation" || key == "transform.rotation.z") return &p.rotation;
  if (key == "transform.scale.x") return &p.scaleX;
  if (key == "transform.scale.y") return &p.scaleY;
  if (key == "transform.translation.x") return &p.translateX;
  if (key == "transform.translation.y") return &p.translateY;
  return nullptr;
}

}  // namespace

// Unknown keys read the generic values, and a key never set reads 0.0.
AnimationValue Layer::valueForKeyPath(const std::string& key) const {
  if (key == "position") return position_;
  if (key == "position.x") return position_.x;
  if (key == "position.y") return position_.y;
  if (key == "bounds") return bounds_;
  if (key == "bounds.size") return bounds_.size;
  if (key == "bounds.origin") return bounds_.origin;
  if (key == "bounds.size.width") return bounds_.size.width;
  if (key == "bounds.size.height") return bounds_.size.height;
  if (key == "anchorPoint") return anchorPoint_;
  if (key == "frame") return frame();
  if (key == "transform") return transform_;
  // Reads only the x scale.
  if (key == "transform.scale") return TransformParts::of(transform_).scaleX;
  if (startsWith(key, "transform.")) {
    auto parts = TransformParts::of(transform_);
    if (double* v = transformPart(parts, key)) return *v;
  }
  if (key == "opacity") return opacity_;
  if (key == "zPosition") return zPosition_;
  // A missing color reads as clear.
  if (key == "backgroundColor") return backgroundColor_.value_or(Color::clear());
  if (key == "cornerRadius") return cornerRadius_;
  if (key == "borderWidth") return borderWidth_;
  if (key == "borderColor") return borderColor_;
  if (key == "shadowOpacity") return shadowOpacity_;
  if (key == "shadowRadius") return shadowRadius_;
  if (key == "shadowOffset") return shadowOffset_;
  if (key == "shadowColor") return shadowColor_.value_or(Color::clear());
  auto it = values_.find(key);
  return it == values_.end() ? AnimationValue(0.0) : it->second;
}

void Layer::setValueForKeyPath(const std::string& key, const AnimationValue& v) {
  // A value that is not a double gives back the current value, so the setter sees no change and
  // does nothing.
  auto asDouble = [&](double fallback) {
    auto* d = std::get_if<double>(&v);
    return d ? *d : fallback;
  };
  if (key == "position") {
    // A value of the wrong type is ignored, and the same holds for every typed key below.
    if (auto* p = std::get_if<Point>(&v)) setPosition(*p);
  } else if (key == "position.x") {
    setPosition({asDouble(position_.x), position_.y});
  } else if (key == "position.y") {
    setPosition({position_.x, asDouble(position_.y)});
  } else if (key == "bounds") {
    if (auto* r = std::get_if<Rect>(&v)) setBounds(*r);
  } else if (key == "bounds.size") {
    if (auto* s = std::get_if<Size>(&v)) setBounds({bounds_.origin, *s});
  } else if (key == "bounds.origin") {
    if (auto* p = std::get_if<Point>(&v)) setBounds({*p, bounds_.size});
  } else if (key == "frame") {
    if (auto* r = std::get_if<Rect>(&v)) setFrame(*r);
  } else if (key == "anchorPoint") {
    if (auto* p = std::get_if<Point>(&v)) setAnchorPoint(*p);
  } else if (key == "transform") {
    if (auto* t = std::get_if<AffineTransform>(&v)) setTransform(*t);
  } else if (key == "transform.scale") {
    auto parts = TransformParts::of(transform_);
    // One value sets both scales.
    parts.scaleX = parts.scaleY = asDouble(parts.scaleX);
    setTransform(parts.compose());
  } else if (startsWith(key, "transform.")) {
    auto parts = TransformParts::of(transform_);
    if (double* p = transformPart(parts, key)) {
      *p = asDouble(*p);
      setTransform(parts.compose());
    }
  } else if (key == "opacity") {
    setOpacity(asDouble(opacity_));
  } else if (key == "zPosition") {
    setZPosition(asDouble(zPosition_));
  } else if (key == "backgroundColor") {
    if (auto* c = std::get_if<Color>(&v)) setBackgroundColor(*c);
  } else if (key == "cornerRadius") {
    setCornerRadius(asDouble(cornerRadius_));
  } else if (key == "borderWidth") {
    setBorderWidth(asDouble(borderWidth_));
  } else if (key == "borderColor") {
    if (auto* c = std::get_if<Color>(&v)) setBorderColor(*c);
  } else if (key == "shadowOpacity") {
    setShadowOpacity(asDouble(shadowOpacity_));
  } else if (key == "shadowRadius") {
    setShadowRadius(asDouble(shadowRadius_));
  } else if (key == "shadowOffset") {
    if (auto* s = std::get_if<Size>(&v)) setShadowOffset(*s);
  } else if (key == "shadowColor") {
    if (auto* c = std::get_if<Color>(&v)) setShadowColor(*c);
  } else {
    // Any other key is stored as a generic value and counts as a content change.
    willChange(key);
    values_[key] = v;
    damage(kDamageContent);
  }
}

std::optional<AnimationValue> Layer::animatedValue(const std::string& key, const AnimationValue& model) const {
  std::optional<AnimationValue> value;
  if (animations_.empty()) return value;
  double local = localTime();
  for (const auto& r : animations_) {
    const Animation& a = *r->animation;
    auto paths = a.keyPaths();
    if (std::find(paths.begin(), paths.end(), key) == paths.end()) continue;
    // Each animation is asked at the time since its own begin, and a later animation in the list
    // overrides an earlier one on the same key.
    if (auto v = a.valueAt(key, local - a.beginTime, model)) value = v;
  }
  return value;
}

AnimationValue Layer::presentationValue(const std::string& key) const {
  // Sub-key paths read their part of the whole value.
  auto sub = [&](const char* whole) { return presentationValue(whole); };
  // Sub-keys are read from the presentation of the whole value, so animations on the whole and on
  // the part are both reflected.
  if (key == "position.x") return std::get<Point>(sub("position")).x;
  if (key == "position.y") return std::get<Point>(sub("position")).y;
  if (key == "bounds.size") return std::get<Rect>(sub("bounds")).size;
  if (key == "bounds.origin") return std::get<Rect>(sub("bounds")).origin;
  if (key == "frame") return presentationFrame();
  if (startsWith(key, "transform.")) {
    auto parts = TransformParts::of(std::get<AffineTransform>(sub("transform")));
    if (key == "transform.scale") return parts.scaleX;
    if (double* p = transformPart(parts, key)) return *p;
  }

  AnimationValue model = valueForKeyPath(key);
  AnimationValue value = animatedValue(key, model).value_or(model);
  if (key == "position") {
    Point p = std::get<Point>(value);
    // Animations on the parts are applied over the whole value's animation.
    if (auto x = animatedValue("position.x", p.x)) p.x = std::get<double>(*x);
    if (auto y = animatedValue("position.y", p.y)) p.y = std::get<double>(*y);
    value = p;
  } else if (key == "bounds") {
    Rect r = std::get<Rect>(value);
    if (auto s = animatedValue("bounds.size", r.size)) r.size = std::get<Size>(*s);
    if (auto o = animatedValue("bounds.origin", r.origin)) r.origin = std::get<Point>(*o);
    value = r;
  } else if (key == "transform") {
    auto parts = TransformParts::of(std::get<AffineTransform>(value));
    bool changed = false;
    for (const char* k : {"transform.rotation", "transform.rotation.z", "transform.scale.x", "transform.scale.y",
                          "transform.translation.x", "transform.translation.y"}) {
      double* p = transformPart(parts, k);
      if (auto v = animatedValue(k, *p)) {
        if (auto* d = std::get_if<double>(&*v)) *p = *d;
        changed = true;
      }
    }
    // The uniform scale is applied after the separate components and sets both scales.
    if (auto v = animatedValue("transform.scale", parts.scaleX)) {
      if (auto* d = std::get_if<double>(&*v)) parts.scaleX = parts.scaleY = *d;
      changed = true;
    }
    // Without any part animation, the whole value is returned as computed, not decomposed and
    // composed again.
    if (changed) value = parts.compose();
  }
  return value;
}

Rect Layer::presentationFrame() const {
  return frameOf(std::get<Rect>(presentationValue("bounds")), std::get<Point>(presentationValue("position")),
                 anchorPoint_, std::get<AffineTransform>(presentationValue("transform")));
}

double Layer::presentationOpacity() const {
  // With no animations and the flag clear, the model value is the presentation value, so the
  // key-path lookup is skipped.
  if (animations_.empty() && !answersGeometryByKey_) return opacity_;
  return std::get<double>(presentationValue("opacity"));
}

void Layer::presentationGeometry(Rect& bounds, Point& position, AffineTransform& transform) const {
  if (animations_.empty() && !answersGeometryByKey_) {
    bounds = bounds_;
    position = position_;
    transform = transform_;
    return;
  }
  bounds = std::get<Rect>(presentationValue("bounds"));
  position = std::get<Point>(presentationValue("position"));
  transform = std::get<AffineTransform>(presentationValue("transform"));
}

void ShapeLayer::setPath(Path path) {
  if (path == path_) return;
  path_ = std::move(path);
  damage(kDamageContent);
}

void ShapeLayer::setFillColor(std::optional<Color> color) {
  if (color == fillColor_) return;
  fillColor_ = color;
  damage(kDamageContent);
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
  if (color == strokeColor_) return;
  strokeColor_ = color;
  damage(kDamageContent);
}

void ShapeLayer::setLineCap(LineCap cap) {
  if (cap == lineCap_) return;
  lineCap_ = cap;
  damage(kDamageContent);
}

Rect ShapeLayer::drawnArea(const Rect& bounds) const {
  Rect area = Layer::drawnArea(bounds);
  if (path_.isEmpty()) return area;
  // A stroke reaches half its width (a square cap or a mitre a little more) past the path.
  double reach = strokeColor_ ? lineWidth() + 1 : 1;
  return area.unionWith(path_.bounds().insetBy(-reach, -reach));
}

AnimationValue ShapeLayer::valueForKeyPath(const std::string& key) const {
  // Defaults: line width 1, stroke from 0 to 1.
  if ((key == "lineWidth" || key == "strokeEnd") && !hasGenericValue(key)) return 1.0;
  return Layer::valueForKeyPath(key);
}

}  // namespace ui
