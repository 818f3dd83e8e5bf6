/*
 * Loads photo-library images for picked assets through the default image manager and keeps a list
 * of items, so callers can follow progress and results per asset. Each TVQAssetItem tracks one
 * current request: a newer request replaces its ID, and results of the older one are dropped. The
 * manager finds items by asset, registers one on its first request, and averages their progress.
 */
#include "kestrel/uikit/pictures/tvq_asset_image_manager.h"

#include <algorithm>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

std::shared_ptr<TVQAssetItem> TVQAssetItem::initWithAsset(media::AssetPtr asset) {
  // The item must be owned by a shared pointer before requesting, because the request's blocks
  // reach it through weak_from_this.
  auto item = std::shared_ptr<TVQAssetItem>(new TVQAssetItem(std::move(asset)));
  item->requestAssetImage();
  return item;
}

TVQAssetItem::TVQAssetItem(media::AssetPtr asset)
    : asset_(std::move(asset)), imageManager_(media::ImageManager::defaultManager()) {}

TVQAssetItem::~TVQAssetItem() = default;

const media::ImageRequestOptions& TVQAssetItem::imageRequestOptions() {
  if (!options_) {
    media::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = media::ImageResizeMode::Fast;
    options.deliveryMode = media::ImageDeliveryMode::FastFormat;
    options.synchronous = false;
    std::weak_ptr<TVQAssetItem> weak = weak_from_this();
    // Progress moves to the main loop; a report with an error changes nothing.
    options.progressHandler = [weak](double progress, const std::optional<base::Error>& error, bool&) {
      if (error) return;
      base::RunLoop::main().async([weak, progress] {
        auto self = weak.lock();
        if (!self) return;
        self->progress_ = progress;
        if (self->progressBlock) self->progressBlock(progress);
      });
    };
    options_ = options;
  }
  return *options_;
}

void TVQAssetItem::requestAssetImage() { request(false); }

void TVQAssetItem::requestImageWithPhasset(media::AssetPtr asset, ProgressBlock progress, ResultBlock result) {
  asset_ = std::move(asset);
  progressBlock = std::move(progress);
  resultBlock = std::move(result);
  request(true);
}

// With finalOnly false (requestAssetImage), every delivery passes, degraded ones included. With
// true, cancelled or degraded results are skipped. Errors always reach resultBlock with a null
// image.
void TVQAssetItem::request(bool finalOnly) {
  if (!asset_) return;
  std::weak_ptr<TVQAssetItem> weak = weak_from_this();
  imageRequestID_ = imageManager_->requestImageForAsset(
      asset_, media::kImageManagerMaximumSize, media::ImageContentMode::AspectFit, imageRequestOptions(),
      [weak, finalOnly](ui::ImagePtr image, const media::ImageResultInfo& info) {
        auto self = weak.lock();
        // A request replaced by a later one of the item reports nothing.
        if (!self || info.requestID != self->imageRequestID_) return;
        if (image) self->progress_ = 1;
        self->image_ = image;
        base::RunLoop::main().async([weak, image, info, finalOnly] {
          auto item = weak.lock();
          if (!item || !item->resultBlock) return;
          if (info.error) {
            item->resultBlock(nullptr, info.error, info);
            return;
          }
          if (finalOnly && (info.cancelled || info.degraded)) return;
          item->resultBlock(image, std::nullopt, info);
        });
      });
}

void TVQAssetItem::cancelRequest() {
  // Only a request that was started is cancelled; the stored ID is left as it was.
  if (imageRequestID_ != media::kInvalidImageRequestID) imageManager_->cancelImageRequest(imageRequestID_);
}

namespace {
base::SingletonSlot<TVQAssetImageManager> gAssetImageManager;
}

std::shared_ptr<TVQAssetImageManager> TVQAssetImageManager::shareAssetImageManager() { return gAssetImageManager.get(); }

void TVQAssetImageManager::requestImageWithAsset(const media::AssetPtr& asset, TVQAssetItem::ProgressBlock progress,
                                                 TVQAssetItem::ResultBlock result) {
  if (!asset) return;
  // A caller expects its blocks to hear the download: an asset not yet registered is
  // registered first.
  if (!containAsset(asset)) addAssetItem(TVQAssetItem::initWithAsset(asset));
  // Walks a copy, so items added or removed while the loop runs do not disturb it. Each matching
  // item gets the caller's blocks in place of any earlier ones and starts a new request.
  const auto items = items_;
  for (const auto& item : items) {
    if (item->asset() != asset) continue;
    // For a newly registered item, this supersedes the request initWithAsset started; the wrappers
    // make a null caller block a no-op.
    item->requestImageWithPhasset(
        asset,
        [progress](double value) {
          if (progress) progress(value);
        },
        [result](ui::ImagePtr image, std::optional<base::Error> error, const media::ImageResultInfo& info) {
          if (result) result(std::move(image), std::move(error), info);
        });
  }
}

bool TVQAssetImageManager::containAsset(const media::AssetPtr& asset) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->asset() == asset; });
}

void TVQAssetImageManager::addAssetItem(std::shared_ptr<TVQAssetItem> item) {
  if (item) items_.push_back(std::move(item));
}

void TVQAssetImageManager::requestImageWithRequestID(media::ImageRequestID requestID,
                                                     const std::function<void(ui::ImagePtr)>& result) const {
  if (!result) return;
  // The first item whose current request has this ID answers; with none, result gets null.
  for (const auto& item : items_)
    if (item->imageRequestID() == requestID) return result(item->image());
  result(nullptr);
}

void TVQAssetImageManager::cancelAsset(const media::AssetPtr& asset) {
  for (const auto& item : items_)
    if (item->asset() == asset) item->cancelRequest();
  // Cancels before removing, unlike clearAllAssets, which drops the items and leaves their
  // requests running.
  std::erase_if(items_, [&](const auto& item) { return item->asset() == asset; });
}

void TVQAssetImageManager::cancelAllRequest() {
  for (const auto& item : items_) item->cancelRequest();
  items_.clear();
}

void TVQAssetImageManager::clearAllAssets() { items_.clear(); }

double TVQAssetImageManager::totalProgress() const {
  // Mean of the items' progress, 0 when empty: items at 1 and 0.5 give 0.75.
  if (items_.empty()) return 0;
  double sum = 0;
  for (const auto& item : items_) sum += item->progress();
  return sum / static_cast<double>(items_.size());
}
