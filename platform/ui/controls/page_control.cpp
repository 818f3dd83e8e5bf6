/*
 * Shows one dot view per page, in a row centred in the bounds, and steps one page back or forward
 * when a touch ends left or right of the centre. current_ is the page value and displayed_ the lit
 * dot; they differ only while defers_ holds the display back, until updateCurrentPageDisplay.
 * rebuildDots replaces every dot when the count or factory changes, or when the colours change
 * without a factory. layoutSubviews then places the dots. A page change from a touch sends
 * ValueChanged; setCurrentPage does not.
 */
#include "platform/ui/controls/page_control.h"

#include <algorithm>

namespace ui {

namespace {
// The plain dot: round, in the page control's indicator colours.
class PlainDot : public PageDotView {
 public:
  // The colour is carried as the background; layoutSubviews rounds the corners into a dot.
  PlainDot(Color normal, Color current) : normal_(normal), current_(current) { setBackgroundColor(normal_); }
  void setActive(bool active) override { setBackgroundColor(active ? current_ : normal_); }

 private:
  Color normal_, current_;
};
}  // namespace

PageControl::PageControl(const Rect& frame) : Control(frame) { setOpaque(false); }

void PageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // Negative counts become 0, and the current page is clamped into 0..pages-1, or 0 with no pages.
  // For example, page 7 with 5 pages becomes 4. Resetting displayed_ drops any deferred display.
  current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  displayed_ = current_;
  rebuildDots();
}

void PageControl::setCurrentPage(long page) {
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
  display(current_);
}

void PageControl::updateCurrentPageDisplay() { display(current_); }

void PageControl::display(long page) {
  long previous = displayed_;
  displayed_ = page;
  // The bounds checks skip an index that has no dot, such as page 0 when there are no pages.
  if (displayed_ == previous) return;
  if (previous >= 0 && previous < static_cast<long>(dots_.size())) dots_[static_cast<size_t>(previous)]->setActive(false);
  if (displayed_ < static_cast<long>(dots_.size())) dots_[static_cast<size_t>(displayed_)]->setActive(true);
}

void PageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  setNeedsLayout();
}

void PageControl::setDotSize(const Size& size) {
  dotSize_ = size;
  setNeedsLayout();
}

void PageControl::setSpacingBetweenDots(double spacing) {
  spacing_ = spacing;
  setNeedsLayout();
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> color) {
  indicatorTint_ = color;
  // A factory's dots do not use these colours, so they are rebuilt only for plain dots.
  if (!factory_) rebuildDots();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color) {
  currentTint_ = color;
  if (!factory_) rebuildDots();
}

void PageControl::setDotFactory(DotFactory factory) {
  factory_ = std::move(factory);
  rebuildDots();
}

void PageControl::rebuildDots() {
  for (auto& d : dots_) d->removeFromSuperview();
  dots_.clear();
  for (long i = 0; i < pages_; ++i) {
    std::shared_ptr<PageDotView> dot;
    if (factory_) dot = factory_();
    // A factory may return null; that page then gets a plain dot, by default white at 0.2 alpha
    // and full white when current.
    if (!dot) dot = std::make_shared<PlainDot>(indicatorTint_.value_or(Color::white(1, 0.2)),
                                              currentTint_.value_or(Color::white()));
    dot->setUserInteractionEnabled(false);
    dots_.push_back(dot);
    addSubview(dot);
    // The dot lit is the displayed page, not current_, so a deferred change stays unshown.
    dot->setActive(i == displayed_);
  }
  setNeedsLayout();
}

Size PageControl::sizeForNumberOfPages(long pages) const {
  // Zero pages keep the dot height, so the control's height does not collapse.
  if (pages <= 0) return Size(0, dotSize_.height);
  double n = static_cast<double>(pages);
  // Example: 5 pages of 7x7 dots with spacing 9 give 5*7 + 4*9 = 71 wide.
  return Size(n * dotSize_.width + (n - 1) * spacing_, dotSize_.height);
}

Size PageControl::sizeThatFits(const Size&) const {
  Size s = sizeForNumberOfPages(pages_);
  // At least 37 points tall, whatever the dot height.
  return Size(s.width, std::max(s.height, 37.0));
}

bool PageControl::isShowingDots() const { return pages_ > 0 && !(hidesForSinglePage_ && pages_ <= 1); }

void PageControl::layoutSubviews() {
  Size total = sizeForNumberOfPages(pages_);
  Rect b = bounds();
  double x = b.midX() - total.width / 2, y = b.midY() - dotSize_.height / 2;
  bool show = isShowingDots();
  for (size_t i = 0; i < dots_.size(); ++i) {
    auto& d = dots_[i];
    d->setFrame(Rect(x + static_cast<double>(i) * (dotSize_.width + spacing_), y, dotSize_.width, dotSize_.height));
    // Only plain dots get round corners; factory dots shape themselves.
    if (!factory_) d->layer()->setCornerRadius(std::min(dotSize_.width, dotSize_.height) / 2);
    d->setHidden(!show);
  }
}

void PageControl::endTracking(const Touch* touch, const Event*) {
  // Needs at least two pages to move. A touch ending outside the bounds changes nothing, even
  // within the tracking slop.
  if (!touch || pages_ <= 1) return;
  Point p = touch->locationInView(sharedAs<View>());
  if (!bounds().contains(p)) return;
  // A touch exactly on midX counts as the right side and moves forward.
  long next = p.x < bounds().midX() ? current_ - 1 : current_ + 1;
  // Stepping back from the first page or past the last does nothing.
  if (next < 0 || next >= pages_) return;
  current_ = next;
  if (!defers_) display(current_);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace ui
