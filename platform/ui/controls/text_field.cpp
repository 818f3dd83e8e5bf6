/*
 * Implements the one-line field around an EditableText that holds the text and selection.
 * becomeFirstResponder and resignFirstResponder consult the delegate before calling Control's
 * versions. The did-become and did-resign hooks then set editing_, start or stop the caret blink,
 * and tell the delegate, the control targets and the notification center, in that order. Typed
 * edits pass through replace, which clips the range, lets the delegate veto it, applies it and
 * restarts the caret. textRect and caretRect derive drawing areas from the bounds, the border
 * padding and the shown side views, which layoutSubviews places by their modes.
 */
#include "platform/ui/controls/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/base/notification_center.h"
#include "platform/base/text.h"

namespace ui {

TextField::TextField(const Rect& frame) : Control(frame) {
  setOpaque(false);
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

void TextField::setText(std::string text) {
  editable_.setText(std::move(text));
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

std::string TextField::displayedText() const {
  if (!secure_) return editable_.text();
  std::string bullets;
  size_t n = base::text::composedCharacterCount(editable_.text());
  // One bullet per composed character, so a combined character still shows as one bullet.
  for (size_t i = 0; i < n; ++i) bullets += "\u2022";
  return bullets;
}

void TextField::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}
void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}
void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void TextField::setBorderStyle(TextBorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
}
void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  setNeedsDisplay();
}

void TextField::setLeftView(ViewPtr view) {
  // The old view is removed only if it is still a subview of this field. The new view is added by
  // the next layout.
  if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  setNeedsLayout();
}
void TextField::setRightView(ViewPtr view) {
  if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  setNeedsLayout();
}
void TextField::setLeftViewMode(TextFieldViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}
void TextField::setRightViewMode(TextFieldViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::Always:
      return true;
    case TextFieldViewMode::WhileEditing:
      return editing_;
    case TextFieldViewMode::UnlessEditing:
      return !editing_;
    case TextFieldViewMode::Never:
      return false;
  }
  return false;
}

// Any border gives 7 points of padding on each side.
double TextField::padding() const { return borderStyle_ == TextBorderStyle::None ? 0 : 7; }

Rect TextField::textRect() const {
  Rect r = bounds().insetBy(padding(), 0);
  if (r.isNull()) return Rect(bounds().origin, Size());
  if (leftView_ && shows(leftViewMode_)) {
    double w = leftView_->frame().width();
    // Bounds 200 wide with a line border and a 20-wide left view: the inset gives x 7, width 186,
    // then the left view makes it x 27, width 166.
    r = Rect(r.x() + w, r.y(), std::max(0.0, r.width() - w), r.height());
  }
  if (rightView_ && shows(rightViewMode_)) r.size.width = std::max(0.0, r.width() - rightView_->frame().width());
  return r;
}

void TextField::layoutSubviews() {
  auto self = sharedAs<View>();
  // Hidden views are taken out. Shown ones keep their size, are centred vertically at their edge,
  // and are added only once.
  auto place = [&](const ViewPtr& v, TextFieldViewMode mode, bool left) {
    if (!v) return;
    if (!shows(mode)) {
      if (v->superview() == self) v->removeFromSuperview();
      return;
    }
    Rect b = bounds();
    Size s = v->frame().size;
    double x = left ? b.minX() : b.maxX() - s.width;
    v->setFrame(Rect(x, b.midY() - s.height / 2, s.width, s.height));
    if (v->superview() != self) addSubview(v);
  };
  place(leftView_, leftViewMode_, true);
  place(rightView_, rightViewMode_, false);
}

Size TextField::sizeThatFits(const Size&) const {
  // Height adds 8 for any border. Width measures the placeholder while it shows, otherwise the
  // drawn text.
  double h = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::None ? 0 : 8);
  double w = std::ceil(textWidth(isShowingPlaceholder() ? placeholder_ : displayedText(), font_)) + 2 * padding();
  return Size(w, h);
}

void TextField::post(const char* name) {
  base::NotificationCenter::defaultCenter().post(name, sharedAs<TextField>());
}

