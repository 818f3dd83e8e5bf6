/*
 * Implements the editable rich text view. Every user edit goes through replaceRange, which clips
 * the range, lets the delegate veto it, replaces the text in the typing attributes, puts the caret
 * after the insertion, runs the parser and then calls changed(true). Code setters also call
 * changed, but with false, so nothing is posted or scrolled. The layout is cached in layout_ and
 * rebuilt lazily by textLayout at the view's width with unbounded height. changed and a width
 * change both drop it. draw paints the placeholder or the selection and text, then the caret and
 * the lingering scroll indicator.
 */
#include "platform/ui/text/rich_text_view.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "platform/base/text.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/scroll/scroll_indicator.h"
#include "platform/ui/text/line_break.h"

namespace ui {

RichTextView::RichTextView(const Rect& frame) : ScrollView(frame) {
  setShowsHorizontalScrollIndicator(false);
  // Lays out the empty text, so the content starts at least as tall as the vertical insets (12
  // points with the default 6/4/6/4 insets).
  updateContentSize();
}

TextAttributes RichTextView::typingAttributes() const {
  TextAttributes a;
  a.font = font_;
  a.color = textColor_;
  // Natural alignment adds no paragraph style, so typed text then carries none.
  if (alignment_ != TextAlignment::Natural) {
    ParagraphStyle style;
    style.alignment = alignment_;
    a.paragraphStyle = style;
  }
  return a;
}

void RichTextView::setText(const std::string& text) {
  text_ = AttributedString(text, typingAttributes());
  selection_ = {text_.length(), 0};
  // Parses before changed so the parser's result is what gets laid out. The caret moves to the end
  // even if the parser shortens the text, because parse clips it.
  parse();
  changed(false);
}

void RichTextView::setAttributedText(const AttributedString& text) {
  text_ = text;
  selection_ = {text_.length(), 0};
  parse();
  changed(false);
}

void RichTextView::setFont(const Font& font) {
  font_ = font;
  text_.setFont(font);
  changed(false);
}

void RichTextView::setTextColor(const Color& color) {
  textColor_ = color;
  text_.setColor(color);
  changed(false);
}

void RichTextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  // Only the alignment of each run's paragraph style is overwritten. Its other settings are kept.
  text_.modify(text_.range(), [&](TextAttributes& a) {
    ParagraphStyle style = a.paragraphStyle.value_or(ParagraphStyle());
    style.alignment = alignment;
    a.paragraphStyle = style;
  });
  changed(false);
}

void RichTextView::setPlaceholderAttributedText(const AttributedString& text) {
  placeholder_ = text;
  setNeedsDisplay();
}

void RichTextView::setPlaceholderText(const std::string& text) {
  TextAttributes a = typingAttributes();
  a.color = Color::white(0.7);
  placeholder_ = AttributedString(text, a);
  setNeedsDisplay();
}

void RichTextView::setTextContainerInset(const EdgeInsets& insets) {
  insets_ = insets;
  changed(false);
}

void RichTextView::setLinePositionModifier(std::shared_ptr<const TextLinePositionModifier> modifier) {
  modifier_ = std::move(modifier);
  changed(false);
}

void RichTextView::setTextParser(std::shared_ptr<TextParser> parser) {
  parser_ = std::move(parser);
  parse();
  changed(false);
}

void RichTextView::parse() {
  if (!parser_) return;
  Range selection = selection_;
  // The parser works on a copy of the selection, and the result is clipped to the text the parser
  // may have changed.
  parser_->parseText(text_, &selection);
  selection_ = text_.clip(selection);
}

void RichTextView::changed(bool posted) {
  // The cache is dropped first so that updateContentSize below measures the new text.
  layout_.reset();
  updateContentSize();
  setNeedsDisplay();
  if (!posted) return;
  scrollRangeToVisible(selection_);
  auto self = sharedAs<RichTextView>();  // an observer may drop the view
  base::NotificationCenter::defaultCenter().post(kRichTextViewTextDidChangeNotification, self);
  if (auto d = delegate_.lock()) {
    d->textViewDidChange(*this);
    d->textViewDidChangeSelection(*this);
  }
}

void RichTextView::notifySelection() {
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
}

