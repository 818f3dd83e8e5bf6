/*
 * Implements the multi-line text view. EditableText holds the text and selection, and layoutText
 * wraps them at the width left after insets and line padding, for sizing, drawing and caret
 * placement. insertText and deleteBackward both lead into replace. replace asks the delegate,
 * applies the edit, resizes the content, restarts the caret blink and scrolls the caret into view,
 * then reports selection and change and posts the change notification. Becoming and resigning
 * first responder start and end editing, and the delegate may refuse either. Each scroll stamps a
 * time that draw uses to keep the indicator up briefly.
 */
#include "platform/ui/controls/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/notification_center.h"
#include "platform/base/text.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/scroll/scroll_indicator.h"

namespace ui {

// The horizontal indicator is off because the text wraps to the width; the content size is worked
// out at once from the initial frame.
TextView::TextView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color::white());
  setShowsHorizontalScrollIndicator(false);
  updateContentSize();
}

// Nothing calls the delegate or posts a notification here: text set in code only resizes and
// redraws, and the cursor goes to the end.
void TextView::setText(std::string text) {
  editable_.setText(std::move(text));
  updateContentSize();
  setNeedsDisplay();
}

void TextView::setSelectedRange(base::Range range) {
  // The range is clipped and widened to character boundaries before the delegate hears of it.
  editable_.setSelection(range);
  if (auto d = delegate()) d->didChangeSelection(*this);
}

void TextView::setFont(const Font& font) {
  font_ = font;
  updateContentSize();
  setNeedsDisplay();
}
void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}
void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void TextView::setEditable(bool editable) {
  editableFlag_ = editable;
  // Turning editing off while focused tries to resign, which a delegate's shouldEndEditing can
  // still refuse.
  if (!editable && isFirstResponder()) resignFirstResponder();
}
void TextView::setTextContainerInset(const EdgeInsets& inset) {
  inset_ = inset;
  updateContentSize();
  setNeedsDisplay();
}

double TextView::textWidthFor(double width) const {
  // Example: width 100 with no horizontal inset leaves 100 − 2×5 = 90; the floor of 1 keeps the
  // layout width positive.
  return std::max(1.0, width - inset_.horizontal() - 2 * kLineFragmentPadding);
}

TextLayout TextView::textLayout() const {
  return layoutText(editable_.text(), font_, textWidthFor(bounds().width()), 0, LineBreakMode::WordWrap);
}

Size TextView::sizeThatFits(const Size& size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  TextLayout l = layoutText(editable_.text(), font_, textWidthFor(width), 0, LineBreakMode::WordWrap);
  // Empty text still counts as one line. Example: 3 lines of 14 points with insets 8 + 8 give
  // ceil(42 + 16) = 58.
  double lines = std::max<double>(1, static_cast<double>(l.lines.size()));
  return Size(width, std::ceil(lines * l.lineHeight + inset_.vertical()));
}

// The content width follows the bounds; the height is what fits at the current width.
void TextView::updateContentSize() { setContentSize(Size(bounds().width(), sizeThatFits(bounds().size).height)); }

void TextView::boundsSizeDidChange(const Size& oldSize) {
  // The content is rewrapped before the base class handles the new size, so that call runs with
  // the new height.
  updateContentSize();
  ScrollView::boundsSizeDidChange(oldSize);
  setNeedsDisplay();
}

void TextView::setContentOffset(const Point& offset) { ScrollView::setContentOffset(offset); }

void TextView::contentOffsetDidChange(const Point&) {
  // Stamps the time so draw keeps the indicator up for kScrollIndicatorLinger after scrolling
  // stops.
  lastScrollTime_ = base::Clock::monotonic();
  setNeedsDisplay();
}

Rect TextView::caretRect(size_t index) const {
  // The caret's line and place on it: the text up to the caret laid out at the same width
  // (what comes after the caret cannot move it up).
  size_t at = std::min(index, editable_.length());
  // The UTF-16 index becomes a UTF-8 byte offset before the prefix is cut.
  std::string before = editable_.text().substr(0, base::text::utf8Offset(editable_.text(), at));
  TextLayout l = layoutText(before, font_, textWidthFor(bounds().width()), 0, LineBreakMode::WordWrap);
  size_t line = l.lines.empty() ? 0 : l.lines.size() - 1;
  double width = l.lines.empty() ? 0 : l.lines.back().width;
  // If the layout's last line is still non-empty after a trailing break, the break made no empty
  // line of its own, so the caret moves down one line.
  if (!before.empty() && (before.back() == '\n' || before.back() == '\r') && !l.lines.empty() &&
      !l.lines.back().text.empty()) {
    ++line;  // after a final line break the caret starts the next line
    width = 0;
  }
  double lineWidth = textWidthFor(bounds().width());
  double start = inset_.left + kLineFragmentPadding;
  double x = start + width;
  // Example: line width 90 and prefix width 30 put a centred caret at start + 30.
  if (alignment_ == TextAlignment::Center) x = start + (lineWidth - width) / 2;
  if (alignment_ == TextAlignment::Right) x = start + lineWidth - width;
  // Two points wide, ending a point before the glyph that follows: it never touches the
  // first letter (nor a placeholder drawn where the text starts).
  return Rect(x - 3, inset_.top + double(line) * l.lineHeight, 2, l.lineHeight);
}

