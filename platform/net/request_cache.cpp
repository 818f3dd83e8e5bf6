/*
 * Decides before a request goes out whether the shared URLCache answers it. applyCachePolicy looks
 * up a stored reply for a plain GET according to the request's cache policy. It then either
 * replays that reply through a CachedTransfer or adds the stored validators as conditional
 * headers. wrap then rewraps the handlers so that a 304 becomes the stored reply and a new 200
 * reply is stored.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/queue.h"
#include "platform/base/text.h"
#include "platform/net/errors.h"
#include "platform/net/internal/request_cache.h"
#include "platform/net/url_cache.h"

namespace net::internal {

namespace {

struct CacheControl {
  bool noStore = false, noCache = false;
  std::optional<double> maxAge;
};

CacheControl cacheControl(const HeaderFields& headers) {
  CacheControl out;
  for (const auto& [name, value] : headers.entries()) {
    std::string n = base::text::asciiLower(name);
    if (n == "pragma" && base::text::asciiLower(value).find("no-cache") != std::string::npos) out.noCache = true;
    if (n != "cache-control") continue;
    size_t start = 0;
    std::string v = base::text::asciiLower(value);
    // For "no-store, max-age=60" the pieces are "no-store" and " max-age=60", each trimmed, and
    // the second is read as 60; the `<=` lets the last piece run to the end of the value.
    while (start <= v.size()) {
      size_t end = v.find(',', start);
      if (end == std::string::npos) end = v.size();
      std::string directive = v.substr(start, end - start);
      directive.erase(0, directive.find_first_not_of(" \t"));
      directive.erase(directive.find_last_not_of(" \t") + 1);
      if (directive == "no-store") out.noStore = true;
      if (directive == "no-cache") out.noCache = true;
      if (directive.rfind("max-age=", 0) == 0) {
        try {
          // std::stod reads only a leading number, so max-age=60s still gives 60.
          out.maxAge = std::stod(directive.substr(8));
        } catch (...) {
          out.maxAge = 0;  // unreadable: stale
        }
      }
      start = end + 1;
    }
  }
  return out;
}

// Parses an HTTP date in the fixed GMT format; the formatter is built on the first call and shared
// by later calls.
std::optional<double> httpDate(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  static base::DateFormatter* formatter = [] {
    auto f = new base::DateFormatter("EEE, dd MMM yyyy HH:mm:ss zzz", "en_US_POSIX");
    f->setTimeZone("GMT");
    return f;
  }();
  return formatter->parse(*text);
}

// Whether a stored reply may be used without asking the server.
bool isFresh(const CachedResponse& stored) {
  CacheControl control = cacheControl(stored.response.headers);
  if (control.noCache) return false;
  double age = base::Clock::now() - stored.storedAt;
  // max-age wins over Expires: with max-age=60, a reply stored 59 seconds ago is fresh and one
  // stored 60 seconds ago is not.
  if (control.maxAge) return age < *control.maxAge;
  auto expires = httpDate(stored.response.header("Expires"));
  if (!expires) return false;
  // Lifetime is Expires minus Date, or minus storedAt when there is no readable Date: Date
  // 10:00:00 and Expires 10:05:00 give 300 seconds, counted from storing.
  double date = httpDate(stored.response.header("Date")).value_or(stored.storedAt);
  return age < *expires - date;
}

bool hasValidators(const CachedResponse& stored) {
  return stored.response.headers.has("ETag") || stored.response.headers.has("Last-Modified");
}

// A GET for the whole resource that the caller did not make conditional itself.
bool usesCache(const Request& request) {
  std::string method = base::text::asciiLower(request.method);
  if (method != "get") return false;
  // A range or conditional header from the caller asks for something other than the stored whole
  // reply.
  for (const char* name : {"Range", "If-None-Match", "If-Modified-Since", "If-Match", "If-Unmodified-Since", "If-Range"})
    if (request.headers.has(name)) return false;
  return true;
}

// A transfer answered from the cache: the reply is handed over on the global queue, or the
// cancelled error when cancel() came first.
class CachedTransfer : public Transfer, public std::enable_shared_from_this<CachedTransfer> {
 public:
  CachedTransfer(std::string url, CachedResponse stored, TransferHandlers handlers)
      : url_(std::move(url)), stored_(std::move(stored)), handlers_(std::move(handlers)) {}
  // Needs a shared_ptr owner for shared_from_this; the captured self keeps the transfer alive
  // until deliver runs.
  void start() {
    auto self = shared_from_this();
    base::Queue::global()->async([self] { self->deliver(); });
  }
  void cancel() override {
    // Whichever of deliver and cancel swaps done_ first runs, so the caller gets the stored reply
    // or a cancelled error, not both.
    if (done_.exchange(true)) return;
    auto self = shared_from_this();
    base::Queue::global()->async([self] {
      if (self->handlers_.complete) self->handlers_.complete(Response(), {}, makeError(kErrorCancelled, self->url_));
    });
  }

 private:
  void deliver() {
    if (done_.exchange(true)) return;
    auto size = static_cast<std::int64_t>(stored_.data.size());
    if (handlers_.response) handlers_.response(stored_.response);
    if (handlers_.data && !stored_.data.empty()) handlers_.data(stored_.data);
    if (handlers_.progress) handlers_.progress(TransferProgress{0, 0, size, size});
    if (handlers_.complete)
      handlers_.complete(stored_.response, handlers_.keepBody ? stored_.data : std::string(), std::nullopt);
  }

  std::string url_;
  CachedResponse stored_;
  TransferHandlers handlers_;
  std::atomic<bool> done_{false};
};

std::shared_ptr<Transfer> answer(const Request& request, CachedResponse stored, TransferHandlers handlers) {
  auto transfer = std::make_shared<CachedTransfer>(request.url, std::move(stored), std::move(handlers));
  transfer->start();
  return transfer;
}

// Wraps the handlers of a request that goes out: a 304 to a revalidation becomes the stored
// reply (kept with a new date); a new 200 reply that may be stored is stored.
void wrap(const Request& request, TransferHandlers& handlers, std::optional<CachedResponse> revalidating) {
  auto cache = URLCache::shared();
  bool requestNoStore = cacheControl(request.headers).noStore;
  // Set by the response wrapper on a 304 and read by the data and complete wrappers.
  auto notModified = std::make_shared<std::atomic<bool>>(false);
  auto body = std::make_shared<std::string>();  // collected for storing when the caller does not keep it
  if (revalidating) {
    auto stored = std::make_shared<CachedResponse>(*revalidating);
    auto response = std::move(handlers.response);
    // Copies handlers.data before it is rewrapped below, so the stored body bypasses the filter
    // that drops a 304's own body.
    handlers.response = [stored, response, notModified, data = handlers.data](const Response& head) {
      if (head.statusCode == 304) {
        notModified->store(true);
        if (response) response(stored->response);
        if (data && !stored->data.empty()) data(stored->data);
        return;
      }
      if (response) response(head);
    };
    auto data = std::move(handlers.data);
    handlers.data = [data, notModified](std::string_view piece) {
      if (!notModified->load() && data) data(piece);
    };
    auto complete = std::move(handlers.complete);
    handlers.complete = [stored, complete, notModified, cache, url = request.url, keep = handlers.keepBody](
                            const Response& head, std::string text, std::optional<base::Error> error) {
      // storedAt is renewed so that freshness counts from now, and the refreshed reply is written
      // back.
      if (notModified->load() && !error) {
        stored->storedAt = base::Clock::now();
        cache->storeCachedResponse(url, *stored);
        if (complete) complete(stored->response, keep ? stored->data : std::string(), std::nullopt);
        return;
      }
      if (complete) complete(head, std::move(text), std::move(error));
    };
  }
  // Only complete's text is stored, so without keepBody there is nothing to keep; no-store on the
  // request also prevents storing.
  if (requestNoStore || !handlers.keepBody) return;  // streamed bodies are not kept anywhere
  auto complete = std::move(handlers.complete);
  // Wraps the revalidation wrapper, so this one runs first and leaves a 304 to the inner wrapper.
  handlers.complete = [complete, notModified, cache, url = request.url](const Response& head, std::string text,
                                                                        std::optional<base::Error> error) {
    // For example, a 206 or 500 reply, or one carrying no-store, is not stored.
    if (!error && !notModified->load() && head.statusCode == 200 && !cacheControl(head.headers).noStore) {
      CachedResponse stored;
      stored.response = head;
      stored.data = text;
      stored.storedAt = base::Clock::now();
      cache->storeCachedResponse(url, stored);
    }
    if (complete) complete(head, std::move(text), std::move(error));
  };
}

}  // namespace

// There are three outcomes: answered (the handlers are taken and the cache replies), failure set,
// or neither, in which case the caller sends the request with its changed headers and wrapped
// handlers.
CachePlan applyCachePolicy(Request& request, TransferHandlers& handlers) {
  CachePlan plan;
  RequestCachePolicy policy = request.cachePolicy;
  if (policy == RequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData) {
    // Set only when the caller set none; these headers also make the request's own no-cache true.
    if (!request.headers.has("Cache-Control")) request.headers.set("Cache-Control", "no-cache");
    if (!request.headers.has("Pragma")) request.headers.set("Pragma", "no-cache");
  }
  if (!usesCache(request)) {
    // This policy never loads, so a request the cache can't serve fails at once.
    if (policy == RequestCachePolicy::ReturnCacheDataDontLoad) plan.failure = makeError(kErrorResourceUnavailable, request.url);
    return plan;
  }
  auto cache = URLCache::shared();
  std::optional<CachedResponse> stored;
  bool ignoresLocal = policy == RequestCachePolicy::ReloadIgnoringLocalCacheData ||
                      policy == RequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
  // A request that carries no-cache itself skips the lookup, so it neither uses nor revalidates a
  // stored reply.
  if (!ignoresLocal && !cacheControl(request.headers).noCache) stored = cache->cachedResponse(request.url);
  switch (policy) {
    case RequestCachePolicy::ReturnCacheDataDontLoad:
      if (stored) plan.answered = answer(request, std::move(*stored), std::move(handlers));
      else plan.failure = makeError(kErrorResourceUnavailable, request.url);
      return plan;
    case RequestCachePolicy::ReturnCacheDataElseLoad:
      if (stored) {
        plan.answered = answer(request, std::move(*stored), std::move(handlers));
        return plan;
      }
      break;
    case RequestCachePolicy::UseProtocolCachePolicy:
      if (stored && isFresh(*stored)) {
        plan.answered = answer(request, std::move(*stored), std::move(handlers));
        return plan;
      }
      break;
    // These always ask the server; only ReloadRevalidatingCacheData kept a looked-up reply to
    // revalidate.
    case RequestCachePolicy::ReloadRevalidatingCacheData:
    case RequestCachePolicy::ReloadIgnoringLocalCacheData:
    case RequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData:
      break;
  }
  std::optional<CachedResponse> revalidating;
  // A stored reply without validators is dropped, and the resource is fetched in full.
  if (stored && hasValidators(*stored)) {
    if (auto tag = stored->response.header("ETag")) request.headers.set("If-None-Match", *tag);
    if (auto modified = stored->response.header("Last-Modified")) request.headers.set("If-Modified-Since", *modified);
    revalidating = std::move(stored);
  }
  wrap(request, handlers, std::move(revalidating));
  return plan;
}

}  // namespace net::internal
