// A reply file of the app's URL cache, as a request reads it: the file's head line (its address,
// status, header fields, date) and body, then the cache headers that say whether it may be used
// (Cache-Control and Pragma, max-age, Expires and Date as HTTP dates, ETag and Last-Modified for
// revalidating) under the request's cache policy. A request the cache does not answer is given
// the server's answer (304 when it revalidates, else a new reply), as the transport gives it;
// a revalidated reply must read back from the file it is kept in again. The first byte picks
// the policy, the first line is the request's own Cache-Control (none when empty), the rest is
// the file.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/net/internal/disk_store.h"
#include "platform/net/internal/request_cache.h"
#include "platform/net/url_cache.h"

namespace fuzz_reply_cache {

constexpr const char* kAddress = "https://fuzz.kestrel.test/reply";
// The app's capacities.
constexpr std::size_t kMemoryBytes = 50 * 1024 * 1024;
constexpr std::uint64_t kDiskBytes = 200 * 1024 * 1024;
constexpr net::RequestCachePolicy kPolicies[] = {
    net::RequestCachePolicy::UseProtocolCachePolicy,      net::RequestCachePolicy::ReloadIgnoringLocalCacheData,
    net::RequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, net::RequestCachePolicy::ReturnCacheDataElseLoad,
    net::RequestCachePolicy::ReturnCacheDataDontLoad,     net::RequestCachePolicy::ReloadRevalidatingCacheData};

struct Delivered {
  net::Response head;
  std::string body;
  std::optional<base::Error> error;
};

}  // namespace fuzz_reply_cache

KESTREL_FUZZ_TARGET(reply_cache) {
  using namespace fuzz_reply_cache;
  const std::string folder = fuzz::environment() + "/reply-cache";
  fuzz::Input input(data, size);
  const net::RequestCachePolicy policy = kPolicies[input.choose(std::size(kPolicies))];
  const std::string control(input.until("\n"));
  auto cache = std::make_shared<net::URLCache>(kMemoryBytes, kDiskBytes, folder);
  cache->removeAllCachedResponses();
  net::URLCache::setShared(cache);
  net::internal::DiskStore disk(folder);
  disk.write(disk.pathFor(kAddress), std::string(input.rest()));

  net::Request request;
  request.url = kAddress;
  request.cachePolicy = policy;
  if (!control.empty()) request.headers.set("Cache-Control", control);
  auto delivered = std::make_shared<std::promise<Delivered>>();
  net::TransferHandlers handlers;
  handlers.complete = [delivered](const net::Response& head, std::string body, std::optional<base::Error> error) {
    delivered->set_value(Delivered{head, std::move(body), std::move(error)});
  };
  net::internal::CachePlan plan = net::internal::applyCachePolicy(request, handlers);
  if (plan.answered) {
    Delivered reply = delivered->get_future().get();
    fuzz::note("answered from the cache: " + std::to_string(reply.head.statusCode) + ", " +
               std::to_string(reply.body.size()) + " bytes");
    return 0;
  }
  if (plan.failure) {
    fuzz::note("refused: " + plan.failure->debugDescription());
    return 0;
  }
  const bool revalidates = request.headers.has("If-None-Match") || request.headers.has("If-Modified-Since");
  net::Response head;
  head.statusCode = revalidates ? 304 : 200;
  head.url = kAddress;
  const std::string fresh = revalidates ? "" : "a new reply";
  if (!revalidates) head.headers.set("Cache-Control", "max-age=60");
  if (handlers.response) handlers.response(head);
  if (handlers.data && !fresh.empty()) handlers.data(fresh);
  handlers.complete(head, fresh, std::nullopt);
  Delivered reply = delivered->get_future().get();
  fuzz::note(std::string(revalidates ? "revalidated: " : "loaded: ") + std::to_string(reply.head.statusCode));
  if (revalidates) {
    // The stored reply, kept again with a new date: the next launch reads it from its file.
    auto kept = net::URLCache(kMemoryBytes, kDiskBytes, folder).cachedResponse(kAddress);
    if (!kept || kept->response.statusCode != reply.head.statusCode || kept->data != reply.body) {
      std::fprintf(stderr, "a revalidated reply did not read back from its file\n");
      std::abort();
    }
  }
  return 0;
}
