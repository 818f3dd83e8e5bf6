/*
 * Keeps decoded images in a mutex-guarded LRU memory limited by total cost, and their raw bytes in
 * a DiskStore folder, both keyed by URL. A disk file's name comes from the store's digest of the
 * URL plus a short extension taken from the URL path, so every disk lookup, existence check and
 * removal goes through diskPath. Memory changes and eviction happen under the lock, while disk
 * reads and writes run outside it. The shared instance drops only its memory level when a memory
 * warning arrives.
 */
#include "platform/net/image_cache.h"

#include <cctype>

#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/net/url.h"

namespace net {

namespace {
// The address's file extension (".png"), kept on the cache file when it looks like one.
std::string extensionOf(const std::string& url) {
  auto parsed = URL::parse(url);
  // No extension is kept for an unparseable URL, an empty extension, one over five characters, or
  // one with any character other than a letter or digit.
  if (!parsed) return {};
  std::string extension = base::files::extension(parsed->path);
  if (extension.empty() || extension.size() > 5) return {};
  for (char c : extension) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  }
  return "." + extension;
}
}  // namespace

std::shared_ptr<ImageCache> ImageCache::shared() {
  static base::SingletonSlot<ImageCache> slot;
  return slot.get([] {
    auto cache = std::make_shared<ImageCache>(base::files::join(base::Sandbox::caches(), "net/images"));
    // Memory short: the pictures go (they come back from disk or the network when shown).
    std::weak_ptr<ImageCache> weak = cache;
    base::NotificationCenter::defaultCenter().addObserver(base::kApplicationDidReceiveMemoryWarningNotification, nullptr,
                                                          [weak](const base::Notification&) {
                                                            if (auto shared = weak.lock()) shared->clearMemory();
                                                          });
    return cache;
  });
}

ImageCache::ImageCache(std::string diskFolder) : disk_(std::move(diskFolder)) {}

ImagePtr ImageCache::imageFromMemory(const std::string& url) const {
  std::lock_guard lock(mutex_);
  const ImagePtr* image = memory_.get(url);
  return image ? *image : nullptr;
}

std::string ImageCache::diskPath(const std::string& url) const { return disk_.pathFor(url, extensionOf(url)); }

std::optional<std::string> ImageCache::dataFromDisk(const std::string& url) const {
  std::string path = diskPath(url);
  auto data = disk_.read(path);
  // A successful read redates the file, so trim's oldest-first removal treats it as recently used.
  if (data) disk_.touch(path);
  return data;
}

bool ImageCache::diskImageExists(const std::string& url) const { return base::files::exists(diskPath(url)); }

void ImageCache::storeImage(const ImagePtr& image, bool toDisk) {
  if (!image) return;
  {
    std::lock_guard lock(mutex_);
    // The new entry is put first, so it counts toward the limit before eviction runs.
    memory_.put(image->url, image, image->cost);
    evictLocked();
  }
  // The disk write runs after the mutex is released, so memory lookups do not wait on file I/O; an
  // image without bytes stays in memory only.
  if (toDisk && image->data) disk_.write(diskPath(image->url), *image->data);
}

void ImageCache::removeImage(const std::string& url, bool fromDisk) {
  {
    std::lock_guard lock(mutex_);
    memory_.remove(url);
  }
  if (fromDisk) disk_.remove(diskPath(url));
}

void ImageCache::clearMemory() {
  std::lock_guard lock(mutex_);
  memory_.clear();
}

void ImageCache::clearDisk() { disk_.removeAll(); }

void ImageCache::cleanDisk() { disk_.trim(maxAge_, maxDiskSize_); }

std::uint64_t ImageCache::diskSize() const { return disk_.size(); }

std::size_t ImageCache::diskCount() const { return disk_.count(); }

std::size_t ImageCache::memoryCost() const {
  std::lock_guard lock(mutex_);
  return memory_.cost();
}

void ImageCache::setMaxMemoryCost(std::size_t cost) {
  std::lock_guard lock(mutex_);
  maxMemoryCost_ = cost;
  // Lowering the limit evicts at once rather than at the next store.
  evictLocked();
}

// The caller must hold mutex_. A limit of 0 turns eviction off.
void ImageCache::evictLocked() {
  // The newest image stays even when it alone is over the limit.
  if (maxMemoryCost_ > 0) memory_.trim(maxMemoryCost_, 1);
}

}  // namespace net
