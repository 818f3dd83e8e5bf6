/*
 * Reads the tile's first picture and its channel from the post's fields, turning missing values
 * into empty text or default sizes. It works out the tile's height once from the picture's
 * proportions and the column width, and keeps that height for every later call.
 */
#include "kestrel/community/data/tvq_image_collection_cell_model.h"

#include <cmath>

#include "platform/base/class_registry.h"

const ModelSchema& TVQImageCollectionCellModel::modelSchema() {
  static const ModelSchema schema =
      SchemaBuilder<TVQImageCollectionCellModel>("TVQImageCollectionCellModel", &TVQGameFeedItem::modelSchema()).build();
  return schema;
}

std::shared_ptr<TVQGameImageItem> TVQImageCollectionCellModel::imageItem() const {
  // Null when there is no attached resource, no picture list or an empty list; otherwise the first
  // picture in server order.
  if (!attachResourceItem || !attachResourceItem->imageItems || attachResourceItem->imageItems->empty()) return nullptr;
  return attachResourceItem->imageItems->front();
}

std::string TVQImageCollectionCellModel::url() const {
  auto image = imageItem();
  return image && !image->url.isNil() ? image->url.description() : std::string();
}

std::string TVQImageCollectionCellModel::channelTitle() const {
  return channelItem && !channelItem->title.isNil() ? channelItem->title.description() : std::string();
}

std::string TVQImageCollectionCellModel::channelId() const {
  return channelItem && !channelItem->channelID.isNil() ? channelItem->channelID.description() : std::string();
}

double TVQImageCollectionCellModel::width() const {
  auto image = imageItem();
  return image ? image->width.doubleValue() : 1;
}

double TVQImageCollectionCellModel::height() const {
  auto image = imageItem();
  return image ? image->height.doubleValue() : 0;
}

double TVQImageCollectionCellModel::cellHeightWithItemWidth(double itemWidth) {
  // A height is kept after the first call, and it is always at least 47, so a later call with
  // another column width still gets the first result.
  if (cellHeight_ > 0) return cellHeight_;
  double ratio = 0;  // no picture: only the channel button
  if (imageItem()) {
    const double proportion = height() / width();
    // Example: width 300, height 600, column 150 gives ratio 2, a picture 300 high and a tile of
    // 347. A width of 0 makes the proportion infinite or NaN, so the tile is shown square.
    ratio = width() > 0 && height() > 0 && std::isfinite(proportion) ? proportion : 1;
  }
  imageViewHeight_ = ratio * itemWidth;
  cellHeight_ = imageViewHeight_ + kBelowPicture;
  return cellHeight_;
}

void registerImageCollectionModels() {
  // The key makes the registration run only once per process, however often this is called.
  base::runRegistrationOnce("kestrel.community.image_collection", [] {
    base::ClassRegistry::add<JSONModel, TVQImageCollectionCellModel>("TVQImageCollectionCellModel");
  });
}
