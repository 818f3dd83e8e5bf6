#pragma once
// The skin chooser ("皮肤管理"): two previews a row, the current skin marked; a tap asks
// "您确定要更换成《…》皮肤？" and a confirmed choice changes the skin everywhere. The personal tab
// opens it by class name (registerSkinController).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controllers/list_view_controllers.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TVQGameSkinCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr double kTitleHeight = 30;
  static constexpr double kCheckSize = 20;
  static constexpr double kCheckInset = 6;
  explicit TVQGameSkinCollectionViewCell(const ui::Rect& frame = ui::Rect());

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const ui::ViewPtr& maskView() const { return mask_; }
  bool choosed() const { return choosed_; }
  // Shows the dimming mask with its check mark for true.
  void setChoosed(bool choosed);
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  ui::ViewPtr mask_;
  std::shared_ptr<ui::ImageView> check_;
  bool choosed_ = false;
};

class TVQGameSkinController : public ui::CollectionViewController {
 public:
  static constexpr const char* kCellIdentifier = "TVQGameSkinCollectionViewCell";
  static constexpr long kNotFound = -1;
  static constexpr double kSpinnerDuration = 0.5;

  // A new chooser with its two-column layout.
  static std::shared_ptr<TVQGameSkinController> skinController();
  TVQGameSkinController();

  std::vector<std::string> imageNamesArray;
  std::vector<std::string> titlesArray;
  std::vector<std::string> skinsArray;
  // The current skin's index in skinsArray, kNotFound when it is not there.
  long selectedIndex = kNotFound;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  long numberOfItemsInSection(ui::CollectionView&, long) override;
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  void mark(long index, bool choosed);
  void confirm(long index);
};

// Registers the chooser under its class name for the pages opened by name.
void registerSkinController();
