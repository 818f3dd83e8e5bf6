/*
 * Lays out a segmented strip. make() centres a rounded, clipping strip vertically in the frame and
 * divides it into equal-width items. It lays a SegmentCover with inset rounded windows over them
 * and adds thin separators at the segment boundaries. Items report touches through
 * ScretSegmentItemDelegate. The strip then marks only the touched index as selected and passes
 * that index to its own delegate. updateSecretString writes one piece of the text into each item's
 * label.
 */
#include "kestrel/security/views/tvq_game_scret_segment_view.h"

#include "kestrel/core/additions/nsstring_additions.h"
#include "platform/ui/image/graphics_context.h"

namespace {

// The light grey cover: solid except for the rounded windows (even-odd fill of the windows
// and the whole rectangle).
class SegmentCover : public ui::View {
 public:
  SegmentCover(const ui::Rect& frame, std::vector<ui::Rect> windows) : ui::View(frame), windows_(std::move(windows)) {
    setBackgroundColor(ui::Color::clear());
    // The cover ignores touches, so hit-testing reaches the items beneath it.
    setUserInteractionEnabled(false);
  }
  // The windows and the whole rectangle are filled together under the even-odd rule. Points inside
  // a window are enclosed twice and stay unfilled, so the items show through.
  void draw(ui::GraphicsContext& context, const ui::Rect&) override {
    context.setFillColor(ui::Color::rgb255(242, 242, 243));
    context.beginPath();
    for (auto& window : windows_) context.addRoundedRect(window, kWindowRadius);
    context.addRect(bounds());
    context.fillPath(true);
  }

 private:
  static constexpr double kWindowRadius = 4;
  std::vector<ui::Rect> windows_;
};

}  // namespace

// ---- ScretSegmentItem -----------------------------------------------------------------------------

std::shared_ptr<ScretSegmentItem> ScretSegmentItem::make(const ui::Rect& frame, std::int64_t index,
                                                         const std::string& title, const ui::Color& norColor,
                                                         const ui::Color& selColor, bool isSelected) {
  // The label fills the item's bounds, so titles are centred in the segment.
  auto item = std::make_shared<ScretSegmentItem>(frame);
  item->titleLabel_ = ui::Label::make(ui::Rect(ui::Point(), frame.size));
  item->titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  item->titleLabel_->setBackgroundColor(ui::Color::clear());
  item->titleLabel_->setFont(ui::Font::boldSystem(17));
  item->titleLabel_->setTextColor(ui::Color::white());
  item->addSubview(item->titleLabel_);
  item->setNorColor(norColor);
  item->setSelColor(selColor);
  item->updateText(title);
  item->setIndex(index);
  item->setIsSelected(isSelected);
  return item;
}

void ScretSegmentItem::setSelColor(const ui::Color& color) {
  // An unchanged colour returns at once.
  if (selColor_ && *selColor_ == color) return;
  selColor_ = color;
  setBackgroundColor(ui::Color::clear());
}

void ScretSegmentItem::setIsSelected(bool selected) {
  isSelected_ = selected;
  setBackgroundColor(ui::Color::clear());
}

void ScretSegmentItem::updateText(const std::string& text) { titleLabel_->setText(text); }

void ScretSegmentItem::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // The item flips itself before telling the delegate. The strip then sets every item by index, so
  // touching the selected item flips it off and then back on, and it stays selected.
  setIsSelected(!isSelected_);
  if (auto delegate = delegate_.lock()) delegate->ItemStateChanged(*this, index_, isSelected_);
}

// ---- TVQGameScretSegmentView ------------------------------------------------------------------------

