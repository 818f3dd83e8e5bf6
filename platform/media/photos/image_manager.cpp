/*
 * Serves pictures and file bytes of assets. Each request is held as a Request shared by the main
 * run loop, the manager's serial queue and the download timer. Asynchronous requests enter live_
 * and the process-wide in-flight count. start picks a path for each request: a cache hit, an
 * optional degraded picture, a step-by-step cloud download, then produce. Every asynchronous
 * answer reaches the handler through deliver on the main run loop, which drops the request from
 * live_ on its last answer. Synchronous requests are answered inside start and never enter live_.
 * CachingImageManager renders ahead on the same queue and overrides cached, so that start can
 * answer from its pictures.
 */
#include "platform/media/photos/image_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/media/video/video_decoder.h"

namespace media {

struct ImageManager::Request {
  // Taken from nextID_ under mutex_. nextID_ starts at 1, so kInvalidImageRequestID (0) is never
  // handed out.
  ImageRequestID id = kInvalidImageRequestID;
  AssetPtr asset;
  ui::Size target;
  ImageContentMode mode = ImageContentMode::AspectFit;
  ImageRequestOptions options;
  ImageHandler imageHandler;
  DataHandler dataHandler;
  // produce fills this, and deliver moves it out to the data handler with the last answer.
  std::string data;  // the bytes of a data request, once read
  // Set by cancelImageRequest or by a progress handler's stop. Queue tasks skip their work once it
  // is set, and deliver turns any answer into the cancelled one.
  bool cancelled = false;
  // Once set, deliver ignores every later answer, which keeps "nothing after the last answer"
  // true.
  bool done = false;
  // The pending download step, if any, so that a cancel can invalidate it.
  std::shared_ptr<base::Timer> timer;
};

namespace {

// Requests of every manager not yet answered for the last time.
std::atomic<int>& imageRequestsInFlight() {
  // One count for all managers. Each manager adds its asynchronous requests and subtracts them as
  // they finish.
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

std::shared_ptr<ImageManager> ImageManager::defaultManager() {
  static base::SingletonSlot<ImageManager> slot;
  return slot.get();
}

ImageManager::ImageManager() : queue_(base::Queue::serial("media.images")) {}

// Requests that never got their last answer would otherwise stay counted after the manager is
// gone.
ImageManager::~ImageManager() { imageRequestsInFlight() -= static_cast<int>(live_.size()); }

int ImageManager::requestsInFlight() { return imageRequestsInFlight().load(); }

// Worked example: pixels 4000x3000 with target 200x200 give sx = 0.05 and sy = 0.0667. AspectFit
// takes 0.05 and gives 200x150; AspectFill takes 0.0667 and gives 267x200. The scale is capped at
// 1, and each side is at least 1 pixel.
ui::Size ImageManager::resultSize(ui::Size pixels, ui::Size target, ImageContentMode mode, ImageResizeMode resize) {
  // Unknown dimensions (zero) are passed through unchanged.
  if (pixels.width <= 0 || pixels.height <= 0) return pixels;
  // ImageResizeMode::None and kImageManagerMaximumSize (-1,-1) both take this branch and keep the
  // full pixel size; Fast and Exact are treated alike.
  if (resize == ImageResizeMode::None || target.width <= 0 || target.height <= 0) return pixels;
  double sx = target.width / pixels.width, sy = target.height / pixels.height;
  double s = std::min(1.0, mode == ImageContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy));
  return {std::max(1.0, std::round(pixels.width * s)), std::max(1.0, std::round(pixels.height * s))};
}

ui::ImagePtr ImageManager::render(const AssetPtr& asset, ui::Size size, std::optional<base::Error>& error) {
  ui::ImagePtr picture;
  if (asset->mediaType == AssetMediaType::Video) {
    // A video's picture is its first frame. A file that fails to open leaves `picture` null, which
    // is reported below.
    if (auto decoder = VideoDecoder::open(asset->path, nullptr)) {
      if (auto frame = (*decoder.value)->frameAt(0)) picture = ui::Image::withBitmap(std::move(frame.value->bitmap));
    }
  } else {
    picture = ui::Image::withContentsOfFile(asset->path);
  }
  if (!picture) {
    error = photosError(kPhotosErrorCannotDecode, "cannot read the picture of " + asset->localIdentifier);
    return nullptr;
  }
  picture = picture->upright();
  ui::Size pixels{picture->size().width * picture->scale(), picture->size().height * picture->scale()};
  // Pixels are size times scale. A decoded picture already at the requested size and scale 1 is
  // returned without scaling.
  if (size == pixels && picture->scale() == 1) return picture;
  return picture->scaledTo(size, 1);
}

ImageRequestID ImageManager::requestImageForAsset(const AssetPtr& asset, ui::Size targetSize,
                                                  ImageContentMode contentMode, const ImageRequestOptions& options,
                                                  ImageHandler handler) {
  auto request = std::make_shared<Request>();
  request->asset = asset;
  request->target = targetSize;
  request->mode = contentMode;
  request->options = options;
  request->imageHandler = std::move(handler);
  {
    std::lock_guard lock(mutex_);
    request->id = nextID_++;
    // Synchronous requests stay out of live_, so they cannot be cancelled and do not count as in
    // flight.
    if (!options.synchronous && live_.emplace(request->id, request).second) ++imageRequestsInFlight();
  }
  start(request);
  return request->id;
}

ImageRequestID ImageManager::requestImageDataForAsset(const AssetPtr& asset, const ImageRequestOptions& options,
                                                      DataHandler handler) {
  auto request = std::make_shared<Request>();
  request->asset = asset;
  request->options = options;
  // A data request has a single final answer, so there is no degraded stage for it.
  request->options.deliveryMode = ImageDeliveryMode::HighQualityFormat;
  request->dataHandler = std::move(handler);
  {
    std::lock_guard lock(mutex_);
    request->id = nextID_++;
    if (!options.synchronous && live_.emplace(request->id, request).second) ++imageRequestsInFlight();
  }
  start(request);
  return request->id;
}

// An unknown id, or a synchronous or finished request, returns at once. The flag and timer are
// changed inside performAndWait on the main run loop, the thread deliver runs on. The cancelled
// answer is posted afterwards, so the handler never runs inside this call.
void ImageManager::cancelImageRequest(ImageRequestID requestID) {
  std::shared_ptr<Request> request;
  {
    std::lock_guard lock(mutex_);
    auto it = live_.find(requestID);
    if (it == live_.end()) return;
    request = it->second;
  }
  auto self = shared_from_this();
  base::RunLoop::main().performAndWait([&] {
    // A second cancel, or a cancel after the last answer, does nothing.
    if (request->done || request->cancelled) return;
    request->cancelled = true;
    if (request->timer) request->timer->invalidate();
    base::RunLoop::main().async([self, request] { self->deliver(request, nullptr, {}, true); });
  });
}

// Runs on the main run loop. An image handler hears every answer, degraded ones included. A data
// handler hears only the last.
void ImageManager::deliver(const std::shared_ptr<Request>& request, ui::ImagePtr image, ImageResultInfo info, bool last) {
  if (request->done) return;
  info.requestID = request->id;
  // Whatever result arrives for a cancelled request is replaced by an empty answer marked
  // cancelled, and that answer is the last.
  if (request->cancelled) {
    image.reset();
    info = {};
    info.requestID = request->id;
    info.cancelled = true;
    last = true;
  }
  if (last) {
    request->done = true;
    std::lock_guard lock(mutex_);
    // Erasing succeeds only for requests in live_, so only those change the in-flight count.
    if (live_.erase(request->id)) --imageRequestsInFlight();
  }
  if (request->dataHandler) {
    // A cancelled data request gets empty bytes rather than anything read so far.
    if (last) request->dataHandler(info.cancelled ? std::string() : std::move(request->data), info);
  } else if (request->imageHandler) {
    request->imageHandler(std::move(image), info);
  }
}

void ImageManager::start(const std::shared_ptr<Request>& request) {
  auto self = shared_from_this();
  const auto& asset = request->asset;
  const auto& options = request->options;
  // A null asset is answered with a not-found error, in line for a synchronous request and on the
  // main run loop otherwise.
  if (!asset) {
    ImageResultInfo info;
    info.error = photosError(kPhotosErrorNotFound, "no asset");
    if (options.synchronous) {
      request->done = true;
      if (request->imageHandler) request->imageHandler(nullptr, info);
      if (request->dataHandler) request->dataHandler({}, info);
    } else {
      base::RunLoop::main().async([self, request, info] { self->deliver(request, nullptr, info, true); });
    }
    return;
  }

  if (options.synchronous) {
    request->done = true;
    ImageResultInfo info;
    info.requestID = request->id;
    if (asset->inCloud) {
      if (!options.networkAccessAllowed) {
        info.inCloud = true;
      } else {
        // The synchronous download runs its four quarters with no delay. With downloadFails, step
        // 3 reports 3*0.25 - 0.25 = 0.5 together with the error and ends the download.
        for (int step = 1; step <= 4; ++step) {
          bool stop = false;
          std::optional<base::Error> error;
          if (asset->downloadFails && step == 3) error = photosError(kPhotosErrorDownload, "the download failed");
          if (options.progressHandler) options.progressHandler(step * 0.25 - (error ? 0.25 : 0), error, stop);
          if (error) {
            info.error = error;
            break;
          }
          if (stop) {
            info.cancelled = true;
            break;
          }
        }
      }
    }
    // The file is read or rendered only when no cloud block, error or stop came before.
    bool available = !info.inCloud && !info.error && !info.cancelled;
    if (request->dataHandler) {
      std::string data;
      if (available) {
        auto bytes = base::files::read(asset->path);
        if (bytes) data = std::move(*bytes);
        else info.error = photosError(kPhotosErrorNotFound, "the file is gone");
      }
      request->dataHandler(std::move(data), info);
      return;
    }
    ui::ImagePtr image;
    if (available) {
      ui::Size pixels{static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight)};
      ui::Size size = resultSize(pixels, request->target, request->mode, options.resizeMode);
      // The cache is tried first; only the caching subclass ever returns a picture here.
      image = cached(asset, size, request->mode);
      if (!image) image = render(asset, size, info.error);
    }
    if (request->imageHandler) request->imageHandler(image, info);
    return;
  }

