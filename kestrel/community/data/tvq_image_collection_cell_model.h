#pragma once
// A tile of a user's image collection: a post with pictures, which names its first picture and
// its channel and works out the tile's size for a column width (the picture at its own
// proportions, 47 points under it for the channel button). Made by class name from the
// "collections_feed_list" reply.
#include <memory>
#include <string>

#include "kestrel/core/models/community_models.h"

class TVQImageCollectionCellModel : public TVQGameFeedItem {
  KESTREL_MODEL(TVQImageCollectionCellModel)
 public:
  // The room under the picture: 12 above the channel button, 20 of button, 15 below it.
  static constexpr double kBelowPicture = 47;

  // The post's first picture; null without one.
  std::shared_ptr<TVQGameImageItem> imageItem() const;
  std::string url() const;
  std::string channelTitle() const;
  std::string channelId() const;
  // The picture's size as the server gives it: width 1 and height 0 without a picture.
  double width() const;
  double height() const;

  // The tile's height for the column width, worked out on the first call and kept. A picture
  // whose width or height is missing or not above 0 is shown square.
  double cellHeightWithItemWidth(double itemWidth);
  double cellHeight() const { return cellHeight_; }
  double imageViewHeight() const { return imageViewHeight_; }

 private:
  double cellHeight_ = 0;
  double imageViewHeight_ = 0;
};

// Registers the tile model by its class name (once per process).
void registerImageCollectionModels();