void RichTextView::setSelectedRange(Range range) {
  range = text_.clip(range);
  // A range that is equal once clipped tells the delegate nothing.
  if (range == selection_) return;
  selection_ = range;
  notifySelection();
}

void RichTextView::insertText(const std::string& text) {
  // Only a "done" return key ends typing, and it types no newline.
  if (text == "\n" && returnKeyEndsTyping(returnKeyType_)) {
    resignFirstResponder();
    return;
  }
  replaceRange(selection_, text);
}

void RichTextView::replaceRange(Range range, const std::string& text) {
  range = text_.clip(range);
  // A veto leaves the text, selection and layout untouched.
  if (auto d = delegate_.lock(); d && !d->textViewShouldChangeText(*this, range, text)) return;
  AttributedString inserted(text, typingAttributes());
  text_.replace(range, inserted);
  // For example, replacing {2, 3} with "ab" leaves the caret at {4, 0}.
  selection_ = {range.location + inserted.length(), 0};
  parse();
  changed(true);
}

void RichTextView::deleteBackward() {
  if (selection_.length > 0) {
    replaceRange(selection_, "");
    return;
  }
  size_t caret = selection_.location;
  if (caret == 0) return;
  TextAttributes before = text_.attributesAt(caret - 1);
  // The character before the caret decides. With deleteConfirm set, the first delete only selects
  // the bound range, and the next delete takes the selection branch above and removes it.
  if (before.binding) {
    Range bound = text_.effectiveRange(TextAttribute::Binding, caret - 1);
    if (before.binding->deleteConfirm) {
      setSelectedRange(bound);  // the next delete removes it
    } else {
      replaceRange(bound, "");
    }
    return;
  }
  // Back by one character (a grapheme cluster: a surrogate pair, an emoji sequence).
  std::vector<bool> boundaries = graphemeBoundaries(text_.utf16());
  // Walks back to the previous cluster boundary. For example, with the caret at 5 after a
  // surrogate pair at 3–4, boundaries[4] is false, so start stops at 3 and {3, 2} is removed.
  size_t start = caret - 1;
  while (start > 0 && !boundaries[start]) --start;
  replaceRange({start, caret - start}, "");
}

void RichTextView::selectAll() { setSelectedRange(text_.range()); }

void RichTextView::copy() {
  if (selection_.length == 0) return;
  base::Pasteboard::general()->setString(text_.plainText(selection_));
}

void RichTextView::cut() {
  // copy itself does not check editable, so a read-only view can still copy.
  if (selection_.length == 0 || !editable_) return;
  copy();
  replaceRange(selection_, "");
}

void RichTextView::paste() {
  if (!editable_) return;
  if (auto s = base::Pasteboard::general()->string()) replaceRange(selection_, *s);
}

TextContainer RichTextView::container(const Size& size) const {
  // The height is unbounded and there is no row limit or truncation, so all text is laid out.
  TextContainer c(Size(size.width, kTextContainerMaxSize), insets_);
  c.linePositionModifier = modifier_;
  return c;
}

std::shared_ptr<const RichTextLayout> RichTextView::textLayout() const {
  if (!layout_) layout_ = RichTextLayout::layout(container(bounds().size), text_);
  return layout_;
}

Size RichTextView::sizeThatFits(const Size& size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  // Builds a throwaway layout at the asked width (or the current width when it is 0 or less)
  // without touching the cache.
  Size fit = RichTextLayout::layout(container(Size(width, 0)), text_)->textBoundingSize();
  return Size(width, std::max(fit.height, insets_.top + insets_.bottom));
}

void RichTextView::updateContentSize() {
  Size fit = textLayout()->textBoundingSize();
  // The content is exactly as wide as the view, so it never scrolls sideways.
  setContentSize(Size(bounds().width(), std::max(fit.height, insets_.top + insets_.bottom)));
}

void RichTextView::boundsSizeDidChange(const Size& oldSize) {
  // Only the width affects line breaking, so a height-only change keeps the cached layout.
  if (oldSize.width != bounds().width()) layout_.reset();
  updateContentSize();
  ScrollView::boundsSizeDidChange(oldSize);
  setNeedsDisplay();
}

void RichTextView::contentOffsetDidChange(const Point&) {
  // Marks the start of the indicator's linger period, which draw checks.
  lastScrollTime_ = base::Clock::monotonic();
  setNeedsDisplay();
}

