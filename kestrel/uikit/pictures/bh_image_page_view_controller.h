#pragma once
// The full-screen pager over picked pictures on systems before version 8, which the picture
// panel pushes when a picture is tapped: one picture a page (an asset-library picture or a
// ready picture) with 30 points between pages, "n/count" in the navigation bar, pinch to
// zoom with a spring back below the original size, a double tap to reset. The navigation
// bar is see-through black while the pager shows and put back when it goes. Main thread only.
#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "kestrel/uikit/pictures/bh_picture_pager_view_controller.h"
#include "platform/media/photos/assets_library.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {
class ImageView;
class Label;
class GestureRecognizer;
}  // namespace ui

// One page's picture: an asset-library picture or a ready one.
using BHImagePageAsset = std::variant<media::ALAssetPtr, ui::ImagePtr>;

class BHImagePageItemViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr double kResetDuration = 0.3;

  static std::shared_ptr<BHImagePageItemViewController> assetItemViewControllerForAsset(BHImagePageAsset asset);

  const BHImagePageAsset& asset() const { return asset_; }
  // Made on first use.
  const std::shared_ptr<ui::ScrollView>& assetScrollView();
  const std::shared_ptr<ui::ImageView>& imageView();

  void viewDidLoad() override;

  // A pinch scales the touched view; ending smaller than the original springs it back.
  void handlePinchView(ui::GestureRecognizer& gesture);
  void doubleTap(ui::GestureRecognizer& gesture);
  static void resetTransformAnimationWithView(const std::shared_ptr<ui::View>& view);

 private:
  explicit BHImagePageItemViewController(BHImagePageAsset asset) : asset_(std::move(asset)) {}
  void showImage(const ui::ImagePtr& image);

  BHImagePageAsset asset_;
  std::shared_ptr<ui::ScrollView> assetScrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
};

class BHImagePageViewController : public BHPicturePagerViewController {
 public:
  static std::shared_ptr<BHImagePageViewController> initWithAssets(std::vector<BHImagePageAsset> assets);

  const std::vector<BHImagePageAsset>& assets() const { return assets_; }
  long currentIndex() const { return currentIndex_; }
  // Shows that page without animation; an index outside the list changes nothing.
  void setPageIndex(long index);
  // The counter "n/count".
  void updateTitle(long number);

  void viewDidLoad() override;

 private:
  explicit BHImagePageViewController(std::vector<BHImagePageAsset> assets);
  std::size_t pageCount() const override { return assets_.size(); }
  ui::ViewControllerPtr pageAt(long index) const override;
  long indexOfPage(const ui::ViewController& page) const override;
  void didTurnToPage(long index) override;

  std::vector<BHImagePageAsset> assets_;
  long currentIndex_ = 0;
};
