/*
 * Keeps a cell's background view, selected background view and content view stacked as its
 * subviews, back to front in that order. The selected background shows only while the cell is
 * selected or highlighted. attachParts adds any missing part once the cell is shared, on moving to
 * a superview or on layout. Every change of the selected or highlighted flag, or of the selected
 * background, goes through updateSelectionLook.
 */
#include "platform/ui/collection/collection_view_cell.h"

#include <algorithm>

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
  contentView_ = View::make(Rect(Point(), frame.size));
}

void CollectionViewCell::attachParts() {
  if (!sharedAs<View>()) return;  // still being made
  // Index 0 keeps the background behind everything else the cell holds.
  if (backgroundView_ && backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
  if (contentView_->superview().get() != this) addSubview(contentView_);
}

void CollectionViewCell::didMoveToSuperview() { attachParts(); }

void CollectionViewCell::setBackgroundView(ViewPtr view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(ViewPtr view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  updateSelectionLook();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateSelectionLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateSelectionLook();
}

void CollectionViewCell::updateSelectionLook() {
  if (!selectedBackgroundView_) return;
  bool show = selected_ || highlighted_;
  if (show && selectedBackgroundView_->superview().get() != this && sharedAs<View>()) {
    auto it = std::find(subviews().begin(), subviews().end(), contentView_);
    // Inserting at the content view's index puts the selected background just beneath the content
    // and above a background view at 0.
    insertSubview(selectedBackgroundView_, static_cast<size_t>(it - subviews().begin()));
    selectedBackgroundView_->setFrame(bounds());
  } else if (!show && selectedBackgroundView_->superview().get() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
}

void CollectionViewCell::prepareForReuse() {
  // Clearing both flags also takes a shown selected background out, so a reused cell starts
  // unselected.
  selected_ = highlighted_ = false;
  updateSelectionLook();
}

void CollectionViewCell::layoutSubviews() {
  attachParts();
  Rect b = bounds();
  contentView_->setFrame(b);
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
