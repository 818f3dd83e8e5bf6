#include "platform/net/image_downloader.h"

#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/transport.h"
#include "platform/net/url.h"

namespace net {

namespace {
bool loadable(const std::string& url) {
  if (url.empty() || url == "<null>" || url == "(null)") return false;
  auto parsed = URL::parse(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}
}  // namespace

std::shared_ptr<ImageDownloader> ImageDownloader::shared() {
  static base::SingletonSlot<ImageDownloader> slot;
  return slot.get([] { return std::make_shared<ImageDownloader>(ImageCache::shared()); });
}

ImageDownloader::ImageDownloader(std::shared_ptr<ImageCache> cache)
    : cache_(std::move(cache)), queue_(base::Queue::serial("net.images")) {}

ImageDownloader::~ImageDownloader() {
  for (auto& [url, flight] : flights_) {
    if (flight.transfer) flight.transfer->cancel();
  }
}

ImagePtr ImageDownloader::decode(const ImageDecoder& decoder, const std::string& url, std::string bytes) {
  auto image = std::make_shared<DownloadedImage>();
  image->url = url;
  image->data = std::make_shared<const std::string>(std::move(bytes));
  if (decoder) {
    std::size_t cost = 0;
    if (!decoder(*image->data, image->image, cost)) return nullptr;
    image->cost = cost + image->data->size();  // the bytes are kept beside the picture
  } else {
    image->image = image->data;
    image->cost = image->data->size();
  }
  return image;
}

ImageDownloader::Token ImageDownloader::load(const std::string& url, Progress progress, Completion completion) {
  Token token = ++lastToken_;
  live_.insert(token);
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  auto completeLater = [&](ImagePtr image, std::optional<base::Error> error, ImageCacheType type) {
    base::RunLoop::main().async([weak, token, url, completion, image, error, type] {
      auto self = weak.lock();
      if (!self || !self->live_.erase(token)) return;
      if (completion) completion(image, error, type, url);
    });
  };
  if (!loadable(url)) {
    completeLater(nullptr, makeError(kErrorBadURL, url), ImageCacheType::None);
    return token;
  }
  if (auto image = cache_->imageFromMemory(url)) {
    completeLater(image, std::nullopt, ImageCacheType::Memory);
    return token;
  }
  auto [it, created] = flights_.try_emplace(url, Flight{0, {}, nullptr});
  it->second.waiters.push_back(Waiter{token, std::move(progress), std::move(completion)});
  if (created) {
    it->second.id = ++lastFlight_;
    startFlight(url, it->second.id);
  }
  return token;
}

// Work on the background queue never holds the downloader itself: it only reports back to
// the main queue, where the downloader may be gone.
void ImageDownloader::startFlight(const std::string& url, std::uint64_t id) {
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  queue_->async([weak, cache = cache_, decoder = decoder_, url, id] {
    ImagePtr image;
    if (auto bytes = cache->dataFromDisk(url)) {
      image = decode(decoder, url, std::move(*bytes));
      // Bytes that no longer decode are dropped and fetched again.
      if (!image) cache->removeImage(url, true);
    }
    base::RunLoop::main().async([weak, url, id, image] {
      auto self = weak.lock();
      if (!self) return;
      if (image) {
        self->finishFlight(url, id, image, std::nullopt, ImageCacheType::Disk);
      } else {
        self->download(url, id);
      }
    });
  });
}

void ImageDownloader::download(const std::string& url, std::uint64_t id) {
  auto it = flights_.find(url);
  if (it == flights_.end() || it->second.id != id) return;  // nobody waits any more
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  Request request;
  request.url = url;
  request.timeoutInterval = timeoutInterval_;
  request.headers.set("Accept", "image/*,*/*;q=0.8");
  TransferHandlers handlers;
  handlers.progress = [weak, url, id](const TransferProgress& progress) {
    base::RunLoop::main().async([weak, url, id, progress] {
      if (auto self = weak.lock()) self->progressFlight(url, id, progress.received, progress.receiveTotal);
    });
  };
  handlers.complete = [weak, url, id, queue = queue_, cache = cache_, decoder = decoder_](
                           const Response& response, std::string body, std::optional<base::Error> error) {
    if (!error && (response.statusCode < 200 || response.statusCode > 299)) {
      error = makeError(kErrorBadServerResponse, url, {{base::kErrorStatusCodeKey, std::to_string(response.statusCode)}});
    } else if (!error && body.empty()) {
      error = makeError(kErrorCannotParseResponse, url, {}, "下载的图片是空的。");
    }
    if (error) {
      base::RunLoop::main().async([weak, url, id, error] {
        if (auto self = weak.lock()) self->finishFlight(url, id, nullptr, error, ImageCacheType::None);
      });
      return;
    }
    queue->async([weak, cache, decoder, url, id, body = std::move(body)]() mutable {
      ImagePtr image = decode(decoder, url, std::move(body));
      std::optional<base::Error> failure;
      if (image) {
        cache->storeImage(image, true);
      } else {
        failure = makeError(kErrorCannotParseResponse, url, {}, "下载的数据不是图片。");
      }
      base::RunLoop::main().async([weak, url, id, image, failure] {
        if (auto self = weak.lock()) self->finishFlight(url, id, image, failure, ImageCacheType::None);
      });
    });
  };
  it->second.transfer = startTransfer(std::move(request), std::move(handlers));
}

void ImageDownloader::progressFlight(const std::string& url, std::uint64_t id, std::int64_t received,
                                     std::int64_t expected) {
  auto it = flights_.find(url);
  if (it == flights_.end() || it->second.id != id) return;
  auto waiters = it->second.waiters;
  for (const auto& waiter : waiters) {
    if (waiter.progress && live_.count(waiter.token)) waiter.progress(received, expected);
  }
}

void ImageDownloader::finishFlight(const std::string& url, std::uint64_t id, ImagePtr image,
                                   std::optional<base::Error> error, ImageCacheType type) {
  auto it = flights_.find(url);
  if (it == flights_.end() || it->second.id != id) return;
  auto waiters = std::move(it->second.waiters);
  flights_.erase(it);
  if (image && type == ImageCacheType::Disk) cache_->storeImage(image, false);
  for (const auto& waiter : waiters) {
    if (!live_.erase(waiter.token)) continue;
    if (waiter.completion) waiter.completion(image, error, type, url);
  }
}

void ImageDownloader::cancel(Token token) {
  if (!live_.erase(token)) return;
  for (auto it = flights_.begin(); it != flights_.end(); ++it) {
    auto& waiters = it->second.waiters;
    auto found = std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& w) { return w.token == token; });
    if (found == waiters.end()) continue;
    waiters.erase(found);
    if (waiters.empty()) {
      if (it->second.transfer) it->second.transfer->cancel();
      flights_.erase(it);
    }
    return;
  }
}

