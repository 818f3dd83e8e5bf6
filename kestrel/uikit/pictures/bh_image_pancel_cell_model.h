#pragma once
// One picture picked from the photo library for the input panel's picture panel: the asset,
// and its picture loaded in two sizes with download progress (the photo may live in the
// cloud): mode 0 the panel cell's thumbnail, any other mode the upload size (within an
// 800 × 600 box, keeping the aspect ratio).
//
// A request's completion runs exactly once, on the main queue: after the picture, or after
// the first error (a failed download reports once, not again when the answer follows).
// Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/error.h"
#include "platform/media/photos/image_manager.h"
#include "platform/ui/image/image.h"

// The answer's information, with the size asked for.
struct BHImageRequestInfo : media::ImageResultInfo {
  double width = 0;
  double height = 0;
};

class BHImagePancelCellModel : public std::enable_shared_from_this<BHImagePancelCellModel> {
 public:
  // The cell's picture (79 × 105 points at the screen's scale) or the upload picture.
  static constexpr int kThumbnailMode = 0;
  static constexpr int kUploadMode = 1;

  // picture (none on an error), error, information (none when answered without a request).
  using Completion = std::function<void(ui::ImagePtr, std::optional<base::Error>, std::optional<BHImageRequestInfo>)>;
  using Progress = std::function<void(double)>;

  static std::shared_ptr<BHImagePancelCellModel> cellModelWithPhasset(media::AssetPtr asset);
  explicit BHImagePancelCellModel(media::AssetPtr asset) : asset_(std::move(asset)) {}

  const media::AssetPtr& asset() const { return asset_; }
  // The last picture a request delivered (upright), or one the panel gave (a camera photo).
  const ui::ImagePtr& image() const { return image_; }
  void setImage(ui::ImagePtr image) { image_ = std::move(image); }
  // The last download progress reported, 0 to 1.
  double progress() const { return progress_; }
  // Current version, fast resizing, high-quality delivery, network allowed, asynchronous.
  const media::ImageRequestOptions& requestOptions();

  // Mode 0 with a picture already held answers at once with it, without a request.
  void requetAssetImageSizeMode(int mode, Completion completion, Progress progress);
  // The pixel size asked for.
  static ui::Size targetImageSizeWithMode(int mode, const media::Asset& asset);

 private:
  media::AssetPtr asset_;
  ui::ImagePtr image_;
  double progress_ = 0;
  std::optional<media::ImageRequestOptions> requestOptions_;
};
