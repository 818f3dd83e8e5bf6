/*
 * Scrolls a single line of text sideways inside a clipping view when the text is wider than the
 * room. Two labels sit in a content view. placeContent positions them for the current marquee
 * type, and startScrolling adds one endlessly repeating keyframe animation of the content's
 * position, which stopScrolling removes. Nearly every setter goes through restartLabel, which
 * stops, places and starts. Pausing freezes the content layer's clock by setting its speed to 0
 * and storing its local time in timeOffset. Scrolling starts only in a window, unpaused, and when
 * labelShouldScroll holds.
 */
#include "platform/ui/components/marquee_label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/animation/animation.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

namespace {

// EaseInOut, and any other value, maps to ease-in-ease-out.
TimingFunction curveFunction(AnimationCurve curve) {
  switch (curve) {
    case AnimationCurve::Linear: return TimingFunction::linear();
    case AnimationCurve::EaseIn: return TimingFunction::named(TimingFunction::Name::EaseIn);
    case AnimationCurve::EaseOut: return TimingFunction::named(TimingFunction::Name::EaseOut);
    case AnimationCurve::EaseInOut: break;
  }
  return TimingFunction::named(TimingFunction::Name::EaseInEaseOut);
}

// Gives the layer its normal clock back: speed 1, with no offset and no begin time.
void resetTiming(Layer& layer) {
  layer.setSpeed(1);
  layer.setTimeOffset(0);
  layer.setBeginTime(0);
}

}  // namespace

// A non-positive duration falls back to 7 seconds.
MarqueeLabel::MarqueeLabel(const Rect& frame, double scrollDuration)
    : View(frame), scrollDuration_(scrollDuration > 0 ? scrollDuration : 7.0) {
  setClipsToBounds(true);
  setUserInteractionEnabled(false);
  content_ = View::make(Rect(Point(), frame.size));
  content_->setUserInteractionEnabled(false);
  label_ = Label::make();
  repeat_ = Label::make();
  repeat_->setHidden(true);
  content_->addSubview(label_);
  content_->addSubview(repeat_);
  // Subviews join in the constructor's body only through a shared pointer; the first
  // layout (or the first change) adds the content.
}

const Font& MarqueeLabel::font() const { return label_->font(); }

Color MarqueeLabel::textColor() const { return label_->textColor(); }

void MarqueeLabel::setText(std::string text) {
  // The same text returns early and skips a restart.
  if (text == text_) return;
  text_ = std::move(text);
  label_->setText(text_);
  repeat_->setText(text_);
  textChanged();
}

void MarqueeLabel::setFont(const Font& font) {
  label_->setFont(font);
  repeat_->setFont(font);
  textChanged();
}

void MarqueeLabel::setTextColor(const Color& color) {
  label_->setTextColor(color);
  // Colour does not change the text's width, so no restart is needed.
  repeat_->setTextColor(color);
}

void MarqueeLabel::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  restartLabel();
}

void MarqueeLabel::setBackgroundColor(std::optional<Color> color) {
  View::setBackgroundColor(color);
  label_->setBackgroundColor(color);
  repeat_->setBackgroundColor(color);
}

void MarqueeLabel::setMarqueeType(MarqueeType type) {
  type_ = type;
  restartLabel();
}

void MarqueeLabel::setScrollDuration(double seconds) {
  if (seconds <= 0) return;
  scrollDuration_ = seconds;
  restartLabel();
}

void MarqueeLabel::setAnimationCurve(AnimationCurve curve) {
  curve_ = curve;
  restartLabel();
}

void MarqueeLabel::setAnimationDelay(double seconds) {
  animationDelay_ = std::max(0.0, seconds);
  restartLabel();
}

void MarqueeLabel::setLeadingBuffer(double points) {
  leadingBuffer_ = std::max(0.0, points);
  restartLabel();
}

void MarqueeLabel::setTrailingBuffer(double points) {
  trailingBuffer_ = std::max(0.0, points);
  restartLabel();
}

void MarqueeLabel::setHoldScrolling(bool hold) {
  if (hold == hold_) return;
  hold_ = hold;
  if (hold_) {
    stopScrolling();
  } else {
    restartLabel();
  }
}

void MarqueeLabel::setLabelize(bool labelize) {
  if (labelize == labelize_) return;
  labelize_ = labelize;
  restartLabel();
}

void MarqueeLabel::pauseLabel() {
  if (paused_) return;
  paused_ = true;
  Layer& layer = *content_->layer();
  double now = layer.localTime();
  // Speed 0 stops the layer's clock, and timeOffset holds it at the moment of pausing.
  layer.setSpeed(0);
  layer.setTimeOffset(now);
}

void MarqueeLabel::unpauseLabel() {
  if (!paused_) return;
  paused_ = false;
  Layer& layer = *content_->layer();
  double pausedAt = layer.timeOffset();
  resetTiming(layer);
  // Sets the begin time so frozen animations continue from where they stopped. With pausedAt 3 and
  // a local time of 10, the begin time is 7.
  layer.setBeginTime(layer.localTime() - pausedAt);
  // If the animation was removed while paused, scrolling starts afresh.
  if (!isScrolling()) restartLabel();
}

void MarqueeLabel::restartLabel() {
  stopScrolling();
  placeContent();
  startScrolling();
}

void MarqueeLabel::restartLabels(View& root) {
  if (auto* marquee = dynamic_cast<MarqueeLabel*>(&root)) {
    // The screen shows again: a label paused as it left scrolls from home.
    if (marquee->paused_) {
      // Clearing paused_ directly keeps startScrolling from refusing to run inside restartLabel.
      marquee->paused_ = false;
      resetTiming(*marquee->content_->layer());
    }
    marquee->restartLabel();
  }
  // A copy: a restart must not be disturbed by the tree changing under it.
  auto subviews = root.subviews();
  for (const auto& sub : subviews) restartLabels(*sub);
}

