#pragma once
// A user's image collection: the user's picture posts as a two-column waterfall of tiles, 20
// to a page. Each tile is the post's first picture with a small button under it naming the
// post's channel; a tap on the tile opens the post, one on the button the channel. The user's
// avatar and name sit on the navigation bar's left, the number of pictures on its right. The
// profile page opens it from its photo works. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/views/waterflow_layout.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQImageCollectionCellModel;

class TVQImageCollectionCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQImageCollectionCell";

  explicit TVQImageCollectionCell(const ui::Rect& frame = ui::Rect());

  const std::shared_ptr<TVQImageCollectionCellModel>& model() const { return model_; }
  void setModel(std::shared_ptr<TVQImageCollectionCellModel> model);
  std::optional<ui::IndexPath> indexPath;
  // Run with `indexPath` when the channel button is tapped.
  std::function<void(const ui::IndexPath&)> didClickChannelTitleButton;
  void didClickTagsButton();

  const std::shared_ptr<ui::ImageView>& imageView() const { return image_; }
  const std::shared_ptr<ui::Button>& tagsButton() const { return tags_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<TVQImageCollectionCellModel> model_;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Button> tags_;
};

class TVQImageCollectionController : public TVQBasePullDownRefreshCollectionViewController,
                                     public BWaterflowLayoutDelegate {
 public:
  static constexpr long kTilesPerPage = 20;
  static constexpr const char* kNoMoreMessage = "没有更多数据";

  // The profile page passes the user's uid, middle avatar, name and number of photo works.
  static std::shared_ptr<TVQImageCollectionController> imageCollectionControllerWithUid(const std::string& uid,
                                                                                        const std::string& imageURL,
                                                                                        const std::string& userName,
                                                                                        long long collectionsCount);
  explicit TVQImageCollectionController(std::shared_ptr<BWaterflowLayout> layout);

  std::string uid, imageUrlString, userName;
  long long collectionsCount = 0;
  const std::shared_ptr<BWaterflowLayout>& flowLayout() const { return flowLayout_; }
  const std::vector<std::shared_ptr<TVQImageCollectionCellModel>>& datas() const { return datas_; }
  // The bar's right label ("12P"): the count the profile passed, then the total of each first
  // page read (a work published or deleted anywhere reads the first page again).
  std::shared_ptr<ui::Label> countLabel() const { return count_; }

  void viewDidLoad() override;
  void loadDataSource() override;

  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(datas_.size()); }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

  double waterflowLayout(BWaterflowLayout& layout, long index, double itemWidth) override;
  std::optional<double> columnCountInWaterflowLayout(BWaterflowLayout&) override { return 2; }
  std::optional<double> columnMarginInWaterflowLayout(BWaterflowLayout&) override { return 8; }
  std::optional<double> rowMarginInWaterflowLayout(BWaterflowLayout&) override { return 10; }

 private:
  void setupNavBarButtonItem();
  void showCount();
  std::shared_ptr<BWaterflowLayout> flowLayout_;
  std::vector<std::shared_ptr<TVQImageCollectionCellModel>> datas_;
  std::shared_ptr<ui::Label> count_;
};