  ui::Size pixels{static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight)};
  ui::Size size = resultSize(pixels, request->target, request->mode, options.resizeMode);
  if (request->imageHandler) {
    // A cached picture is the single, final answer, still posted asynchronously to the main run
    // loop.
    if (auto hit = cached(asset, size, request->mode)) {
      base::RunLoop::main().async([self, request, hit] { self->deliver(request, hit, {}, true); });
      return;
    }
    if (options.deliveryMode == ImageDeliveryMode::Opportunistic) {
      // The degraded picture is a quarter of the final size on each side. For example, 200x150
      // gives 50x38, since 37.5 rounds up.
      ui::Size small{std::max(1.0, std::round(size.width / 4)), std::max(1.0, std::round(size.height / 4))};
      queue_->async([self, request, small] {
        if (request->cancelled) return;
        std::optional<base::Error> error;
        auto image = render(request->asset, small, error);
        // A failed degraded render is silent; the final answer carries the error.
        if (!image) return;
        base::RunLoop::main().async([self, request, image] {
          ImageResultInfo info;
          info.degraded = true;
          self->deliver(request, image, info, false);
        });
      });
    }
  }
  if (asset->inCloud) {
    if (!options.networkAccessAllowed) {
      // Posting through the serial queue places this last answer after any degraded picture queued
      // above. deliver would otherwise drop that degraded picture, because it would arrive after
      // the request was done.
      queue_->async([self, request] {
        base::RunLoop::main().async([self, request] {
          ImageResultInfo info;
          info.inCloud = true;
          self->deliver(request, nullptr, info, true);
        });
      });
      return;
    }
    // The final picture is rendered on the same queue after the degraded one, so it still
    // comes second.
    download(request, 1);
    return;
  }
  produce(request);
}

