/*
 * Coalesces picture loads so that each URL has at most one Flight in flights_, which gathers the
 * Waiters of every load asking for it. A flight first runs startFlight on the serial background
 * queue, re-decoding bytes already in memory or reading the disk. When that yields nothing it
 * falls back to download, and it ends in finishFlight on the main run loop, which hands the result
 * to the waiters still in live_. Every callback carries its flight id and checks it against
 * flights_, so a result from a cancelled or replaced flight is dropped. Target loads are a layer
 * over tokens, tracked in targets_.
 */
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
  // These literal strings are refused along with the empty one; otherwise only http or https with
  // a non-empty host passes.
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
  // Transfers still running are stopped; background work holds only weak pointers, so its later
  // reports find no downloader.
  for (auto& [url, flight] : flights_) {
    if (flight.transfer) flight.transfer->cancel();
  }
}

ImagePtr ImageDownloader::decode(const ImageDecoder& decoder, const std::string& url,
                                 std::shared_ptr<const std::string> bytes, PixelBox shownIn, std::string* failure) {
  auto image = std::make_shared<DownloadedImage>();
  image->url = url;
  image->data = std::move(bytes);
  image->box = shownIn;
  if (decoder) {
    DecodedPicture picture;
    if (!decoder(*image->data, shownIn, picture)) {
      if (failure) *failure = std::move(picture.failure);
      return nullptr;
    }
    image->image = std::move(picture.image);
    image->cost = picture.cost + image->data->size();  // the bytes are kept beside the picture
    // A whole-picture request counts as complete even when the decoder says otherwise, so it
    // covers every box.
    image->complete = picture.complete || shownIn.whole();
  } else {
    // Without a decoder the std::any holds the bytes pointer, the cost is just the byte count, and
    // complete stays true.
    image->image = image->data;
    image->cost = image->data->size();
  }
  return image;
}

ImageDownloader::Token ImageDownloader::load(const std::string& url, Progress progress, Completion completion,
                                             PixelBox shownIn) {
  // Tokens start at 1 and each load gets a new one; a token stays live until its completion runs
  // or it is cancelled.
  Token token = ++lastToken_;
  live_.insert(token);
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  // Even early results go through the main run loop, so the completion never runs inside load, and
  // a cancel right after load still suppresses it because the erase then fails.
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
  auto kept = cache_->imageFromMemory(url);
  // A memory hit that covers the box completes without a flight; an incomplete image kept for
  // 100x100 serves 80x60 but not 200x100.
  if (kept && kept->covers(shownIn)) {
    completeLater(kept, std::nullopt, ImageCacheType::Memory);
    return token;
  }
  // A kept picture too small is decoded again for both boxes, so that it still serves its own.
  const PixelBox decodeFor = kept ? shownIn.joined(kept->box) : shownIn;
  // Only a newly created flight gets an id and starts; an existing flight just gains a waiter and
  // keeps its first box, and finishFlight checks each waiter against the result.
  auto [it, created] = flights_.try_emplace(url, Flight{0, {}, nullptr, decodeFor});
  it->second.waiters.push_back(Waiter{token, std::move(progress), std::move(completion), shownIn});
  if (created) {
    it->second.id = ++lastFlight_;
    startFlight(url, it->second.id, decodeFor, kept);
  }
  return token;
}

