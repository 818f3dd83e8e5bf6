/*
 * A view that lays out and draws attributed text and reports taps and long presses on its
 * highlights. Setters update the label's own defaults, rewrite the stored attributed text to
 * match, and then invalidate, which drops the cached layout unless one was handed in through
 * setTextLayout. textLayout rebuilds the layout lazily for the current bounds, and drawing and hit
 * testing share one origin from layoutOrigin. touchesBegan records the highlight under the first
 * touch and arms a long-press timer. touchesMoved toggles the pressed look as the touch leaves or
 * re-enters it, and touchesEnded or touchesCancelled clear the press through endPress.
 */
#include "platform/ui/text/rich_text_label.h"

#include <algorithm>

#include "platform/ui/image/graphics_context.h"

namespace ui {

namespace {

// Attributes the text does not set come from the label.
AttributedString withDefaults(const AttributedString& text, const Font& font, const Color& color) {
  AttributedString out = text;
  // Only an unset font or colour is filled in; attributes the text already carries are kept.
  out.modify(out.range(), [&](TextAttributes& a) {
    if (!a.font) a.font = font;
    if (!a.color) a.color = color;
  });
  return out;
}

}  // namespace

RichTextLabel::RichTextLabel(const Rect& frame) : View(frame) {}

void RichTextLabel::invalidate() {
  // A layout given through setTextLayout survives property changes until new text is set.
  if (!layoutGiven_) layout_.reset();
  setNeedsDisplay();
}

void RichTextLabel::setText(const std::string& text) {
  TextAttributes a;
  a.font = font_;
  a.color = textColor_;
  // A paragraph style is attached only for a non-natural alignment, so natural text carries none.
  if (alignment_ != TextAlignment::Natural) {
    ParagraphStyle style;
    style.alignment = alignment_;
    a.paragraphStyle = style;
  }
  attributedText_ = AttributedString(text, a);
  layoutGiven_ = false;
  invalidate();
}

void RichTextLabel::setAttributedText(const AttributedString& text) {
  attributedText_ = withDefaults(text, font_, textColor_);
  layoutGiven_ = false;
  invalidate();
}

void RichTextLabel::setFont(const Font& font) {
  font_ = font;
  attributedText_.setFont(font);
  invalidate();
}

void RichTextLabel::setTextColor(const Color& color) {
  textColor_ = color;
  attributedText_.setColor(color);
  invalidate();
}

void RichTextLabel::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  // Other paragraph-style fields of each range are kept; only the alignment is overwritten.
  attributedText_.modify(attributedText_.range(), [&](TextAttributes& a) {
    ParagraphStyle style = a.paragraphStyle.value_or(ParagraphStyle());
    style.alignment = alignment;
    a.paragraphStyle = style;
  });
  invalidate();
}

void RichTextLabel::setNumberOfLines(size_t lines) {
  numberOfLines_ = lines;
  invalidate();
}

void RichTextLabel::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  invalidate();
}

void RichTextLabel::setTextContainerInset(const EdgeInsets& insets) {
  insets_ = insets;
  invalidate();
}

void RichTextLabel::setLinePositionModifier(std::shared_ptr<const TextLinePositionModifier> modifier) {
  modifier_ = std::move(modifier);
  invalidate();
}

void RichTextLabel::setTextVerticalAlignment(TextVerticalAlignment alignment) {
  verticalAlignment_ = alignment;
  // Vertical alignment only shifts the drawing origin, so the layout is kept and only a redraw is
  // requested.
  setNeedsDisplay();
}

void RichTextLabel::setTextLayout(std::shared_ptr<const RichTextLayout> layout) {
  layout_ = std::move(layout);
  layoutGiven_ = layout_ != nullptr;
  // The label's text follows the given layout's text, so touch actions report the string that was
  // laid out; a null layout clears both.
  attributedText_ = layout_ ? layout_->text() : AttributedString();
  setNeedsDisplay();
}

void RichTextLabel::boundsSizeDidChange(const Size&) { invalidate(); }

TextContainer RichTextLabel::containerFor(const Size& size) const {
  TextContainer c(size, insets_);
  c.maximumNumberOfRows = numberOfLines_;
  // The truncating modes wrap by word; only CharWrap is passed through as is, and the switch below
  // picks the truncation side from the mode.
  c.lineBreakMode = lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
  switch (lineBreakMode_) {
    case LineBreakMode::TruncateTail: c.truncationType = TextTruncationType::End; break;
    case LineBreakMode::TruncateHead: c.truncationType = TextTruncationType::Start; break;
    case LineBreakMode::TruncateMiddle: c.truncationType = TextTruncationType::Middle; break;
    default: c.truncationType = TextTruncationType::None; break;
  }
  c.linePositionModifier = modifier_;
  return c;
}

std::shared_ptr<const RichTextLayout> RichTextLabel::textLayout() const {
  // layout_ is rebuilt lazily here, from a const method, at the current bounds' size.
  if (!layout_) layout_ = RichTextLayout::layout(containerFor(bounds().size), attributedText_);
  return layout_;
}