// Each step is a one-shot 0.1 s timer. Steps 1 to 4 report 0.25 to 1.0, and after step 4 produce
// renders or reads the file.
void ImageManager::download(const std::shared_ptr<Request>& request, int step) {
  if (request->done || request->cancelled) return;
  auto self = shared_from_this();
  request->timer = base::Timer::scheduled(0.1, false, [self, request, step](base::Timer&) {
    // The fired timer is released, so a later cancel does not invalidate a spent timer.
    request->timer.reset();
    if (request->done || request->cancelled) return;
    bool stop = false;
    std::optional<base::Error> error;
    if (request->asset->downloadFails && step == 3) error = photosError(kPhotosErrorDownload, "the download failed");
    // For a failure at step 3 this reports (3 - 1) * 0.25 = 0.5 with the error.
    if (request->options.progressHandler) request->options.progressHandler((step - (error ? 1 : 0)) * 0.25, error, stop);
    if (error) {
      ImageResultInfo info;
      info.error = error;
      self->deliver(request, nullptr, info, true);
    } else if (stop) {
      request->cancelled = true;
      // deliver sees the flag and turns this into the cancelled answer.
      self->deliver(request, nullptr, {}, true);
    } else if (step == 4) {
      self->produce(request);
    } else {
      self->download(request, step + 1);
    }
  });
}

