#pragma once
// Pictures of photo-library assets at a requested size.
//
// An asynchronous request decodes on the manager's queue and answers on the main queue:
// with the opportunistic delivery mode a small degraded picture comes first, then the final
// one. An asset kept in the cloud is downloaded only when network access is allowed; the
// download takes 0.1 s of the run loop's clock per quarter, reported to the progress
// handler (on the main thread). A cancelled request answers once more, with no picture and
// the cancelled flag, and then never again.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/base/error.h"
#include "platform/base/queue.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/image/image.h"

namespace media {

enum class ImageContentMode { AspectFit, AspectFill };
enum class ImageDeliveryMode { Opportunistic, HighQualityFormat, FastFormat };
enum class ImageResizeMode { None, Fast, Exact };

// Asks for the picture's own size.
inline constexpr ui::Size kImageManagerMaximumSize{-1, -1};

using ImageRequestID = int;
inline constexpr ImageRequestID kInvalidImageRequestID = 0;

struct ImageRequestOptions {
  ImageDeliveryMode deliveryMode = ImageDeliveryMode::Opportunistic;
  ImageResizeMode resizeMode = ImageResizeMode::Fast;
  bool networkAccessAllowed = false;
  bool synchronous = false;
  // Download progress from 0 to 1; set `stop` to give up. An error ends the download.
  std::function<void(double progress, const std::optional<base::Error>& error, bool& stop)> progressHandler;
};

struct ImageResultInfo {
  ImageRequestID requestID = kInvalidImageRequestID;
  bool degraded = false;
  bool cancelled = false;
  bool inCloud = false;  // the picture is in the cloud and network access was not allowed
  std::optional<base::Error> error;
};

class ImageManager : public std::enable_shared_from_this<ImageManager> {
 public:
  using ImageHandler = std::function<void(ui::ImagePtr image, const ImageResultInfo& info)>;
  using DataHandler = std::function<void(std::string data, const ImageResultInfo& info)>;

  static std::shared_ptr<ImageManager> defaultManager();
  ImageManager();
  virtual ~ImageManager();
  // Requests of every manager in the process not yet answered for the last time.
  static int requestsInFlight();

  // `targetSize` in pixels. A synchronous request answers (once, with the final picture)
  // before returning.
  ImageRequestID requestImageForAsset(const AssetPtr& asset, ui::Size targetSize, ImageContentMode contentMode,
                                      const ImageRequestOptions& options, ImageHandler handler);
  // The file's bytes (after a download when the asset is in the cloud).
  ImageRequestID requestImageDataForAsset(const AssetPtr& asset, const ImageRequestOptions& options, DataHandler handler);
  void cancelImageRequest(ImageRequestID requestID);

  // The size a picture of `pixels` is given for a target and mode (never larger than itself).
  static ui::Size resultSize(ui::Size pixels, ui::Size target, ImageContentMode mode, ImageResizeMode resize);

 protected:
  // The cached final picture for a request, if a caching manager holds one.
  virtual ui::ImagePtr cached(const AssetPtr&, ui::Size, ImageContentMode) { return nullptr; }
  static ui::ImagePtr render(const AssetPtr& asset, ui::Size size, std::optional<base::Error>& error);
  std::shared_ptr<base::Queue> queue_;

 private:
  struct Request;
  void start(const std::shared_ptr<Request>& request);
  void download(const std::shared_ptr<Request>& request, int step);
  void produce(const std::shared_ptr<Request>& request);
  void deliver(const std::shared_ptr<Request>& request, ui::ImagePtr image, ImageResultInfo info, bool last);

  std::mutex mutex_;
  int nextID_ = 1;
  std::map<ImageRequestID, std::shared_ptr<Request>> live_;
};

// Keeps final pictures of assets that are about to be shown, so that requests for them
// answer at once (still on the main queue, without a degraded picture first).
class CachingImageManager : public ImageManager {
 public:
  void startCachingImagesForAssets(const std::vector<AssetPtr>& assets, ui::Size targetSize,
                                   ImageContentMode contentMode, const ImageRequestOptions& options = {});
  void stopCachingImagesForAssets(const std::vector<AssetPtr>& assets, ui::Size targetSize, ImageContentMode contentMode);
  void stopCachingImagesForAllAssets();
  size_t cachedImageCount();

 protected:
  ui::ImagePtr cached(const AssetPtr& asset, ui::Size size, ImageContentMode mode) override;

 private:
  static std::string key(const AssetPtr& asset, ui::Size size, ImageContentMode mode);
  std::mutex cacheMutex_;
  std::map<std::string, ui::ImagePtr> cache_;
  std::set<std::string> wanted_;
};

}  // namespace media