// Work on the background queue never holds the downloader itself: it only reports back to
// the main queue, where the downloader may be gone.
void ImageDownloader::startFlight(const std::string& url, std::uint64_t id, PixelBox shownIn, ImagePtr kept) {
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  queue_->async([weak, cache = cache_, decoder = decoder_, url, id, shownIn, kept] {
    ImagePtr image;
    // The type reports where the bytes came from: re-decoded memory bytes count as Memory and disk
    // bytes as Disk.
    const ImageCacheType type = kept ? ImageCacheType::Memory : ImageCacheType::Disk;
    if (kept) {
      image = decode(decoder, url, kept->data, shownIn);
    } else if (auto bytes = cache->dataFromDisk(url)) {
      image = decode(decoder, url, std::make_shared<const std::string>(std::move(*bytes)), shownIn);
      // Bytes that no longer decode are dropped and fetched again.
      if (!image) cache->removeImage(url, true);
    }
    base::RunLoop::main().async([weak, url, id, image, type] {
      auto self = weak.lock();
      if (!self) return;
      if (image) {
        self->finishFlight(url, id, image, std::nullopt, type);
      } else {
        // With no image (no disk bytes, or bytes that failed to decode), the work falls through to
        // the network on the main loop, where download checks that the flight is still current.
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
  // The box is copied from the flight now, since the flight may be erased before the response
  // arrives.
  handlers.complete = [weak, url, id, queue = queue_, cache = cache_, decoder = decoder_, shownIn = it->second.shownIn](
                           const Response& response, std::string body, std::optional<base::Error> error) {
    // A transport error wins; otherwise a status outside 200–299 becomes an error recording the
    // code, and an empty body becomes a parse error.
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
    // Decoding and the disk write run on the serial queue, off the main thread; network images are
    // stored in memory and on disk here, so finishFlight gets type None and does not store them
    // again.
    queue->async([weak, cache, decoder, url, id, shownIn, body = std::move(body)]() mutable {
      std::string refused;
      ImagePtr image = decode(decoder, url, std::make_shared<const std::string>(std::move(body)), shownIn, &refused);
      std::optional<base::Error> failure;
      if (image) {
        cache->storeImage(image, true);
      } else {
        // The decoder's own failure text is used when it gave one.
        failure = makeError(kErrorCannotParseResponse, url, {}, refused.empty() ? "下载的数据不是图片。" : refused);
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
  // The waiters are copied so that a progress callback which cancels a load cannot change the
  // vector being looped over.
  auto waiters = it->second.waiters;
  for (const auto& waiter : waiters) {
    if (waiter.progress && live_.count(waiter.token)) waiter.progress(received, expected);
  }
}

void ImageDownloader::finishFlight(const std::string& url, std::uint64_t id, ImagePtr image,
                                   std::optional<base::Error> error, ImageCacheType type) {
  auto it = flights_.find(url);
  if (it == flights_.end() || it->second.id != id) return;
  // The flight is moved out and erased before any completion runs, so a completion that loads the
  // same URL starts a fresh flight rather than joining this one.
  auto waiters = std::move(it->second.waiters);
  flights_.erase(it);
  // Images from a memory re-decode or a disk read are put back in memory only; network results
  // were already stored by download.
  if (image && type != ImageCacheType::None) cache_->storeImage(image, false);
  // Those who joined for a larger box have the bytes decoded again for the first of them.
  std::vector<Waiter> larger;
  for (auto& waiter : waiters) {
    // A waiter cancelled meanwhile is skipped because its token is already gone from live_.
    if (!live_.count(waiter.token)) continue;
    // A waiter whose box the new image still does not cover is held back instead of completed; on
    // failure (a null image) every live waiter completes with the error.
    if (image && !image->covers(waiter.shownIn)) {
      larger.push_back(std::move(waiter));
      continue;
    }
    live_.erase(waiter.token);
    if (waiter.completion) waiter.completion(image, error, type, url);
  }
  if (!larger.empty()) {
    // The retry decodes for the first held-back waiter's box and passes this image as kept, so its
    // bytes are re-decoded instead of fetched; if a completion already started a flight for the
    // URL, the held-back waiters join that one instead.
    const PixelBox shownIn = larger.front().shownIn;
    auto [again, created] = flights_.try_emplace(url, Flight{0, {}, nullptr, shownIn});
    for (auto& waiter : larger) again->second.waiters.push_back(std::move(waiter));
    if (created) {
      again->second.id = ++lastFlight_;
      startFlight(url, again->second.id, shownIn, image);
    }
  }
}

void ImageDownloader::cancel(Token token) {
  // An unknown or finished token returns early; a token sits in at most one flight, so the search
  // stops at the first match.
  if (!live_.erase(token)) return;
  for (auto it = flights_.begin(); it != flights_.end(); ++it) {
    auto& waiters = it->second.waiters;
    auto found = std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& w) { return w.token == token; });
    if (found == waiters.end()) continue;
    waiters.erase(found);
    if (waiters.empty()) {
      // When the last waiter leaves, the transfer is cancelled and the flight erased, so a
      // background result arriving later finds no flight with its id and is dropped.
      if (it->second.transfer) it->second.transfer->cancel();
      flights_.erase(it);
    }
    return;
  }
}

void ImageDownloader::load(Target target, const std::string& url, const std::any& placeholder, Setter setter,
                           Progress progress, Completion completion, PixelBox shownIn) {
  // The earlier load is cancelled first, so it can never call its setter after this one does.
  cancelLoad(target);
  // What memory has is shown at once, even when it is to come again larger.
  ImagePtr shown = loadable(url) ? cache_->imageFromMemory(url) : nullptr;
  // The setter runs synchronously here with the memory image or the placeholder.
  if (setter) setter(shown ? shown->image : placeholder);
  std::weak_ptr<ImageDownloader> weak = weak_from_this();
  auto finished = [weak, target, setter, completion, shown](const ImagePtr& image, const std::optional<base::Error>& error,
                                                            ImageCacheType type, const std::string& loaded) {
    auto self = weak.lock();
    // Erasing by target alone works because a new load for the target cancels this one first, so
    // this completion only runs for the target's current load.
    if (self) self->targets_.erase(target);
    // Comparing with shown avoids setting the same image twice; a failure leaves the placeholder
    // or the earlier memory image in place.
    if (image && image != shown && setter) setter(image->image);
    if (completion) completion(image, error, type, loaded);
  };
  Token token = load(url, std::move(progress), std::move(finished), shownIn);
  // The entry is registered after load returns; the completion always runs later through the main
  // loop, so the entry exists by the time finished erases it.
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

ImagePtr ImageDownloader::cachedImage(const std::string& url, PixelBox shownIn) {
  // A memory image is returned whatever box it was decoded for; only a disk hit decodes,
  // synchronously on the calling thread, and the result is kept in memory only.
  if (auto image = cache_->imageFromMemory(url)) return image;
  auto bytes = cache_->dataFromDisk(url);
  if (!bytes) return nullptr;
  auto image = decode(decoder_, url, std::make_shared<const std::string>(std::move(*bytes)), shownIn);
  if (image) cache_->storeImage(image, false);
  return image;
}

}  // namespace net