void ImageDownloader::load(Target target, const std::string& url, const std::any& placeholder, Setter setter,
                           Progress progress, Completion completion) {
  cancelLoad(target);
  if (auto image = loadable(url) ? cache_->imageFromMemory(url) : nullptr) {
    if (setter) setter(image->image);
  } else if (setter) {
    setter(placeholder);
  }
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  auto finished = [weak, target, setter, completion](const ImagePtr& image, const std::optional<base::Error>& error,
                                                     ImageCacheType type, const std::string& loaded) {
    auto self = weak.lock();
    if (self) self->targets_.erase(target);
    // A memory hit was shown already.
    if (image && type != ImageCacheType::Memory && setter) setter(image->image);
    if (completion) completion(image, error, type, loaded);
  };
  Token token = load(url, std::move(progress), std::move(finished));
  targets_[target] = TargetLoad{token, url};
}

void ImageDownloader::cancelLoad(Target target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  Token token = it->second.token;
  targets_.erase(it);
  cancel(token);
}

std::optional<std::string> ImageDownloader::loadingURL(Target target) const {
  auto it = targets_.find(target);
  if (it == targets_.end()) return std::nullopt;
  return it->second.url;
}

ImagePtr ImageDownloader::cachedImage(const std::string& url) {
  if (auto image = cache_->imageFromMemory(url)) return image;
  auto bytes = cache_->dataFromDisk(url);
  if (!bytes) return nullptr;
  auto image = decode(decoder_, url, std::move(*bytes));
  if (image) cache_->storeImage(image, false);
  return image;
}

}  // namespace net
