#include "platform/ui/controls/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/notification_center.h"

namespace ui {

TextView::TextView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
}

void TextView::setText(std::string text) {
  editable_.setText(std::move(text));
  setNeedsDisplay();
}

void TextView::setSelectedRange(base::Range range) {
  editable_.setSelection(range);
  if (auto d = delegate()) d->didChangeSelection(*this);
}

void TextView::setFont(const Font& font) {
  font_ = font;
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
  if (!editable && isFirstResponder()) resignFirstResponder();
}
void TextView::setTextContainerInset(const EdgeInsets& inset) {
  inset_ = inset;
  setNeedsDisplay();
}

double TextView::textWidthFor(double width) const {
  return std::max(1.0, width - inset_.horizontal() - 2 * kLineFragmentPadding);
}

TextLayout TextView::textLayout() const {
  return layoutText(editable_.text(), font_, textWidthFor(bounds().width()), 0, LineBreakMode::WordWrap);
}

Size TextView::sizeThatFits(const Size& size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  TextLayout l = layoutText(editable_.text(), font_, textWidthFor(width), 0, LineBreakMode::WordWrap);
  double lines = std::max<double>(1, static_cast<double>(l.lines.size()));
  return Size(width, std::ceil(lines * l.lineHeight + inset_.vertical()));
}

Size TextView::contentSize() const { return Size(bounds().width(), sizeThatFits(bounds().size).height); }

void TextView::post(const char* name) {
  base::NotificationCenter::defaultCenter().post(name, sharedAs<TextView>());
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  if (editableFlag_) {
    if (auto d = delegate(); d && !d->shouldBeginEditing(*this)) return false;
  }
  return View::becomeFirstResponder();
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (editing_) {
    if (auto d = delegate(); d && !d->shouldEndEditing(*this)) return false;
  }
  return View::resignFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  if (!editableFlag_) return;
  auto keep = sharedAs<TextView>();
  editing_ = true;
  if (auto d = delegate()) d->didBeginEditing(*this);
  post(kTextViewTextDidBeginEditingNotification);
}

void TextView::didResignFirstResponder() {
  if (!editing_) return;
  auto keep = sharedAs<TextView>();
  editing_ = false;
  if (auto d = delegate()) d->didEndEditing(*this);
  post(kTextViewTextDidEndEditingNotification);
}

void TextView::replace(base::Range range, const std::string& text) {
  auto keep = sharedAs<TextView>();
  range = editable_.clip(range);
  auto d = delegate();
  if (d && !d->shouldChangeText(*this, range, text)) return;
  editable_.replace(range, text);
  setNeedsDisplay();
  if (d) d->didChangeSelection(*this);
  if ((d = delegate())) d->didChange(*this);
  post(kTextViewTextDidChangeNotification);
}

void TextView::insertText(const std::string& text) {
  if (editing_) replace(editable_.selection(), text);
}

void TextView::deleteBackward() {
  if (!editing_) return;
  if (auto r = editable_.deletionRange()) replace(*r, "");
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!touches.empty() && pointInside(touches.front()->locationInView(sharedAs<View>()), &event))
    becomeFirstResponder();
}

}  // namespace ui
