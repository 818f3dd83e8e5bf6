/*
 * Shows one caption at a time from a list and moves to the next by sliding it up from below inside
 * a clipping strip, then swaps the two labels so current_ is always the one on view. A repeating
 * timer calls scrollToNext while there are at least two captions, and setTitles and
 * setAutoScrollTimeInterval restart it. A tap reports the shown index to a weakly held delegate.
 * make adds the strip and both labels to the hierarchy and installs the tap handler.
 */
#include "vesko/views/title_carousel_view.h"

#include <algorithm>

#include "platform/ui/gestures/recognizers.h"

namespace {

// Lower bound for setAutoScrollTimeInterval; asking for 0.2 seconds gives 0.5.
constexpr double kMinimumInterval = 0.5;
// How far the captions and their clipping reach beyond the caption above and below, so
// that the glyphs of a line taller than the caption are not cut.
constexpr double kOverhang = 4;

}  // namespace

std::shared_ptr<TitleCarouselView> TitleCarouselView::make(const ui::Rect& frame,
                                                           std::weak_ptr<TitleCarouselViewDelegate> delegate) {
  auto view = std::make_shared<TitleCarouselView>(Key(), frame, std::move(delegate));
  view->addSubview(view->strip_);
  view->strip_->addSubview(view->current_);
  view->strip_->addSubview(view->next_);
  view->layoutSubviews();
  std::weak_ptr<TitleCarouselView> weak = view;
  view->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    // The tap handler holds the view only weakly and does nothing once the view is gone.
    auto self = weak.lock();
    if (self && recognizer.state() == ui::kGestureRecognized) self->tapped();
  }));
  return view;
}

TitleCarouselView::TitleCarouselView(Key, const ui::Rect& frame, std::weak_ptr<TitleCarouselViewDelegate> delegate)
    : ui::View(frame), delegate_(std::move(delegate)) {
  strip_ = ui::View::make();
  strip_->setClipsToBounds(true);
  strip_->setUserInteractionEnabled(false);
  current_ = ui::Label::make();
  next_ = ui::Label::make();
  for (auto* label : {current_.get(), next_.get()}) style(*label);
}

TitleCarouselView::~TitleCarouselView() {
  // Stops the repeating timer so it no longer calls tick.
  if (timer_) timer_->invalidate();
}

void TitleCarouselView::style(ui::Label& label) const {
  label.setTextColor(textColor_);
  label.setFont(font_);
  label.setBackgroundColor(captionBackground_);
  label.setNumberOfLines(1);
}

void TitleCarouselView::setTitles(std::vector<std::string> titles) {
  titles_ = std::move(titles);
  index_ = 0;
  // With no captions the label shows empty text and no timer runs.
  current_->setText(titles_.empty() ? std::string() : titles_.front());
  next_->setText({});
  layoutSubviews();
  restartTimer();
}

void TitleCarouselView::setTitleLabelTextColor(const ui::Color& color) {
  textColor_ = color;
  style(*current_);
  style(*next_);
}

void TitleCarouselView::setTitleLabelTextFont(const ui::Font& font) {
  font_ = font;
  style(*current_);
  style(*next_);
}

void TitleCarouselView::setTitleLabelBackgroundColor(const ui::Color& color) {
  captionBackground_ = color;
  style(*current_);
  style(*next_);
}

void TitleCarouselView::setTitleLabelHeight(double height) {
  titleHeight_ = std::max(0.0, height);
  setNeedsLayout();
}

void TitleCarouselView::setAutoScrollTimeInterval(double seconds) {
  interval_ = std::max(kMinimumInterval, seconds);
  restartTimer();
}

void TitleCarouselView::restartTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // Fewer than two captions leaves nothing to move to, so the timer stays off.
  if (titles_.size() < 2) return;
  auto self = sharedAs<TitleCarouselView>();
  // Without a shared owner no timer is scheduled.
  if (!self) return;
  // Keeps moving while the user scrolls elsewhere.
  timer_ = base::Timer::scheduled(interval_, true, self, &TitleCarouselView::tick, true);
}

// Places a label at the bottom of the view, shifted down by offset. For a 100×50 view with
// titleHeight 30 and offset 0, the result is (0, 20, 100, 38). Since the strip starts 4 above the
// view, the label spans 16…54 in the view, centred on the 20…50 caption.
ui::Rect TitleCarouselView::captionFrame(double offset) const {
  auto size = bounds().size;
  double height = std::min(titleHeight_, size.height);
  // The label reaches beyond the caption on both sides; its text stays centred on the caption.
  return ui::Rect(0, size.height - height + offset, size.width, height + 2 * kOverhang);
}

void TitleCarouselView::scrollToNext() {
  if (titles_.size() < 2) return;
  // Wraps around; with 3 captions, index 2 goes back to 0.
  index_ = (index_ + 1) % static_cast<long>(titles_.size());
  // The strip is 8 taller than the view, so parking a label one strip height down keeps it fully
  // clipped.
  double height = strip_->bounds().size.height;
  next_->setText(titles_[static_cast<size_t>(index_)]);
  // Jumps the arriving label to its start below the strip instead of animating it from wherever it
  // was.
  ui::View::performWithoutAnimation([&] { next_->setFrame(captionFrame(height)); });
  auto leaving = current_;
  auto arriving = next_;
  // The leaving label slides up out of the strip while the arriving one slides into place.
  ui::View::animate(kScrollDuration, [&] {
    leaving->setFrame(captionFrame(-height));
    arriving->setFrame(captionFrame(0));
  });
  // After the swap, titleLabel() and the next move refer to the label now on view.
  std::swap(current_, next_);
}

void TitleCarouselView::layoutSubviews() {
  auto size = bounds().size;
  // Extends kOverhang above and below the view; a 100×50 view gives a strip of (0, −4, 100, 58).
  strip_->setFrame(ui::Rect(0, -kOverhang, size.width, size.height + 2 * kOverhang));
  current_->setFrame(captionFrame(0));
  next_->setFrame(captionFrame(strip_->bounds().size.height));
}

void TitleCarouselView::tapped() {
  if (titles_.empty()) return;
  if (auto delegate = delegate_.lock()) delegate->cycleScrollView(*this, index_);
}