Rect RichTextView::caretRect(size_t index) const {
  // An index past the end is clamped to the caret after the last character.
  if (!text_.empty()) return textLayout()->caretRect(std::min(index, text_.length()));
  // Empty: where the first typed character goes, on the placeholder's first line.
  return RichTextLayout::layout(container(bounds().size), AttributedString(" ", typingAttributes()))->caretRect(0);
}

Point RichTextView::placeholderOrigin() const {
  // The placeholder starts a point after the caret so that the two never touch.
  Rect caret = caretRect(0);
  // The placeholder layout applies the left inset itself, so only the distance past it is
  // returned. For example, with inset 4 and a caret at x 4, width 2, the origin is 3 and the text
  // starts at 7.
  double start = insets_.left;
  return Point(std::max(0.0, caret.maxX() + 1 - start), 0);
}

void RichTextView::scrollRangeToVisible(Range range) {
  Rect caret = caretRect(text_.clip(range).end());
  Rect visible = bounds().inset(contentInset());
  Point offset = contentOffset();
  double top = caret.y() <= insets_.top + 0.5 ? 0 : caret.y();  // the first line shows its top inset
  double bottom = caret.maxY() + insets_.bottom;
  if (contentSize().height - bottom < caret.height() / 2) bottom = contentSize().height;  // the last line: show the end
  double y = offset.y;
  // Moves by the least amount: up when the caret's top is above the visible area, otherwise down
  // when the bottom inset is below it. For example, a bottom at 230 against a visible maxY of 200
  // adds 30.
  if (top < visible.minY()) y += top - visible.minY();
  else if (bottom > visible.maxY()) y += bottom - visible.maxY();
  Point target = clampedOffset(Point(offset.x, y));
  // Sets the offset only when it actually moves.
  if (target != offset) setContentOffset(target);
}

bool RichTextView::becomeFirstResponder() {
  if (!editable_) return false;
  // The delegate is only asked when the view is not already the first responder.
  if (auto d = delegate_.lock(); d && !isFirstResponder() && !d->textViewShouldBeginEditing(*this)) return false;
  return View::becomeFirstResponder();
}

void RichTextView::didBecomeFirstResponder() {
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
}

void RichTextView::didResignFirstResponder() {
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
}

void RichTextView::draw(GraphicsContext& context, const Rect&) {
  // Content coordinates; the view's bounds (the visible part) clip.
  if (text_.empty()) {
    if (!placeholder_.empty())
      RichTextLayout::layout(container(bounds().size), placeholder_)->draw(context, placeholderOrigin());
  } else {
    auto layout = textLayout();
    if (selection_.length > 0) {
      // Drawn before the glyphs so the text stays on top of the translucent fill.
      context.setFillColor(Color(0, 122.0 / 255, 1, 0.2));
      for (const Rect& r : layout->rectsForRange(selection_)) context.fillRect(r);
    }
    layout->draw(context, Point());
  }
  // A caret only shows with no selection, and only while the view takes the typing.
  if (isFirstResponder() && selection_.length == 0) {
    context.setFillColor(tintColor());
    context.fillRect(caretRect(selection_.location));
  }
  double shownFor = base::Clock::monotonic() - lastScrollTime_;
  bool moving = isDragging() || isDecelerating() || isScrollAnimating();
  // A lastScrollTime_ below 0 means the view has never scrolled.
  if (showsVerticalScrollIndicator() && (moving || (lastScrollTime_ >= 0 && shownFor < kScrollIndicatorLinger)))
    drawVerticalScrollIndicator(*this, context);
  // The indicator goes once it has lingered.
  if (!moving && lastScrollTime_ >= 0 && shownFor < kScrollIndicatorLinger)
    setNeedsDisplayAt(lastScrollTime_ + kScrollIndicatorLinger);
}

void RichTextView::touchesBegan(const TouchSet&, const Event&) {}

void RichTextView::touchesEnded(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  Point p = touches.front()->locationInView(sharedAs<View>());
  // A tap focuses an editable view. It still places the caret in a read-only view, unless nothing
  // is laid out (kNotFound).
  if (editable_ && !isFirstResponder()) becomeFirstResponder();
  size_t index = textLayout()->closestPosition(p);
  if (index != base::kNotFound) setSelectedRange({index, 0});
}

}  // namespace ui
