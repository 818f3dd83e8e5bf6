#pragma once
// The picture panel's strip: the picked pictures as 79 × 105 cards with a delete button each,
// then the add card; an empty strip shows one large add button instead. Deleting a card
// slides the ones after it into place without rebuilding the strip.
#include <memory>
#include <optional>
#include <string>

#include "platform/media/photos/assets_library.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/scroll/index_path.h"
#include "platform/ui/views/view.h"

namespace ui {
class Button;
class ImageView;
class RingView;
class ScrollView;
class GestureRecognizer;
}  // namespace ui

class BHImagePanelCell;
class BHImagePancelCellModel;

class BHImagePanelCellDelegate {
 public:
  virtual ~BHImagePanelCellDelegate() = default;
  virtual void deleteCellClicked(BHImagePanelCell& cell) = 0;
};

// One card of the strip: a picture with its delete button and download pie, or the add card.
class BHImagePanelCell : public ui::CollectionViewCell {
 public:
  static constexpr double kWidth = 79;
  static constexpr double kHeight = 105;
  static constexpr double kPitch = 104;  // x of card i is i × 104
  static constexpr double kTop = 45;

  explicit BHImagePanelCell(const ui::Rect& frame);

  std::shared_ptr<BHImagePanelCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHImagePanelCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // The configuring calls below keep the index path they are given (the panel gives none).
  // The add card (true) or a picture card (false); the picture is cleared.
  void setLastCell(bool lastCell, std::optional<ui::IndexPath> indexPath = std::nullopt);
  // A picture card loading the model's thumbnail with its progress.
  void bindPhasset(const std::shared_ptr<BHImagePancelCellModel>& model, bool lastCell,
                   std::optional<ui::IndexPath> indexPath = std::nullopt);
  // A picture card (dimmed, with the download pie on systems that have it) for a plain picture,
  // for an asset-library picture decoded off the main thread, or for the asset-library
  // picture at an address, looked up in defaultAssetsLibrary() (one that finds nothing shows
  // nothing).
  void setCellWithImage(const ui::ImagePtr& image, bool lastCell, std::optional<ui::IndexPath> indexPath = std::nullopt);
  void setCellWithImage(const media::ALAssetPtr& asset, bool lastCell,
                        std::optional<ui::IndexPath> indexPath = std::nullopt);
  void setCellWithImage(const std::string& assetURL, bool lastCell,
                        std::optional<ui::IndexPath> indexPath = std::nullopt);
  const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }
  // The cards' own asset library, one for the process.
  static const media::ALAssetsLibrary& defaultAssetsLibrary();
  // An asset-library picture at full size, upright: the stored pixels turned by the asset's
  // orientation when the file is under 2 MiB, else the already upright full-screen picture.
  // Null when the asset holds no picture.
  static ui::ImagePtr fullResolutionImageFromALAsset(const media::ALAsset& asset);

  bool isLastCell() const { return lastCell_; }
  const std::shared_ptr<ui::ImageView>& placeHolderImageView() const { return placeHolderImageView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<ui::RingView>& progressView() const { return progressView_; }

  // Inside: the card, or the delete button overhanging its top right corner while shown.
  bool pointInside(const ui::Point& point, const ui::Event* event) const override;
  ui::ViewPtr hitTest(const ui::Point& point, const ui::Event* event) override;

 private:
  void applyProgress(double progress);
  // The picture card's look of setCellWithImage; false for the add card.
  bool showPictureCard(bool lastCell, std::optional<ui::IndexPath> indexPath);
  void decodeAsset(const media::ALAssetPtr& asset);
  bool lastCell_ = false;
  // Counts the configurations, so that a late answer for an earlier one is dropped.
  unsigned long configuration_ = 0;
  std::optional<ui::IndexPath> indexPath_;
  std::weak_ptr<BHImagePanelCellDelegate> delegate_;
  std::shared_ptr<BHImagePancelCellModel> model_;
  media::ALAssetPtr alAsset_;
  std::shared_ptr<ui::ImageView> placeHolderImageView_, imageView_, closeBtn_;
  std::shared_ptr<ui::RingView> progressView_;
};

class BHAssetScrollViewDelegate {
 public:
  virtual ~BHAssetScrollViewDelegate() = default;
  virtual void deleteCellAtIndex(long index) = 0;
  virtual void addImageClicked() = 0;
  virtual void assetItemClickedAtindex(long index) = 0;
};

class BHAssetScrollViewDataSource {
 public:
  virtual ~BHAssetScrollViewDataSource() = default;
  virtual long numberOfAssetScrollViewItem() = 0;
  // index == number of pictures asks for the add card.
  virtual std::shared_ptr<BHImagePanelCell> cellForAssetItemAtIndex(long index) = 0;
};

class BHAssetScrollView : public ui::View, public BHImagePanelCellDelegate {
 public:
  static std::shared_ptr<BHAssetScrollView> make(const ui::Rect& frame);

  std::shared_ptr<BHAssetScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHAssetScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<BHAssetScrollViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<BHAssetScrollViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }

  // Rebuilds the cards from the data source.
  void reloadData();
  bool isEmpty() const { return isEmpty_; }
  void setIsEmpty(bool empty);
  void setCanAddItem(bool canAdd);

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const ui::ViewPtr& emptyView() const { return emptyView_; }
  const std::shared_ptr<ui::Button>& emptyAddButton() const { return addButton_; }
  // The cards in order (the add card last).
  std::vector<std::shared_ptr<BHImagePanelCell>> cells() const;

  void deleteCellClicked(BHImagePanelCell& cell) override;
  void ImageCellTap(ui::GestureRecognizer& recognizer);
  void addImageButtonClicked();

 private:
  explicit BHAssetScrollView(const ui::Rect& frame) : ui::View(frame) {}
  void build();
  long indexOfCell(const ui::View* cell) const;

  std::weak_ptr<BHAssetScrollViewDelegate> delegate_;
  std::weak_ptr<BHAssetScrollViewDataSource> dataSource_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  ui::ViewPtr emptyView_;
  std::shared_ptr<ui::Button> addButton_;
  bool isEmpty_ = true;
};