bool MarqueeLabel::labelShouldScroll() const {
  if (text_.empty() || hold_ || labelize_) return false;
  // The trailing buffer plays no part here. With buffer 10, text 300 and width 280, 310 > 280, so
  // the text scrolls.
  return leadingBuffer_ + textWidth_ > bounds().width();
}

bool MarqueeLabel::isScrolling() const { return content_->layer()->animationForKey(kScrollAnimationKey) != nullptr; }

double MarqueeLabel::presentationTextX() const {
  // The presentation frame follows the animation in flight, not the model frame.
  Rect content = content_->presentationFrame();
  return content.x() + label_->frame().x();
}

void MarqueeLabel::layoutSubviews() {
  if (content_->superview().get() != this) {
    insertSubview(content_, 0);
    restartLabel();
  }
}

void MarqueeLabel::didMoveToWindow() {
  // startScrolling needs a window, so each window change restarts.
  if (content_->superview().get() != this) insertSubview(content_, 0);
  restartLabel();
}

void MarqueeLabel::boundsSizeDidChange(const Size& /*oldSize*/) { restartLabel(); }

void MarqueeLabel::textChanged() {
  // Rounds up to a whole point: 120.3 becomes 121.
  textWidth_ = std::ceil(ui::textWidth(text_, label_->font()));
  if (content_->superview().get() != this && sharedAs<View>()) insertSubview(content_, 0);
  restartLabel();
}

void MarqueeLabel::placeContent() {
  Rect b = bounds();
  double h = b.height();
  bool scrolls = labelShouldScroll();
  content_->setTransform(AffineTransform::identity());
  if (!scrolls) {
    repeat_->setHidden(true);
    double x = leadingBuffer_;
    // Without scrolling, with width 200 and text 120 wide: centred puts x at 40, right with
    // trailing 10 puts it at 70, and left uses the leading buffer. x never goes below 0.
    double room = b.width() - textWidth_;
    if (room > 0 && alignment_ == TextAlignment::Center) x = room / 2;
    if (room > 0 && alignment_ == TextAlignment::Right) x = room - trailingBuffer_;
    x = std::max(0.0, x);
    content_->setFrame(Rect(0, 0, b.width(), h));
    // The label's width is capped at the room left after x.
    label_->setFrame(Rect(x, 0, std::min(textWidth_, b.width() - x), h));
    return;
  }
  double unit = unitWidth();
  switch (type_) {
    case MarqueeType::LeftRight:
      repeat_->setHidden(true);
      content_->setFrame(Rect(0, 0, unit, h));
      label_->setFrame(Rect(leadingBuffer_, 0, textWidth_, h));
      break;
    case MarqueeType::Continuous:
      // Copies at one unit from each other; enough of them to fill the width while moving.
      repeat_->setHidden(false);
      content_->setFrame(Rect(0, 0, 2 * unit, h));
      label_->setFrame(Rect(leadingBuffer_, 0, textWidth_, h));
      repeat_->setFrame(Rect(leadingBuffer_ + unit, 0, textWidth_, h));
      break;
    case MarqueeType::ContinuousReverse:
      // The copy waits to the left and comes in as the text moves right.
      repeat_->setHidden(false);
      // The content starts one unit to the left. Moving right by one unit brings the copy to where
      // the label started.
      content_->setFrame(Rect(-unit, 0, 2 * unit, h));
      label_->setFrame(Rect(leadingBuffer_ + unit, 0, textWidth_, h));
      repeat_->setFrame(Rect(leadingBuffer_, 0, textWidth_, h));
      break;
  }
}

void MarqueeLabel::startScrolling() {
  if (!window() || paused_ || !labelShouldScroll()) return;
  Point home = content_->center();
  double unit = unitWidth();
  double move = scrollDuration_, wait = animationDelay_;
  auto a = KeyframeAnimation::make("position");
  TimingFunction still = TimingFunction::linear(), curve = curveFunction(curve_);
  if (type_ == MarqueeType::LeftRight) {
    // The content is one unit wide, so moving left by unit minus width brings its right end to the
    // label's right edge.
    Point away(home.x - (unit - bounds().width()), home.y);
    double total = 2 * (wait + move);
    a->values = {home, home, away, away, home};
    // With wait 1 and move 7, the total is 16 and the key times are 0, 1/16, 8/16, 9/16 and 1:
    // hold, move out, hold, move back.
    a->keyTimes = {0, wait / total, (wait + move) / total, (2 * wait + move) / total, 1};
    a->timingFunctions = {still, curve, still, curve};
    a->duration = total;
  } else {
    double dx = type_ == MarqueeType::Continuous ? -unit : unit;
    double total = wait + move;
    // One unit of travel, after which the repeat snaps back home. With wait 2 and move 7, the key
    // times are 0, 2/9 and 1.
    a->values = {home, home, Point(home.x + dx, home.y)};
    a->keyTimes = {0, wait / total, 1};
    a->timingFunctions = {still, curve};
    a->duration = total;
  }
  a->repeatCount = HUGE_VAL;
  content_->layer()->addAnimation(a, kScrollAnimationKey);
  // Scrolling its text, the label is the part of a still screen that redraws.
  this->layer()->setRedrawsByDesign(true);
}

void MarqueeLabel::stopScrolling() {
  this->layer()->setRedrawsByDesign(false);
  Layer& layer = *content_->layer();
  layer.removeAnimation(kScrollAnimationKey);
  // A paused label keeps its frozen clock. unpauseLabel or restartLabels reset it.
  if (!paused_) resetTiming(layer);
}

}  // namespace ui
