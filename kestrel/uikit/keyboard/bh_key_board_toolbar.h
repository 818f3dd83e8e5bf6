#pragma once
// The input panel's toolbar: a 44-point bar of picture buttons, one per panel, that rides on
// top of the system keyboard while the player types (it follows the keyboard's
// notifications) and on top of the input panel while a panel is open. Its buttons carry
// badges: the number of picked pictures, a dot for a recorded clip.
//
// The top offset is one process-wide number of points shared by every toolbar and input
// panel: each toolbar sets it from its container (64 when the container's view extends
// under all of its edges or none of them, else 0).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace base {
struct Notification;
}
namespace ui {
class ViewController;
}

class BHToolBarItem {
 public:
  std::string normalImage;     // picture names of the normal and selected button
  std::string hightLightImage;
};

class BHToolbarButton : public ui::Button {
 public:
  explicit BHToolbarButton(const ui::Rect& frame = ui::Rect());

  std::string normalImage, hightLightImage;  // carried only

  const std::string& badgeText() const { return badgeText_; }
  // Shows the text in the badge; "0" hides it, an empty text shows a plain red dot.
  void setBadgeText(const std::string& text);
  // The red badge at the top right corner (made on first use, hidden at first).
  const std::shared_ptr<ui::Label>& badgeView();

 private:
  std::string badgeText_;
  std::shared_ptr<ui::Label> badgeView_;
};

class BHKeyBoardToolbarDelegate {
 public:
  virtual ~BHKeyBoardToolbarDelegate() = default;
  virtual void toolbarItem(BHToolbarButton& /*button*/, long /*index*/) {}
  virtual void toolbarDidTouch() {}
};

class BHKeyBoardToolbar : public ui::View {
 public:
  static constexpr double kHeight = 44;

  static std::shared_ptr<BHKeyBoardToolbar> keyBoardToolBarWithMenuItems(
      std::vector<BHToolBarItem> items, const std::shared_ptr<ui::ViewController>& container);
  BHKeyBoardToolbar(const ui::Rect& frame, const std::shared_ptr<ui::ViewController>& container);
  ~BHKeyBoardToolbar() override;

  // The process-wide top offset.
  static double topOffset();
  static void setTopOffset(double offset);

  const std::vector<BHToolBarItem>& menuItems() const { return menuItems_; }
  // Creates one button per item.
  void setMenuItems(std::vector<BHToolBarItem> items);
  std::shared_ptr<BHKeyBoardToolbarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHKeyBoardToolbarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<BHToolbarButton> selectedButton() const { return selectedButton_; }
  std::vector<std::shared_ptr<BHToolbarButton>> buttons() const;

  // true: follow the keyboard's will-show and will-hide; false: stop every observation.
  void registerKeyboardNotification(bool observe);
  void setBadgeText(const std::string& text, long index);

 private:
  void setup();
  void toolbarItemSelect(BHToolbarButton& button);
  void keyboardWillShow(const base::Notification& notification);
  void keyboardWillHidden(const base::Notification& notification);

  std::vector<BHToolBarItem> menuItems_;
  std::weak_ptr<BHKeyBoardToolbarDelegate> delegate_;
  std::shared_ptr<BHToolbarButton> selectedButton_;
};

// A picture cell for a toolbar built as a collection; kept for hosts that lay one out.
class BHToolbarCell : public ui::CollectionViewCell {
 public:
  explicit BHToolbarCell(const ui::Rect& frame = ui::Rect());

  std::string imageName;
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Button>& imageButton();
  // Shows the item's normal picture; "btn_close" while highlighted.
  void setCellWithItem(const BHToolBarItem& item);
  bool isSelected() const { return imageView_->isHighlighted(); }
  // Flips the highlighted state whatever the value.
  void setSelected(bool selected) override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> imageButton_;
};