bool TextField::becomeFirstResponder() {
  // Already being first responder counts as success without asking the delegate again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  if (auto d = delegate(); d && !d->shouldBeginEditing(*this)) return false;
  return Control::becomeFirstResponder();
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // A delegate refusing should-end-editing keeps editing going.
  if (auto d = delegate(); d && !d->shouldEndEditing(*this)) return false;
  return Control::resignFirstResponder();
}

Rect TextField::caretRect() const {
  Rect box = textRect();
  std::string shown = displayedText();
  // The caret's place in the drawn text: the text before it, or as many bullets.
  std::string before =
      editable_.text().substr(0, base::text::utf8Offset(editable_.text(), editable_.selection().location));
  std::string prefix;
  if (!secure_) {
    prefix = before;
  } else {
    for (size_t i = base::text::composedCharacterCount(before); i > 0; --i) prefix += "\u2022";
  }
  // Both widths are capped at the text box, so the caret never passes its right edge.
  double width = std::min(textSize(prefix, font_).width, box.width());
  double full = std::min(textSize(shown, font_).width, box.width());
  double x = box.x() + width;
  // Centred example: a box 100 wide, text 40 wide and prefix 10 wide give x = box.x + 30 + 10.
  if (alignment_ == TextAlignment::Center) x = box.x() + (box.width() - full) / 2 + width;
  if (alignment_ == TextAlignment::Right) x = box.maxX() - full + width;
  double height = font_.lineHeight();
  return Rect(std::max(box.x(), x - 1), box.midY() - height / 2, 2, height);
}

void TextField::didBecomeFirstResponder() {
  // keep holds the field alive through delegate calls and actions that may release it.
  auto keep = sharedAs<TextField>();
  editing_ = true;
  // Clearing happens before did-begin. The caret then goes to the end with nothing selected.
  if (clearsOnBegin_) editable_.setText("");
  editable_.setSelection({editable_.length(), 0});
  if (auto d = delegate()) d->didBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
  post(kTextFieldTextDidBeginEditingNotification);
  caret_.restart(*this, [this] { return caretRect(); });
  // Side views in WhileEditing or UnlessEditing mode change visibility now.
  setNeedsLayout();
}

void TextField::didResignFirstResponder() {
  auto keep = sharedAs<TextField>();
  editing_ = false;
  caret_.stop();
  setNeedsDisplay();
  if (auto d = delegate()) d->didEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
  post(kTextFieldTextDidEndEditingNotification);
  setNeedsLayout();
}

void TextField::replace(base::Range range, const std::string& text) {
  auto keep = sharedAs<TextField>();
  // The range is clipped first, so the delegate sees the range that is really replaced. A refusal
  // changes and sends nothing.
  range = editable_.clip(range);
  if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, range, text)) return;
  editable_.replace(range, text);
  caret_.restart(*this, [this] { return caretRect(); });
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  post(kTextFieldTextDidChangeNotification);
}

void TextField::insertText(const std::string& text) {
  if (!editing_) return;
  if (text == "\n") {
    auto keep = sharedAs<TextField>();
    bool go = true;
    if (auto d = delegate()) go = d->shouldReturn(*this);
    if (!go) return;
    // Listening is read before sending, so only fields with a target for the event resign.
    bool listened = allControlEvents() & ControlEvent::EditingDidEndOnExit;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (listened) resignFirstResponder();
    return;
  }
  // A one-line field keeps its text on one line.
  std::string line;
  // Only text that is exactly a newline acts as the return key; newlines inside longer text become
  // spaces.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  replace(editable_.selection(), line);
}

void TextField::deleteBackward() {
  if (!editing_) return;
  // With no deletion range, nothing changes or is sent.
  if (auto r = editable_.deletionRange()) replace(*r, "");
}

void TextField::clear() {
  auto keep = sharedAs<TextField>();
  if (auto d = delegate(); d && !d->shouldClear(*this)) return;
  // The delegate hears should-clear even for an empty field, which then sends nothing.
  if (editable_.text().empty()) return;
  editable_.setText("");
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  post(kTextFieldTextDidChangeNotification);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  // Inside is judged from the first touch, before Control handles the end of the touch.
  bool inside = !touches.empty() && pointInside(touches.front()->locationInView(sharedAs<View>()), &event);
  Control::touchesEnded(touches, event);
  // A tap in the field starts editing.
  if (inside && isEnabled()) becomeFirstResponder();
}

}  // namespace ui