void TextView::scrollRangeToVisible(base::Range range) {
  Rect caret = caretRect(editable_.clip(range).end());
  Rect wanted(caret.x(), caret.y(), caret.width(), caret.height() + inset_.bottom);
  // Within half a line of the content's end, the wanted area reaches the bottom, so the bottom
  // inset shows too.
  if (contentSize().height - wanted.maxY() < caret.height() / 2)  // the last line: show the end
    wanted.size.height = contentSize().height - caret.y();
  Rect visible = bounds().inset(contentInset());
  Point offset = contentOffset();
  double y = offset.y;
  // A caret on the first line aims at 0, so the top inset scrolls into view as well.
  double wantedTop = caret.y() <= inset_.top ? 0 : wanted.minY();  // the first line shows its top inset
  // The offset moves by just the amount the wanted area sticks out above or below the visible
  // area.
  if (wantedTop < visible.minY()) y += wantedTop - visible.minY();
  else if (wanted.maxY() > visible.maxY()) y += wanted.maxY() - visible.maxY();
  Point target = clampedOffset(Point(offset.x, y));
  // The clamped offset is applied only when it differs from the current one.
  if (target != offset) setContentOffset(target);
}

void TextView::post(const char* name) {
  base::NotificationCenter::defaultCenter().post(name, sharedAs<TextView>());
}

bool TextView::becomeFirstResponder() {
  // Already focused: it succeeds without asking the delegate again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  if (editableFlag_) {
    // The delegate is asked only when the view is editable; a view that is only selectable becomes
    // first responder without asking.
    if (auto d = delegate(); d && !d->shouldBeginEditing(*this)) return false;
  }
  return View::becomeFirstResponder();
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // shouldEndEditing is asked only while editing.
  if (editing_) {
    if (auto d = delegate(); d && !d->shouldEndEditing(*this)) return false;
  }
  return View::resignFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  if (!editableFlag_) return;
  // This local strong reference keeps the view alive if a delegate or observer drops its last
  // owner during the callbacks.
  auto keep = sharedAs<TextView>();
  editing_ = true;
  if (auto d = delegate()) d->didBeginEditing(*this);
  post(kTextViewTextDidBeginEditingNotification);
  caret_.restart(*this, [this] { return caretRect(editable_.selection().location); });
}

void TextView::didResignFirstResponder() {
  if (!editing_) return;
  auto keep = sharedAs<TextView>();
  editing_ = false;
  // The blink stops before the delegate and observers hear that editing ended.
  caret_.stop();
  setNeedsDisplay();
  if (auto d = delegate()) d->didEndEditing(*this);
  post(kTextViewTextDidEndEditingNotification);
}

void TextView::replace(base::Range range, const std::string& text) {
  auto keep = sharedAs<TextView>();
  // The range is clipped first, so the delegate sees the range that will actually be replaced.
  range = editable_.clip(range);
  auto d = delegate();
  // A refusal leaves the text, selection, caret and scroll position untouched.
  if (d && !d->shouldChangeText(*this, range, text)) return;
  editable_.replace(range, text);
  updateContentSize();
  caret_.restart(*this, [this] { return caretRect(editable_.selection().location); });
  scrollRangeToVisible(editable_.selection());
  if (d) d->didChangeSelection(*this);
  // The delegate is read again, so didChange goes to whatever delegate is set after
  // didChangeSelection.
  if ((d = delegate())) d->didChange(*this);
  post(kTextViewTextDidChangeNotification);
}

void TextView::insertText(const std::string& text) {
  if (!editing_) return;
  // With automatic enabling and empty text, a return does nothing at all.
  if (text == "\n" && !isReturnKeyEnabled()) return;  // the key is disabled
  // A key that says "done" ends editing and inserts no line break.
  if (text == "\n" && returnKeyEndsTyping(returnKeyType_)) {
    resignFirstResponder();
    return;
  }
  replace(editable_.selection(), text);
}

void TextView::deleteBackward() {
  if (!editing_) return;
  // At the start of the text with nothing selected, nothing is deleted.
  if (auto r = editable_.deletionRange()) replace(*r, "");
}

void TextView::draw(GraphicsContext& c, const Rect&) {
  // Content coordinates: only the lines that show are drawn; the bounds clip the rest, so a
  // line half scrolled out is cut by the view's edge, never inside the view.
  Rect visible = bounds();
  // The whole text is laid out again on each draw.
  TextLayout l = textLayout();
  double left = inset_.left + kLineFragmentPadding, width = textWidthFor(bounds().width());
  double ascender = font_.ascender();
  for (size_t i = 0; i < l.lines.size(); ++i) {
    double top = inset_.top + double(i) * l.lineHeight;
    // Lines wholly above the bounds are skipped; the first line below them ends the loop.
    if (top + l.lineHeight < visible.minY()) continue;
    if (top > visible.maxY()) break;
    const TextLine& line = l.lines[i];
    double x = left;
    if (alignment_ == TextAlignment::Center) x += (width - line.width) / 2;
    if (alignment_ == TextAlignment::Right) x += width - line.width;
    // The baseline sits one ascender below the line's top.
    c.drawText(line.text, Point(x, top + ascender), font_, textColor_);
  }
  if (showsCaret()) {
    c.setFillColor(tintColor());
    c.fillRect(caretRect(editable_.selection().location));
  }
  // lastScrollTime_ stays −1 until the first scroll, so the linger checks fail before any scroll.
  double shownFor = base::Clock::monotonic() - lastScrollTime_;
  bool moving = isDragging() || isDecelerating() || isScrollAnimating();
  if (showsVerticalScrollIndicator() && (moving || (lastScrollTime_ >= 0 && shownFor < kScrollIndicatorLinger)))
    drawVerticalScrollIndicator(*this, c);
  // The indicator goes once it has lingered.
  if (!moving && lastScrollTime_ >= 0 && shownFor < kScrollIndicatorLinger)
    setNeedsDisplayAt(lastScrollTime_ + kScrollIndicatorLinger);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
  // Only a touch that ends inside the view begins editing.
  if (!touches.empty() && pointInside(touches.front()->locationInView(sharedAs<View>()), &event))
    becomeFirstResponder();
}

}  // namespace ui