base::Result<std::shared_ptr<TVQGameScretSegmentView>> TVQGameScretSegmentView::make(
    const ui::Rect& frame, const std::vector<std::string>& items) {
  using Made = base::Result<std::shared_ptr<TVQGameScretSegmentView>>;
  // With fewer than two titles, the failure is returned before any view is built.
  if (items.size() < 2) {
    return Made::failure(base::Error(kItemsCountError, 0, kItemsCountReason));
  }
  float W = static_cast<float>(frame.size.width);
  float H = static_cast<float>(frame.size.height);
  auto view = std::make_shared<TVQGameScretSegmentView>(frame);
  view->setBackgroundColor(ui::Color::clear());
  // The strip is kStripHeight tall and centred: for H = 61, y = (61 − 41) × 0.5 = 10.
  view->bgView_ = ui::View::make(ui::Rect(0, (H - kStripHeight) * 0.5, W, kStripHeight));
  view->bgView_->setBackgroundColor(ui::Color::clear());
  view->bgView_->setClipsToBounds(true);
  view->bgView_->layer()->setCornerRadius(5);
  view->addSubview(view->bgView_);

  // Each segment gets an equal share of the width. With W = 300 and three titles, u = 100,
  // segments start at x 0, 100 and 200, and the first window is (2, 2, 96, 37).
  float u = static_cast<float>(view->bgView_->frame().size.width) / static_cast<float>(items.size());
  float h = static_cast<float>(view->bgView_->frame().size.height);
  std::vector<ui::Rect> windows;
  float x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    ui::Rect segment(x, 0, u, h);
    auto item = ScretSegmentItem::make(segment, static_cast<std::int64_t>(i), items[i], ui::Color::black(),
                                       ui::Color::black(), i == 0);
    item->setTag(static_cast<long>(i));
    view->bgView_->addSubview(item);
    // The item keeps only a weak delegate, so items do not keep the strip alive.
    item->setDelegate(std::static_pointer_cast<ScretSegmentItemDelegate>(view));
    view->itemsArray_.push_back(item);
    x += u;
    windows.push_back(segment.insetBy(2, 2));
  }
  // The cover is a sibling above bgView_ with the same frame, so its bounds coordinates match the
  // window rectangles, which were computed in bgView_'s coordinates.
  view->coverView_ = std::make_shared<SegmentCover>(view->bgView_->frame(), windows);
  view->addSubview(view->coverView_);
  for (size_t i = 1; i < items.size(); ++i) {
    // Separators sit at u × i for i from 1, so there is none at either end.
    auto line = ui::View::make(ui::Rect(u * static_cast<float>(i), 0, 0.5, h));
    line->setBackgroundColor(ui::Color::white(238 / 255.0));
    view->bgView_->addSubview(line);
    view->linesArray_.push_back(line);
  }
  return Made::success(view);
}

void TVQGameScretSegmentView::setTintColor(const ui::Color& color) {
  // Returns early when there are fewer than two items or the colour has not changed. Each item's
  // selection colour is then set to clear.
  if (itemsArray_.size() < 2 || (tintColor_ && *tintColor_ == color)) return;
  tintColor_ = color;
  bgView_->layer()->setBorderColor(color);
  for (auto& item : itemsArray_) {
    item->setSelColor(ui::Color::clear());
    item->setNeedsDisplay();
  }
  for (auto& line : linesArray_) line->setBackgroundColor(color);
}

void TVQGameScretSegmentView::ItemStateChanged(ScretSegmentItem&, std::int64_t index, bool) {
  if (itemsArray_.size() < 2) return;
  // Selection is decided by comparing indices, so exactly one item with a matching index ends up
  // selected.
  for (auto& item : itemsArray_) item->setIsSelected(item->index() == index);
  if (auto delegate = delegate_.lock()) delegate->segmentViewSelectIndex(index);
}

void TVQGameScretSegmentView::updateSecretString(const std::string& text) {
  auto pieces = NSStringAdditions::separateString(text);
  // Stops at the shorter of the two lists. Extra pieces are dropped, and any leftover items keep
  // their earlier text.
  for (size_t i = 0; i < pieces.size() && i < itemsArray_.size(); ++i) itemsArray_[i]->updateText(pieces[i]);
}
