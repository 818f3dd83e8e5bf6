/*
 * Keeps the ordered segments, each with a title or an image and an enabled flag, plus the selected
 * index or kNoSegment. Inserts and removes shift the selection so it keeps naming the same
 * segment, or clear it when that segment goes. Segments split the bounds into equal widths.
 * segmentAt maps a point to one of them, and endTracking uses it on the touch's end to select and
 * send value-changed.
 */
#include "platform/ui/controls/segmented_control.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text/text_measure.h"

namespace ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles, const Rect& frame) : Control(frame) {
  for (const auto& t : titles) segments_.push_back({t, nullptr, true});
  setOpaque(false);
}

void SegmentedControl::insertSegment(const std::string& title, size_t index) {
  // An index past the end appends.
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), {title, nullptr, true});
  // With segment 2 selected, inserting at 1 makes the selection 3. kNoSegment (−1) is below every
  // index, so it stays.
  if (selected_ >= static_cast<long>(index)) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::insertSegment(ImagePtr image, size_t index) {
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), {std::nullopt, std::move(image), true});
  if (selected_ >= static_cast<long>(index)) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeSegment(size_t index) {
  if (index >= segments_.size()) return;
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
  // If the removed segment was selected, the selection is cleared; a selection after it shifts
  // down by one.
  if (selected_ == static_cast<long>(index)) {
    selected_ = kNoSegment;
  } else if (selected_ > static_cast<long>(index)) {
    --selected_;
  }
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
  setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegment(size_t index) const {
  return index < segments_.size() ? segments_[index].title : std::nullopt;
}

void SegmentedControl::setTitle(const std::string& title, size_t index) {
  if (index >= segments_.size()) return;
  segments_[index].title = title;
  // A segment holds a title or an image, so setting one drops the other.
  segments_[index].image = nullptr;
  setNeedsDisplay();
}

ImagePtr SegmentedControl::imageForSegment(size_t index) const {
  return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setImage(ImagePtr image, size_t index) {
  if (index >= segments_.size()) return;
  segments_[index].image = std::move(image);
  segments_[index].title.reset();
  setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(size_t index) const {
  return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, size_t index) {
  // Out-of-range indexes are ignored.
  if (index < segments_.size()) segments_[index].enabled = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  // Bad values keep the old selection.
  if (index != kNoSegment && (index < 0 || index >= static_cast<long>(segments_.size()))) return;
  selected_ = index;
  setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(size_t index) const {
  if (segments_.empty() || index >= segments_.size()) return Rect::null();
  Rect b = bounds();
  // With 300 points and 3 segments, index 2 starts at minX + 200 and is 100 wide.
  double w = b.width() / static_cast<double>(segments_.size());
  return Rect(b.minX() + w * static_cast<double>(index), b.minY(), w, b.height());
}

long SegmentedControl::segmentAt(const Point& point) const {
  if (!bounds().contains(point)) return kNoSegment;
  for (size_t i = 0; i < segments_.size(); ++i)
    if (segmentRect(i).contains(point)) return static_cast<long>(i);
  return kNoSegment;
}

Size SegmentedControl::sizeThatFits(const Size&) const {
  Font font = Font::system(13);
  double widest = 0;
  for (const auto& s : segments_) {
    // A widest segment of 50 with 3 segments gives ceil((50 + 20) × 3) = 210 wide; the height is
    // always 29.
    double w = s.title ? textWidth(*s.title, font) : s.image ? s.image->size().width : 0;
    widest = std::max(widest, w);
  }
  return Size(std::ceil((widest + 20) * static_cast<double>(segments_.size())), 29);
}

void SegmentedControl::endTracking(const Touch* touch, const Event*) {
  if (!touch) return;
  long index = segmentAt(touch->locationInView(sharedAs<View>()));
  // A disabled segment or a point outside the bounds leaves the selection as it was.
  if (index == kNoSegment || !segments_[static_cast<size_t>(index)].enabled) return;
  bool changed = index != selected_;
  selected_ = index;
  // During a momentary control's actions the tapped index is still selected; it is cleared
  // afterwards.
  if (changed || momentary_) sendActionsForControlEvents(ControlEvent::ValueChanged);
  if (momentary_) selected_ = kNoSegment;
  setNeedsDisplay();
}

std::optional<Color> SegmentedControl::titleColor(unsigned state) const {
  // Any state with the Selected bit uses the selected colour.
  return (state & ControlState::Selected) ? selectedTitleColor_ : normalTitleColor_;
}

void SegmentedControl::setTitleColor(std::optional<Color> color, unsigned state) {
  ((state & ControlState::Selected) ? selectedTitleColor_ : normalTitleColor_) = color;
  setNeedsDisplay();
}

}  // namespace ui
