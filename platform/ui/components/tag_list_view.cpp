/*
 * Lays tag buttons out in wrapping rows. setTags clears every selection and rebuilds all buttons;
 * rebuild sizes each tag from its text, wraps the rows, and sets the view's height from them. The
 * colour, radius and font setters reach the buttons only at the next rebuild or setTagSelected
 * call. The view must be owned by a shared_ptr before setTags, because rebuild calls
 * shared_from_this.
 */
#include "platform/ui/components/tag_list_view.h"

#include <algorithm>

#include <cmath>

#include "platform/ui/controls/label.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

TagListView::TagListView(const Rect& frame) : View(frame) {}

void TagListView::setTags(const std::vector<std::string>& tags) {
  tags_ = tags;
  selected_.assign(tags.size(), false);
  rebuild();
}

void TagListView::setTagSelected(size_t index, bool selected) {
  // Indexes past the tags are ignored. After each rebuild, buttons_ has the same length as
  // selected_.
  if (index >= selected_.size()) return;
  selected_[index] = selected;
  buttons_[index]->setBackgroundColor(selected ? selectedColor_ : background_);
  buttons_[index]->setTitleColor(selected ? Color::white() : text_, ControlState::Normal);
}

bool TagListView::isTagSelected(size_t index) const { return index < selected_.size() && selected_[index]; }

void TagListView::rebuild() {
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  const double width = bounds().width();
  double x = 0, y = 0, widest = 0;
  for (size_t i = 0; i < tags_.size(); ++i) {
    auto button = Button::make(ButtonType::Custom);
    button->setTitle(tags_[i], ControlState::Normal);
    button->titleLabel()->setFont(font_);
    const double tagWidth =
        std::min(width, std::ceil(textSize(tags_[i], font_).width) + 2 * kHorizontalPadding);
    // Wraps only when the row already holds a tag, so an over-wide tag sits alone at a row's
    // start. Example: at width 100 with two 50-wide tags, the second would end at 108 and moves to
    // y=34.
    if (x > 0 && x + tagWidth > width) {
      x = 0;
      y += kTagHeight + kSpacing;
    }
    button->setFrame(Rect(x, y, tagWidth, kTagHeight));
    button->layer()->setCornerRadius(radius_);
    // The weak pointer keeps the buttons from holding the view alive.
    std::weak_ptr<TagListView> weak = std::static_pointer_cast<TagListView>(shared_from_this());
    button->addTarget(
        [weak, i](Control&, const Event*) {
          auto self = weak.lock();
          if (self && self->didSelectTag) self->didSelectTag(i);
        },
        ControlEvent::TouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    setTagSelected(i, false);
    x += tagWidth + kSpacing;
    widest = std::max(widest, x - kSpacing);
  }
  // widest leaves out the spacing after the last tag. With no tags the fitted height is 0, though
  // the frame keeps at least one tag's height.
  fitted_ = Size(widest, tags_.empty() ? 0 : y + kTagHeight);
  Rect frame = this->frame();
  frame.size.height = std::max(fitted_.height, kTagHeight);
  setFrame(frame);
}

}  // namespace ui
