#pragma once
// Full-size pictures of photo-library assets that may have to be downloaded from the cloud,
// with their progress: TVQAssetItem is one such request, TVQAssetImageManager the process's
// registry of them, through which a caller asks for an asset's picture, reads the mean
// progress of every registered request and cancels them. Blocks run on the main queue.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/error.h"
#include "platform/media/photos/image_manager.h"

class TVQAssetItem : public std::enable_shared_from_this<TVQAssetItem> {
 public:
  using ProgressBlock = std::function<void(double)>;
  using ResultBlock = std::function<void(ui::ImagePtr, std::optional<base::Error>, const media::ImageResultInfo&)>;

  // Progress 0, the default image manager, and the first request started at once.
  static std::shared_ptr<TVQAssetItem> initWithAsset(media::AssetPtr asset);
  ~TVQAssetItem();

  const media::AssetPtr& asset() const { return asset_; }
  media::ImageRequestID imageRequestID() const { return imageRequestID_; }
  double progress() const { return progress_; }
  const ui::ImagePtr& image() const { return image_; }
  ProgressBlock progressBlock;
  ResultBlock resultBlock;

  // Network allowed, current version, fast resizing, fast delivery, asynchronous; progress
  // reports with an error are dropped.
  const media::ImageRequestOptions& imageRequestOptions();
  // Requests the full picture; every answer reaches resultBlock.
  void requestAssetImage();
  // The same request with the asset and blocks taken as the item's own; only the final answer
  // (not a degraded or cancelled one) is reported.
  void requestImageWithPhasset(media::AssetPtr asset, ProgressBlock progress, ResultBlock result);
  void cancelRequest();

 private:
  explicit TVQAssetItem(media::AssetPtr asset);
  void request(bool finalOnly);

  media::AssetPtr asset_;
  std::shared_ptr<media::ImageManager> imageManager_;
  std::optional<media::ImageRequestOptions> options_;
  media::ImageRequestID imageRequestID_ = media::kInvalidImageRequestID;
  double progress_ = 0;
  ui::ImagePtr image_;
};

class TVQAssetImageManager {
 public:
  static std::shared_ptr<TVQAssetImageManager> shareAssetImageManager();

  // Asks the registered item of that asset (registering one first when there is none) for
  // its picture; its progress and result reach the caller's blocks unchanged.
  void requestImageWithAsset(const media::AssetPtr& asset, TVQAssetItem::ProgressBlock progress,
                             TVQAssetItem::ResultBlock result);
  bool containAsset(const media::AssetPtr& asset) const;
  void addAssetItem(std::shared_ptr<TVQAssetItem> item);
  // The picture of the first item with that request, or none.
  void requestImageWithRequestID(media::ImageRequestID requestID, const std::function<void(ui::ImagePtr)>& result) const;
  void cancelAsset(const media::AssetPtr& asset);
  void cancelAllRequest();
  void clearAllAssets();
  // The mean progress of the registered items, 0 without any.
  double totalProgress() const;
  const std::vector<std::shared_ptr<TVQAssetItem>>& assetItemArray() const { return items_; }

 private:
  std::vector<std::shared_ptr<TVQAssetItem>> items_;
};
