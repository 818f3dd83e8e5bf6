/*
 * Keeps the process-wide voice clip manager: a cache built and limited on first use, and a
 * download routine that hands on a clip only when it arrived whole. downloadClip sends a raw
 * request, judges the reply's status, its Content-Length against the body, and, for wave data, the
 * size in the RIFF header through isWholeClip. It then posts either the bytes or an error to the
 * main run loop.
 */
#include "kestrel/media/data/tvq_game_audio_cache_manager.h"

#include <cstdint>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/transport.h"

std::shared_ptr<TVQGameAudioCacheManager> TVQGameAudioCacheManager::shareAudioCacheManager() {
  static base::SingletonSlot<TVQGameAudioCacheManager> slot;
  return slot.get([] { return std::make_shared<TVQGameAudioCacheManager>(); });
}

std::shared_ptr<store::ObjectCache> TVQGameAudioCacheManager::audioCache() {
  // The limits are set only when the cache is first made; later calls return that same cache.
  if (!cache_) {
    cache_ = store::ObjectCache::named(kCacheName);
    cache_->memoryCache().setCostLimit(kMemoryCostLimit);
    cache_->memoryCache().setAgeLimit(kAgeLimit);
    cache_->diskCache().setCostLimit(kDiskByteLimit);
    cache_->diskCache().setAgeLimit(kAgeLimit);
  }
  return cache_;
}

bool TVQGameAudioCacheManager::isWholeClip(const std::string& bytes) {
  // Data that does not start with "RIFF" counts as whole when it is not empty, so an empty body is
  // always incomplete.
  if (bytes.size() < 4 || bytes.compare(0, 4, "RIFF") != 0) return !bytes.empty();
  if (bytes.size() < 8) return false;
  std::uint64_t declared = 0;
  // Reads the little-endian 32-bit RIFF size from bytes 4 to 7; it leaves out the 8-byte header.
  // For example, a declared 36 needs at least 44 bytes.
  for (int i = 0; i < 4; ++i) declared |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
  return bytes.size() >= declared + 8;
}

void TVQGameAudioCacheManager::downloadClip(const std::string& url, Completion completion) {
  net::Request request;
  request.url = url;
  net::sendRawRequest(std::move(request), [completion = std::move(completion)](const net::RawReply& reply) {
    std::optional<base::Error> error = reply.error;
    if (!error) {
      const int status = reply.response.statusCode;
      // The header is compared as text with the body size: a header of "1024" with 1000 bytes
      // received marks the body as short.
      auto length = reply.response.headers.get("Content-Length");
      // A declared length counts for the bytes as sent, that is without a content coding.
      bool shortBody = length && !reply.response.headers.get("Content-Encoding") &&
                       std::to_string(reply.body.size()) != *length;
      // The status is judged first, so a refused reply reports a bad server response even when its
      // body was also cut.
      if (status < 200 || status >= 300) {
        error = base::Error(net::kErrorDomain, net::kErrorBadServerResponse, "the clip was not served");
      } else if (shortBody || !isWholeClip(reply.body)) {
        error = base::Error(net::kErrorDomain, net::kErrorNetworkConnectionLost, "the clip arrived cut off");
      }
    }
    // Bytes are set only when there is no error, so the completion gets exactly one of the two.
    std::optional<std::string> bytes;
    if (!error) bytes = reply.body;
    base::RunLoop::main().async([completion, bytes = std::move(bytes), error = std::move(error)] {
      if (completion) completion(bytes, error);
    });
  });
}
