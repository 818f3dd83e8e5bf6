#pragma once
// The shake page's activity switcher ("更多摇一摇活动"): a paged strip of three activity items
// (GiftView, from its layout file), one item a page, with a left and a right arrow that move a
// page in 0.45 s, a title and a line over it. It is its own data source and delegate once it is
// in a superview; a tapped item tells delegateAcitivity. The title, arrows and line stay in
// place while the items scroll. registerActivitySwitcherNibs() registers "GiftView". Main thread
// only.
#include <memory>
#include <string>

#include "platform/ui/components/horizontal_item_strip.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

void registerActivitySwitcherNibs();

class ActivityContainerViewDelegate {
 public:
  virtual ~ActivityContainerViewDelegate() = default;
  virtual void didActivityClicked() = 0;
};

// One activity of the switcher; its picture and text come from its layout file.
class GiftView : public ui::View, public ui::NibObject {
 public:
  static constexpr const char* kNibName = "GiftView";
  using ui::View::View;
  // The last object of the layout file.
  static std::shared_ptr<GiftView> loadView();
};

class TVQActivityContainerView : public ui::HorizontalItemStrip,
                                 public ui::HorizontalItemStripDataSource,
                                 public ui::HorizontalItemStripDelegate {
 public:
  static constexpr const char* kTitle = "更多摇一摇活动";
  static constexpr long kItems = 3;
  static constexpr double kHeight = 100;
  static constexpr double kArrowWidth = 17;
  static constexpr double kPageDuration = 0.45;

  // A new switcher at (0, H - 164, W, 100).
  static std::shared_ptr<TVQActivityContainerView> loadView();
  static std::shared_ptr<TVQActivityContainerView> make(const ui::Rect& frame);
  explicit TVQActivityContainerView(const ui::Rect& frame);

  std::weak_ptr<ActivityContainerViewDelegate> delegateAcitivity;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::Button> leftButton, rightButton;
  std::shared_ptr<ui::ImageView> lineImageView;
  // The second strip createSwipeView adds (nothing calls it).
  std::shared_ptr<ui::HorizontalItemStrip> swipeView;

  // The page shown now.
  long currentItemIndex() const;
  void switchToLeft();
  void switchToRight();
  void setHeaderLabel(const std::string&) {}
  void createSwipeView();

  void didMoveToSuperview() override;
  void layoutSubviews() override;

  using ui::HorizontalItemStrip::viewForItemAtIndex;
  long numberOfItemsInStrip(ui::HorizontalItemStrip&) override { return kItems; }
  ui::ViewPtr viewForItemAtIndex(ui::HorizontalItemStrip& strip, long index, ui::ViewPtr reusing) override;
  void didSelectItemAtIndex(ui::HorizontalItemStrip&, long index) override;

 protected:
  void contentOffsetDidChange(const ui::Point& oldOffset) override;

 private:
  void build();
  void scrollToPage(long page);
  void placeFixedViews();
};
