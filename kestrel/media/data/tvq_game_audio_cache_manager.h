#pragma once
// The voice clips of posts and comments as downloaded, kept by their address in the object
// cache "AudioCache" (memory and disk, five days, 200 MiB on disk), and the one download of a
// clip: a plain GET whose reply counts only when it arrived whole. A clip cut off on the way
// is neither cached nor handed on. One instance for the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/store/object_cache.h"

class TVQGameAudioCacheManager {
 public:
  static constexpr const char* kCacheName = "AudioCache";
  static constexpr std::size_t kMemoryCostLimit = 500;
  static constexpr double kAgeLimit = 432000;  // five days
  static constexpr std::uint64_t kDiskByteLimit = 209715200;

  static std::shared_ptr<TVQGameAudioCacheManager> shareAudioCacheManager();

  // Made on first use with the limits above.
  std::shared_ptr<store::ObjectCache> audioCache();

  // Downloads a clip; the completion runs on the main queue with its bytes, or with the error
  // of a failed, refused or incomplete download (a body shorter than its declared length, or
  // a wave file shorter than its header says).
  using Completion = std::function<void(std::optional<std::string> bytes, std::optional<base::Error> error)>;
  static void downloadClip(const std::string& url, Completion completion);
  // Whether the bytes hold all of the clip they start: a wave file ("RIFF") as long as its
  // header declares; anything else is taken as it is.
  static bool isWholeClip(const std::string& bytes);

 private:
  std::shared_ptr<store::ObjectCache> cache_;
};
