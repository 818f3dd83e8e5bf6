/*
 * Runs full-size photo-library requests and keeps each BHAsset in the manager's list until its
 * completion has run. The library may answer a request more than once; only the first answer that
 * is not degraded reaches the completion, and an error turns it into null.
 */
#include "kestrel/uikit/pictures/bh_image_manager.h"

#include <algorithm>

#include "platform/base/process_state.h"

media::ImageRequestID BHAsset::fetchImageWithPhasset(const media::AssetPtr& asset, Progress progress,
                                                     Completion completion) {
  // Options are rebuilt on each call, so nothing carries over from an earlier request on the same
  // BHAsset.
  requestOptions_ = media::ImageRequestOptions{};
  requestOptions_.resizeMode = media::ImageResizeMode::Fast;
  requestOptions_.deliveryMode = media::ImageDeliveryMode::FastFormat;
  requestOptions_.networkAccessAllowed = true;
  requestOptions_.synchronous = false;
  if (progress) requestOptions_.progressHandler = std::move(progress);
  // Shared with the result handler, so a second final answer is ignored.
  auto done = std::make_shared<bool>(false);
  return media::ImageManager::defaultManager()->requestImageForAsset(
      asset, media::kImageManagerMaximumSize, media::ImageContentMode::AspectFill, requestOptions_,
      [completion, done](ui::ImagePtr image, const media::ImageResultInfo& info) {
        if (info.degraded || *done) return;
        *done = true;
        if (completion) completion(info.error ? nullptr : image);
      });
}

namespace {
base::SingletonSlot<BHImageManager> gImageManager;
}

std::shared_ptr<BHImageManager> BHImageManager::shareImageManager() { return gImageManager.get(); }

media::ImageRequestID BHImageManager::fetchImageWithPhasset(const media::AssetPtr& asset, BHAsset::Progress progress,
                                                            BHAsset::Completion completion) {
  auto request = std::make_shared<BHAsset>();
  // The list holds the request strongly; the closure holds only weak references, so the two do not
  // keep each other alive.
  opeartionQueue_.push_back(request);
  std::weak_ptr<BHAsset> weak = request;
  std::weak_ptr<BHImageManager> manager = weak_from_this();
  return request->fetchImageWithPhasset(asset, std::move(progress), [manager, weak, completion](ui::ImagePtr image) {
    if (completion) completion(image);
    auto self = manager.lock();
    auto finished = weak.lock();
    // Removed only after the caller's completion has run, and only if the manager and the request
    // still exist.
    if (self && finished) std::erase(self->opeartionQueue_, finished);
  });
}
