#pragma once
// The image downloader's cache: images in memory (least recently used first out, by cost in
// bytes, within a byte limit) and their downloaded bytes on disk, both keyed by URL. The shared
// cache empties its memory when memory runs short (the memory-warning notification).
// Thread-safe.
#include <algorithm>
#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/internal/disk_store.h"
#include "platform/net/internal/lru_memory.h"

namespace net {

// The box, in pixels, a picture is shown in: the decoder makes it no larger than it needs to
// be to cover it. A side of 0 asks for nothing on that side; 0 by 0 asks for the whole picture.
struct PixelBox {
  int width = 0, height = 0;
  bool whole() const { return width <= 0 && height <= 0; }
  // The box that covers both.
  PixelBox joined(PixelBox other) const {
    if (whole() || other.whole()) return {};
    return {std::max(width, other.width), std::max(height, other.height)};
  }
  bool operator==(const PixelBox&) const = default;
};

// What the downloader hands over for an address: the bytes as they came and what the
// installed decoder made of them (the UI's image). Without a decoder `image` holds `data`
// itself (a std::shared_ptr<const std::string>).
struct DownloadedImage {
  std::string url;
  std::shared_ptr<const std::string> data;
  std::any image;
  std::size_t cost = 0;  // memory cost in bytes: the decoded picture's (the decoder's figure) and the bytes kept
  PixelBox box;          // what it was decoded for
  bool complete = true;  // decoded as large as it ever is (its stored size, or the decoder's limit)
  // Whether it is decoded large enough for a box.
  bool covers(PixelBox shownIn) const {
    return complete || (!box.whole() && !shownIn.whole() && shownIn.width <= box.width && shownIn.height <= box.height);
  }
};
using ImagePtr = std::shared_ptr<const DownloadedImage>;

enum class ImageCacheType { None, Disk, Memory };

class ImageCache {
 public:
  static constexpr std::size_t kDefaultMaxMemoryCost = 32 * 1024 * 1024;

  // The shared cache, on disk under Library/Caches/net/images.
  static std::shared_ptr<ImageCache> shared();
  explicit ImageCache(std::string diskFolder);

  ImagePtr imageFromMemory(const std::string& url) const;
  // The bytes cached on disk for the address (a direct lookup, synchronous).
  std::optional<std::string> dataFromDisk(const std::string& url) const;
  bool diskImageExists(const std::string& url) const;
  // The file that holds (or would hold) the bytes of the address.
  std::string diskPath(const std::string& url) const;

  // Keeps the image in memory and, with `toDisk`, its bytes on disk.
  void storeImage(const ImagePtr& image, bool toDisk = true);
  void removeImage(const std::string& url, bool fromDisk = true);
  void clearMemory();
  void clearDisk();
  // Drops the files older than the age limit, then the oldest until the disk limit holds.
  void cleanDisk();

  std::uint64_t diskSize() const;
  std::size_t diskCount() const;
  std::size_t memoryCost() const;

  // 0: no limit. Defaults: 32 MiB in memory (decoded pictures and their bytes: about eight
  // screens of the phone's pixels), 7 days on disk, no disk size limit.
  void setMaxMemoryCost(std::size_t cost);
  void setMaxCacheAge(double seconds) { maxAge_ = seconds; }
  void setMaxDiskSize(std::uint64_t bytes) { maxDiskSize_ = bytes; }
  std::size_t maxMemoryCost() const { return maxMemoryCost_; }
  double maxCacheAge() const { return maxAge_; }
  std::uint64_t maxDiskSize() const { return maxDiskSize_; }

 private:
  void evictLocked();

  internal::DiskStore disk_;
  mutable std::mutex mutex_;
  mutable internal::LRUMemory<ImagePtr> memory_;
  std::size_t maxMemoryCost_ = kDefaultMaxMemoryCost;
  double maxAge_ = 7 * 24 * 3600;
  std::uint64_t maxDiskSize_ = 0;
};

}  // namespace net
