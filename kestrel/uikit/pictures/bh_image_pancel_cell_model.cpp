/*
 * Implements the picture panel's per-picture model: a lazily built set of request options, the
 * pixel size asked for in each mode, and an asynchronous request to the shared image manager.
 * Every callback the caller passed runs on the main queue through onMain. The progress handler and
 * the result handler share one atomic flag, so whichever of a download error and the final answer
 * reaches the main queue first is the one that calls the completion. The model keeps itself alive
 * through the request by capturing shared_from_this.
 */
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"

#include <atomic>

#include "kestrel/core/additions/uiimage_additions.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window/screen.h"

namespace {

// Runs a block on the main queue: at once when already there, else queued.
void onMain(std::function<void()> block) {
  // On the main thread the block runs synchronously, so a cached-thumbnail completion fires before
  // requetAssetImageSizeMode returns.
  if (base::RunLoop::isMainThread()) {
    block();
  } else {
    base::RunLoop::main().async(std::move(block));
  }
}

}  // namespace

std::shared_ptr<BHImagePancelCellModel> BHImagePancelCellModel::cellModelWithPhasset(media::AssetPtr asset) {
  return std::make_shared<BHImagePancelCellModel>(std::move(asset));
}

const media::ImageRequestOptions& BHImagePancelCellModel::requestOptions() {
  if (!requestOptions_) {
    media::ImageRequestOptions options;
    options.resizeMode = media::ImageResizeMode::Fast;
    options.deliveryMode = media::ImageDeliveryMode::HighQualityFormat;
    options.networkAccessAllowed = true;
    options.synchronous = false;
    requestOptions_ = options;
  }
  return *requestOptions_;
}

ui::Size BHImagePancelCellModel::targetImageSizeWithMode(int mode, const media::Asset& asset) {
  if (mode == kThumbnailMode) {
    const double scale = ui::Screen::main().scale();
    // At scale 2 the thumbnail is 158 × 210 pixels.
    return ui::Size(79 * scale, 105 * scale);
  }
  const float w = static_cast<float>(asset.pixelWidth);
  const float h = static_cast<float>(asset.pixelHeight);
  // Pictures inside the box keep their own size, e.g. 640 × 480.
  if (h <= 600 && w <= 800) return ui::Size(w, h);
  const float ratio = w / h;
  constexpr float kBox = 800.0f / 600.0f;
  // Wider than 4:3: the height becomes 600, e.g. 4000 × 2000 (ratio 2) gives 1200 × 600; a taller
  // one gets width 800, e.g. 3000 × 4000 gives 800 × 1066.7; exactly 4:3, such as 4000 × 3000,
  // falls through to 800 × 600.
  if (ratio > kBox) return ui::Size(w * 600 / h, 600);
  if (ratio < kBox) return ui::Size(800, h * 800 / w);
  return ui::Size(800, 600);
}

void BHImagePancelCellModel::requetAssetImageSizeMode(int mode, Completion completion, Progress progress) {
  if (image_ && mode == kThumbnailMode) {
    if (completion) {
      auto image = image_;
      onMain([completion, image] { completion(image, std::nullopt, std::nullopt); });
    }
    return;
  }
  if (!asset_) {
    if (completion)
      onMain([completion] {
        completion(nullptr, base::Error(media::kPhotosErrorDomain, media::kPhotosErrorNotFound, "no asset"), std::nullopt);
      });
    return;
  }

  // Whichever comes first of a download error and the answer completes the request.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // shared_from_this needs the model owned by a shared_ptr, as cellModelWithPhasset makes it.
  auto self = shared_from_this();  // held by the request, as the model is by its blocks
  media::ImageRequestOptions options = requestOptions();
  options.progressHandler = [self, completion, progress, answered](double value, const std::optional<base::Error>& error,
                                                                   bool&) {
    if (error) {
      onMain([self, completion, answered, error] {
        // A download error reports whatever picture the model held, possibly null.
        if (answered->exchange(true)) return;
        if (completion) completion(self->image_, error, std::nullopt);
      });
      return;
    }
    onMain([self, progress, value] {
      // Progress is stored and passed on even after the request has been answered.
      self->progress_ = value;
      if (progress) progress(value);
    });
  };
  const ui::Size target = targetImageSizeWithMode(mode, *asset_);
  media::ImageManager::defaultManager()->requestImageForAsset(
      asset_, target, media::ImageContentMode::AspectFit, options,
      [self, completion, answered, target](ui::ImagePtr result, const media::ImageResultInfo& info) {
        if (info.degraded) return;  // the final answer follows
        onMain([self, completion, answered, target, result, info] {
          // The stored picture is updated and made upright even when an earlier error already
          // completed the request.
          self->image_ = result ? UIImageAdditions::fixOrientation(result) : nullptr;
          if (answered->exchange(true)) return;
          if (!completion) return;
          BHImageRequestInfo answer;
          // Copies the base information into the derived answer; width and height carry the target
          // size asked for, not the size of the delivered picture.
          static_cast<media::ImageResultInfo&>(answer) = info;
          if (info.error) {
            completion(nullptr, info.error, answer);
            return;
          }
          answer.width = target.width;
          answer.height = target.height;
          completion(result, std::nullopt, answer);
        });
      });
}