// On the queue, reads the bytes for a data request or renders the picture for an image request,
// then hands the result to deliver on the main run loop. The cache is not consulted on this path.
void ImageManager::produce(const std::shared_ptr<Request>& request) {
  auto self = shared_from_this();
  queue_->async([self, request] {
    // A request cancelled before its turn posts nothing here, because cancelImageRequest already
    // posted the cancelled answer.
    if (request->cancelled) return;
    const auto& asset = request->asset;
    ui::Size pixels{static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight)};
    std::optional<base::Error> error;
    ui::ImagePtr image;
    // The bytes travel in a shared string so the main-loop task can move them into the request.
    auto bytes = std::make_shared<std::string>();
    if (request->dataHandler) {
      auto read = base::files::read(asset->path);
      if (read) *bytes = std::move(*read);
      else error = photosError(kPhotosErrorNotFound, "the file is gone");
    } else {
      image = render(asset, resultSize(pixels, request->target, request->mode, request->options.resizeMode), error);
    }
    base::RunLoop::main().async([self, request, image, error, bytes] {
      ImageResultInfo info;
      info.error = error;
      request->data = std::move(*bytes);
      self->deliver(request, image, info, true);
    });
  });
}

// ---- Caching -------------------------------------------------------------------------------------

std::string CachingImageManager::key(const AssetPtr& asset, ui::Size size, ImageContentMode mode) {
  // The stamp is part of the key, so a file changed since the last scan misses its old picture.
  // Sizes are cut to whole pixels.
  return asset->localIdentifier + "|" + asset->stamp + "|" + std::to_string(static_cast<int>(size.width)) + "x" +
         std::to_string(static_cast<int>(size.height)) + "|" + std::to_string(static_cast<int>(mode));
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<AssetPtr>& assets, ui::Size targetSize,
                                                      ImageContentMode contentMode, const ImageRequestOptions& options) {
  auto self = std::static_pointer_cast<CachingImageManager>(shared_from_this());
  for (const auto& asset : assets) {
    // Cloud assets are skipped; rendering them would need a download.
    if (!asset || asset->inCloud) continue;
    ui::Size pixels{static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight)};
    ui::Size size = resultSize(pixels, targetSize, contentMode, options.resizeMode);
    std::string k = key(asset, size, contentMode);
    {
      std::lock_guard lock(cacheMutex_);
      // A key already wanted is not queued a second time.
      if (!wanted_.insert(k).second) continue;
    }
    queue_->async([self, asset, size, k] {
      {
        std::lock_guard lock(self->cacheMutex_);
        // A stop that arrives before the render begins skips the work.
        if (!self->wanted_.count(k)) return;
      }
      std::optional<base::Error> error;
      auto image = render(asset, size, error);
      std::lock_guard lock(self->cacheMutex_);
      // wanted_ is checked again after rendering, so a stop during the render leaves nothing in
      // the cache.
      if (image && self->wanted_.count(k)) self->cache_[k] = image;
    });
  }
}

void CachingImageManager::stopCachingImagesForAssets(const std::vector<AssetPtr>& assets, ui::Size targetSize,
                                                     ImageContentMode contentMode) {
  std::lock_guard lock(cacheMutex_);
  for (const auto& asset : assets) {
    if (!asset) continue;
    ui::Size pixels{static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight)};
    // The key is rebuilt with Fast, and resultSize treats Fast and Exact alike, so this matches
    // entries started with either one.
    std::string k = key(asset, resultSize(pixels, targetSize, contentMode, ImageResizeMode::Fast), contentMode);
    wanted_.erase(k);
    cache_.erase(k);
  }
}

void CachingImageManager::stopCachingImagesForAllAssets() {
  std::lock_guard lock(cacheMutex_);
  wanted_.clear();
  cache_.clear();
}

size_t CachingImageManager::cachedImageCount() {
  // Waiting for the queue to go idle lets pre-renders still queued be counted.
  queue_->waitIdle();
  std::lock_guard lock(cacheMutex_);
  return cache_.size();
}

// Only an exact key matches: a picture cached at 200x150 does not serve a request at 100x75.
ui::ImagePtr CachingImageManager::cached(const AssetPtr& asset, ui::Size size, ImageContentMode mode) {
  std::lock_guard lock(cacheMutex_);
  auto it = cache_.find(key(asset, size, mode));
  return it == cache_.end() ? nullptr : it->second;
}

}  // namespace media
