#pragma once
// Loads pictures by URL through the image cache: memory first, then disk, then the network;
// one transfer per address however many callers wait for it. A "target" is whatever shows
// the picture (an image view, a button state), named by an opaque key: loading another URL
// for the same target cancels its previous load, so a reused cell never shows an older
// picture. Everything runs on the main thread; completions and setters run there too.
//
// The UI binds it by installing a decoder (bytes → its image type, off the main thread) and
// passing setters that put an image (or the placeholder) into the target:
//
//   downloader->load(view.get(), url, placeholder,
//                    [weak](const std::any& image) { if (auto v = weak.lock()) v->setImage(...); }, ...);
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/net/image_cache.h"

namespace base {
class Queue;
}

namespace net {

class Transfer;

// What a decoder makes of downloaded bytes: the image the UI shows, its memory cost, and whether
// it is as large as it ever gets (false when decoded smaller than stored for the box).
struct DecodedPicture {
  std::any image;
  std::size_t cost = 0;
  bool complete = true;
  std::string failure;  // why the bytes give no picture, when the decoder can tell
};
// Turns downloaded bytes into the image the UI shows, no larger than needed for the box it is
// shown in; false when the bytes are no picture (or one too large). Runs on a background queue.
using ImageDecoder = std::function<bool(const std::string& bytes, PixelBox shownIn, DecodedPicture& picture)>;

class ImageDownloader : public std::enable_shared_from_this<ImageDownloader> {
 public:
  using Target = const void*;
  using Token = std::uint64_t;
  using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
  // The image (null on failure), the error, where it came from, and the address asked for.
  using Completion = std::function<void(const ImagePtr&, const std::optional<base::Error>&, ImageCacheType,
                                        const std::string& url)>;
  // Puts a placeholder or a loaded image (the decoder's result) into a target.
  using Setter = std::function<void(const std::any& image)>;

  // The shared downloader over ImageCache::shared().
  static std::shared_ptr<ImageDownloader> shared();
  explicit ImageDownloader(std::shared_ptr<ImageCache> cache);
  ~ImageDownloader();

  const std::shared_ptr<ImageCache>& cache() const { return cache_; }
  void setDecoder(ImageDecoder decoder) { decoder_ = std::move(decoder); }
  // Seconds without progress before a download fails (15 by default).
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  // Loads an address for a picture shown in `shownIn` (the whole picture by default). The
  // completion runs once on the main queue unless the load is cancelled first. An empty address,
  // "<null>", "(null)" or one that is no http(s) address loads nothing and completes with
  // kErrorBadURL. The picture kept in memory serves every box it covers; a larger box has the
  // kept bytes decoded again, larger (and kept instead).
  Token load(const std::string& url, Progress progress, Completion completion, PixelBox shownIn = {});
  // Forgets a load: its completion will not run; the transfer stops when nobody else waits.
  void cancel(Token token);

  // Loads an address for a target: `setter` gets the cached image at once when memory has
  // it, else the placeholder at once and the image when it arrives (a failure leaves the
  // placeholder). A picture in memory decoded too small for the box is shown at once and then
  // again decoded larger. Any earlier load of the target is cancelled.
  void load(Target target, const std::string& url, const std::any& placeholder, Setter setter, Progress progress,
            Completion completion, PixelBox shownIn = {});
  void cancelLoad(Target target);
  // The address a target is loading, if any.
  std::optional<std::string> loadingURL(Target target) const;

  // The picture of an address from memory (whatever box it was decoded for) or disk (decoded
  // for the box, and then kept in memory), without any download; null when neither has it.
  ImagePtr cachedImage(const std::string& url, PixelBox shownIn = {});

  // Addresses being loaded now (read from disk, downloaded or decoded), for a caller that waits
  // until every picture asked for has arrived.
  size_t loadsInFlight() const { return flights_.size(); }
  // What the downloader keeps of downloaded bytes: the decoder's picture for the box (the bytes
  // themselves without a decoder) with its memory cost; null when the decoder refuses them (and
  // `failure`, when given, says why).
  static ImagePtr decode(const ImageDecoder& decoder, const std::string& url, std::shared_ptr<const std::string> bytes,
                         PixelBox shownIn = {}, std::string* failure = nullptr);

 private:
  struct Waiter {
    Token token;
    Progress progress;
    Completion completion;
    PixelBox shownIn;
  };
  struct Flight {
    std::uint64_t id;
    std::vector<Waiter> waiters;
    std::shared_ptr<Transfer> transfer;
    PixelBox shownIn;  // what it decodes for: its first waiter's box
  };

  // Reads the disk (or decodes `kept`, bytes in memory already), else downloads.
  void startFlight(const std::string& url, std::uint64_t id, PixelBox shownIn, ImagePtr kept = nullptr);
  void download(const std::string& url, std::uint64_t id);
  void finishFlight(const std::string& url, std::uint64_t id, ImagePtr image, std::optional<base::Error> error,
                    ImageCacheType type);
  void progressFlight(const std::string& url, std::uint64_t id, std::int64_t received, std::int64_t expected);

  std::shared_ptr<ImageCache> cache_;
  std::shared_ptr<base::Queue> queue_;  // disk reads, decoding, disk writes
  ImageDecoder decoder_;
  double timeoutInterval_ = 15;
  Token lastToken_ = 0;
  std::uint64_t lastFlight_ = 0;
  std::set<Token> live_;
  std::map<std::string, Flight> flights_;
  struct TargetLoad {
    Token token;
    std::string url;
  };
  std::map<Target, TargetLoad> targets_;
};

}  // namespace net
