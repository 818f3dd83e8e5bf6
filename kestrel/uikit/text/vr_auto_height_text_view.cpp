/*
 * Implements the growing editor. The placeholder label is made in the constructor but only added
 * as a subview during layout. Both content setters watch for jumps of more than 3 points while the
 * view is being edited and then call adjustHeight. adjustHeight resizes the frame and later
 * scrolls to the bottom.
 */
#include "kestrel/uikit/text/vr_auto_height_text_view.h"

#include <cmath>

#include "platform/base/run_loop.h"

VRAutoHeightTextView::VRAutoHeightTextView(const ui::Rect& frame) : ui::TextView(frame) {
  setFont(ui::Font::system(15));
  placeholderLabel_ = ui::Label::make();
  placeholderLabel_->setTextColor(ui::Color::lightGray());
  placeholderLabel_->setFont(ui::Font::system(15));
  placeholderLabel_->setBackgroundColor(ui::Color::clear());
}

void VRAutoHeightTextView::setPlaceholder(std::optional<std::string> placeholder) {
  placeholder_ = std::move(placeholder);
  placeholderLabel_->setText(placeholder_.value_or(""));
}

void VRAutoHeightTextView::layoutSubviews() {
  ui::TextView::layoutSubviews();
  // The check stops the label from being added again on every layout pass.
  if (placeholderLabel_->superview().get() != this) addSubview(placeholderLabel_);
  ui::Rect frame = bounds();
  frame.origin.x = 5;
  placeholderLabel_->setFrame(frame);
}

void VRAutoHeightTextView::setContentOffset(const ui::Point& offset) {
  // This runs before the base setter, so contentOffset() still holds the old offset to compare
  // against.
  if (isFirstResponder() && std::fabs(offset.y - contentOffset().y) > 3) adjustHeight();
  ui::TextView::setContentOffset(offset);
}

void VRAutoHeightTextView::setContentSize(const ui::Size& size) {
  double old = contentSize().height;
  ui::TextView::setContentSize(size);
  if (isFirstResponder() && std::fabs(size.height - old) > 3) adjustHeight();
}

void VRAutoHeightTextView::adjustHeight() {
  // For example, a line height of 18 with 4 lines caps the height at 72, and text that wants 90
  // gets 72 and scrolls.
  double largest = std::ceil(font().lineHeight() * static_cast<double>(maxLineToShow_));
  double wanted = std::ceil(sizeThatFits(frame().size).height);
  double height = std::min(largest, wanted);
  ui::Rect old = frame();
  if (height != old.size.height) {
    // The new origin y is the old bottom minus the new height, so the bottom edge stays fixed and
    // the view grows upward.
    setFrame(ui::Rect(old.origin.x, old.maxY() - height, old.size.width, height));
    if (auto delegate = autoHeightDelegate()) delegate->autoHeightTextViewDidChangeHeight(height);
  }
  if (isDragging()) return;
  std::weak_ptr<VRAutoHeightTextView> weak = sharedAs<VRAutoHeightTextView>();
  // The view is held weakly, so one freed during the 0.01 s delay is skipped.
  base::RunLoop::main().after(0.01, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Scrolls with animation so the last line sits at the bottom edge: offset y is content height
    // minus frame height.
    self->ui::ScrollView::setContentOffset(
        ui::Point(self->contentOffset().x, self->contentSize().height - self->frame().size.height), true);
  });
}
