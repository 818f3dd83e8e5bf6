#pragma once
// The views a collection view shows: reusable views (supplementary headers and footers)
// and cells, which add a content view, background views and selection.
#include <memory>
#include <string>

#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/views/view.h"

namespace ui {

class CollectionReusableView : public View, public NibObject {
 public:
  explicit CollectionReusableView(const Rect& frame = Rect()) : View(frame) {}
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Set by the collection view when it makes the view.
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
  // Before a queued view is handed out again.
  virtual void prepareForReuse() {}
  // The layout placed the view (its frame is already set).
  virtual void applyLayoutAttributes(const LayoutAttributes& /*attributes*/) {}
  void awakeFromNib() override {}

 private:
  std::string reuseIdentifier_;
};

using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

class CollectionViewCell : public CollectionReusableView {
 public:
  explicit CollectionViewCell(const Rect& frame = Rect());
  const ViewPtr& contentView() const { return contentView_; }
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  // Shown behind the content while selected or highlighted.
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewPtr view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  // Clears the selection and highlight; subclasses clear their content too.
  void prepareForReuse() override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  void attachParts();
  void updateSelectionLook();
  ViewPtr contentView_, backgroundView_, selectedBackgroundView_;
  bool selected_ = false, highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

}  // namespace ui