Size RichTextLabel::sizeThatFits(const Size& size) const {
  // With a given layout and ignoreCommonProperties_ set, the given layout's size is reported
  // without laying out again.
  if (layoutGiven_ && ignoreCommonProperties_) return layout_->textBoundingSize();
  // Width falls back from the requested width to preferredMaxLayoutWidth_ and then to
  // kTextContainerMaxSize, and height is never limited; the layout made here is not cached.
  double width = size.width > 0 ? size.width : (preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : kTextContainerMaxSize);
  return RichTextLayout::layout(containerFor(Size(width, kTextContainerMaxSize)), attributedText_)->textBoundingSize();
}

Point RichTextLabel::layoutOrigin(const RichTextLayout& layout) const {
  Rect b = bounds();
  double free = b.height() - layout.textBoundingSize().height;
  double dy = 0;
  // Only a layout shorter than the bounds moves: bounds 100 high and text 40 high give dy 30 when
  // centred or 60 at the bottom, while taller text stays at the top.
  if (free > 0 && verticalAlignment_ == TextVerticalAlignment::Center) dy = free / 2;
  if (free > 0 && verticalAlignment_ == TextVerticalAlignment::Bottom) dy = free;
  return Point(b.x(), b.y() + dy);
}

void RichTextLabel::draw(GraphicsContext& context, const Rect&) {
  auto layout = textLayout();
  if (!layout) return;
  layout->draw(context, layoutOrigin(*layout), pressed_, pressedRange_);
}

std::shared_ptr<const TextHighlight> RichTextLabel::highlightAt(const Point& point, Range* range) const {
  auto layout = textLayout();
  if (!layout) return nullptr;
  // The point is made relative to the layout's origin so hit testing matches where draw placed the
  // text.
  return layout->highlightAt(point - layoutOrigin(*layout), range);
}

void RichTextLabel::touchesBegan(const TouchSet& touches, const Event& event) {
  if (touches.empty()) return;
  // Only the first touch of the set is looked at.
  Point p = touches.front()->locationInView(sharedAs<View>());
  Range range;
  auto highlight = highlightAt(p, &range);
  if (!highlight) {
    // A touch off every highlight goes to View's own handling, and later moves, ends and cancels
    // follow it there because touched_ stays null.
    View::touchesBegan(touches, event);
    return;
  }
  // touched_ keeps the highlight the press began on; pressed_ holds it only while the touch stays
  // over it.
  touched_ = pressed_ = highlight;
  touchedRange_ = pressedRange_ = range;
  longPressed_ = false;
  setNeedsDisplay();
  // The timer holds a weak reference, so a label freed before it fires is not touched.
  std::weak_ptr<RichTextLabel> weak = sharedAs<RichTextLabel>();
  longPressTimer_ = base::Timer::scheduled(kLongPressDuration, false, [weak](base::Timer&) {
    auto self = weak.lock();
    // A press dragged off its highlight when the timer fires is no long press; once longPressed_
    // is set, touchesEnded reports no tap.
    if (!self || !self->pressed_) return;
    self->longPressed_ = true;
    if (self->longPressAction_) {
      auto layout = self->textLayout();
      Rect box = Rect::null();
      // The box is the union of the range's rects, moved from layout into view coordinates by the
      // same origin used for drawing.
      for (const Rect& r : layout->rectsForRange(self->touchedRange_)) box = box.unionWith(r);
      Point o = self->layoutOrigin(*layout);
      self->longPressAction_(*self, self->attributedText_, self->touchedRange_, box.offsetBy(o.x, o.y));
    }
  });
}

void RichTextLabel::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!touched_) {
    View::touchesMoved(touches, event);
    return;
  }
  if (touches.empty()) return;
  // Highlights are compared by pointer, so only the very highlight the press began on counts as
  // inside.
  auto inside = highlightAt(touches.front()->locationInView(sharedAs<View>())) == touched_;
  auto want = inside ? touched_ : nullptr;
  if (want != pressed_) {
    pressed_ = want;
    pressedRange_ = inside ? touchedRange_ : Range{};
    setNeedsDisplay();
  }
}

void RichTextLabel::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!touched_) {
    View::touchesEnded(touches, event);
    return;
  }
  // A tap needs the touch still over its highlight and no long press fired; the range is copied
  // because endPress clears it.
  bool tap = pressed_ && !longPressed_;
  Range range = touchedRange_;
  endPress();
  if (tap && tapAction_) {
    auto layout = textLayout();
    Rect box = Rect::null();
    for (const Rect& r : layout->rectsForRange(range)) box = box.unionWith(r);
    Point o = layoutOrigin(*layout);
    auto keep = sharedAs<RichTextLabel>();  // the action may drop the label
    tapAction_(*this, attributedText_, range, box.offsetBy(o.x, o.y));
  }
}

void RichTextLabel::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (!touched_) {
    View::touchesCancelled(touches, event);
    return;
  }
  // Cancelling clears the press without calling either action.
  endPress();
}

void RichTextLabel::endPress() {
  // Invalidating stops a pending long press from firing after the press has ended.
  if (longPressTimer_) longPressTimer_->invalidate();
  longPressTimer_.reset();
  touched_ = pressed_ = nullptr;
  touchedRange_ = pressedRange_ = Range{};
  setNeedsDisplay();
}

}  // namespace ui
