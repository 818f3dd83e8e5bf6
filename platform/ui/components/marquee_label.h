#pragma once
// A marquee label: one line of text that scrolls sideways when it does not fit its width,
// and sits still (placed by its alignment) when it does.
//
// Kinds of scrolling:
// - LeftRight: waits `animationDelay` at home, scrolls left until the text's end (plus the
//   trailing buffer) reaches the right edge, waits again and scrolls back; over and over.
// - Continuous: the text repeats, each copy one unit after the other, where a unit is the
//   leading buffer + the text + the trailing buffer. A pass waits `animationDelay` and then
//   moves everything one unit to the left, so the next copy takes the first one's place.
// - ContinuousReverse: the same, moving to the right.
// At home the text starts `leadingBuffer` points from the left edge. Each move lasts
// `scrollDuration` seconds along `animationCurve`.
//
// Scrolling runs as a layer animation on the run loop's clock while the label is in a
// window; it starts again from home when the text, the font, the size, the kind or a
// timing setting changes, when the label enters a window and on restartLabel(). Holding
// (holdScrolling), labelizing (a plain label, never scrolls) and pausing (freezes where it
// is; unpausing goes on from there) stop it. The label takes no touches by default.
#include <memory>
#include <string>

#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controls/label.h"

namespace ui {

enum class MarqueeType { LeftRight, Continuous, ContinuousReverse };

class MarqueeLabel : public View {
 public:
  // The key of the scrolling animation on the scrolled content's layer.
  static constexpr const char* kScrollAnimationKey = "marquee";

  explicit MarqueeLabel(const Rect& frame = Rect(), double scrollDuration = 7.0);
  static std::shared_ptr<MarqueeLabel> make(const Rect& frame = Rect(), double scrollDuration = 7.0) {
    return std::make_shared<MarqueeLabel>(frame, scrollDuration);
  }

  // ---- Text ------------------------------------------------------------------------------
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const;
  void setFont(const Font& font);
  Color textColor() const;
  void setTextColor(const Color& color);
  // Where text that fits sits (scrolling text always starts at the leading buffer).
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  void setBackgroundColor(std::optional<Color> color) override;

  // ---- Scrolling -------------------------------------------------------------------------
  MarqueeType marqueeType() const { return type_; }
  void setMarqueeType(MarqueeType type);
  double scrollDuration() const { return scrollDuration_; }
  void setScrollDuration(double seconds);
  AnimationCurve animationCurve() const { return curve_; }
  void setAnimationCurve(AnimationCurve curve);
  // The wait at home before each pass (and at the far end for LeftRight); 1 s by default.
  double animationDelay() const { return animationDelay_; }
  void setAnimationDelay(double seconds);
  double leadingBuffer() const { return leadingBuffer_; }
  void setLeadingBuffer(double points);
  double trailingBuffer() const { return trailingBuffer_; }
  void setTrailingBuffer(double points);

  bool holdScrolling() const { return hold_; }
  void setHoldScrolling(bool hold);
  bool labelize() const { return labelize_; }
  void setLabelize(bool labelize);
  // Freezes the text where it is now / lets it go on from there.
  void pauseLabel();
  void unpauseLabel();
  bool isPaused() const { return paused_; }
  // Back home, and scrolling again from the start when it should.
  void restartLabel();
  // Restarts every marquee label in a view tree, paused ones too (a screen that appears again).
  static void restartLabels(View& root);

  // ---- State -----------------------------------------------------------------------------
  // The text is too wide and nothing holds it, so it scrolls (while in a window).
  bool labelShouldScroll() const;
  // A scrolling animation is installed.
  bool isScrolling() const;
  // The text's width in the label's font.
  double textWidth() const { return textWidth_; }
  // Leading buffer + text + trailing buffer.
  double unitWidth() const { return leadingBuffer_ + textWidth_ + trailingBuffer_; }
  // The text's left edge on screen now (label coordinates), running animation applied.
  double presentationTextX() const;
  // The scrolled content and the label of the first copy of the text.
  const ViewPtr& contentView() const { return content_; }
  const std::shared_ptr<Label>& textLabel() const { return label_; }
  const std::shared_ptr<Label>& repeatLabel() const { return repeat_; }

  void layoutSubviews() override;
  void didMoveToWindow() override;

 protected:
  void boundsSizeDidChange(const Size& oldSize) override;

 private:
  void textChanged();
  void placeContent();
  void startScrolling();
  void stopScrolling();

  std::string text_;
  ViewPtr content_;
  std::shared_ptr<Label> label_, repeat_;
  TextAlignment alignment_ = TextAlignment::Natural;
  MarqueeType type_ = MarqueeType::Continuous;
  AnimationCurve curve_ = AnimationCurve::EaseInOut;
  double scrollDuration_;
  double animationDelay_ = 1.0;
  double leadingBuffer_ = 0, trailingBuffer_ = 0;
  double textWidth_ = 0;
  bool hold_ = false, labelize_ = false, paused_ = false;
};

}  // namespace ui
