// Requests take their reply from the shared URL cache as their cache policy says.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/net/errors.h"
#include "platform/net/transport.h"
#include "platform/net/url_cache.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using namespace net;
using json = nlohmann::json;

// Sends raw requests to the plain-HTTP service and seeds the shared URLCache directly, so each
// case controls what is stored and how old it is.
class RequestCacheTest : public test::NetServicesTest {
 protected:
  std::string url(const std::string& path) const {
    std::string address = base("test-plain");
    // The base address may end in '/', and paths start with '/'. Without trimming, "…/" +
    // "/echo/a" would give "//echo/a".
    if (!address.empty() && address.back() == '/') address.pop_back();
    return address + path;
  }
  RawReply send(const std::string& path, RequestCachePolicy policy, const std::string& method = "GET") {
    Request request;
    request.method = method;
    request.url = url(path);
    request.cachePolicy = policy;
    std::optional<RawReply> reply;
    // The callback sets done, and runUntil pumps until it turns true. On a timeout the EXPECT
    // fails and send returns a default RawReply.
    std::atomic<bool> done{false};
    sendRawRequest(request, [&](const RawReply& r) {
      reply = r;
      done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done.load(); }));
    return reply.value_or(RawReply{});
  }
  // A reply stored for the path, `age` seconds old, with these headers.
  void store(const std::string& path, double age, std::vector<std::pair<std::string, std::string>> headers) {
    CachedResponse stored;
    stored.response.statusCode = 200;
    stored.response.url = url(path);
    for (auto& [name, value] : headers) stored.response.headers.set(name, value);
    stored.data = "from the cache";
    // Backdating storedAt by `age` seconds sets freshness. With max-age=60, age 10 is fresh and
    // age 100 is stale.
    stored.storedAt = base::Clock::now() - age;
    URLCache::shared()->storeCachedResponse(url(path), stored);
  }
};

TEST_F(RequestCacheTest, EachPolicyTakesTheCacheOrTheServerAsItSays) {
  using P = RequestCachePolicy;
  const std::vector<std::pair<std::string, std::string>> fresh{{"Cache-Control", "max-age=60"}};
  // Same lifetime as fresh, plus an ETag, so a stale entry can be revalidated with If-None-Match.
  const std::vector<std::pair<std::string, std::string>> stale{{"Cache-Control", "max-age=60"}, {"ETag", "\"v1\""}};
  struct Case {
    const char* name;
    P policy;
    std::string path;
    double age;  // < 0: nothing stored
    std::vector<std::pair<std::string, std::string>> headers;
    const char* method;
    const char* expect;  // "cache", "server" or "error"
  };
  // In the "expires in the future" case, Expires is one hour after Date. The expected hit holds
  // only if the lifetime is taken as Expires minus Date (3600 s), since both dates lie in the
  // past. The 304 path has an empty body, so a revalidation answer keeps the stored body.
  const Case cases[] = {
      {"fresh stored reply", P::UseProtocolCachePolicy, "/echo/a", 10, fresh, "GET", "cache"},
      {"stale without validator", P::UseProtocolCachePolicy, "/echo/b", 100, fresh, "GET", "server"},
      {"stale with validator: asked", P::UseProtocolCachePolicy, "/echo/c", 100, stale, "GET", "server"},
      {"stale with validator: not modified", P::UseProtocolCachePolicy, "/reply?status=304&body=", 100, stale, "GET", "cache"},
      {"expires in the future", P::UseProtocolCachePolicy, "/echo/d", 10,
       {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Expires", "Sun, 06 Nov 1994 09:49:37 GMT"}}, "GET", "cache"},
      {"ignoring the cache", P::ReloadIgnoringLocalCacheData, "/echo/e", 10, fresh, "GET", "server"},
      {"ignoring every cache", P::ReloadIgnoringLocalAndRemoteCacheData, "/echo/f", 10, fresh, "GET", "server"},
      {"revalidating", P::ReloadRevalidatingCacheData, "/echo/g", 10, stale, "GET", "server"},
      {"cache else load: stale", P::ReturnCacheDataElseLoad, "/echo/h", 1000, fresh, "GET", "cache"},
      {"cache else load: nothing", P::ReturnCacheDataElseLoad, "/echo/i", -1, {}, "GET", "server"},
      {"cache only: stored", P::ReturnCacheDataDontLoad, "/echo/j", 1000, fresh, "GET", "cache"},
      {"cache only: nothing", P::ReturnCacheDataDontLoad, "/echo/k", -1, {}, "GET", "error"},
      {"posts never use it", P::ReturnCacheDataElseLoad, "/echo/l", 10, fresh, "POST", "server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses its own path, so stored entries never leak between cases.
    if (c.age >= 0) store(c.path, c.age, c.headers);
    RawReply reply = send(c.path, c.policy, c.method);
    // Only "cache only: nothing" expects an error: no stored reply and loading not allowed gives
    // kErrorResourceUnavailable.
    if (std::string(c.expect) == "error") {
      ASSERT_TRUE(reply.error);
      EXPECT_EQ(reply.error->code, kErrorResourceUnavailable);
      continue;
    }
    ASSERT_FALSE(reply.error) << reply.error->localizedDescription;
    // A reply served from the cache also carries the stored 200.
    EXPECT_EQ(reply.response.statusCode, 200);
    if (std::string(c.expect) == "cache") {
      EXPECT_EQ(reply.body, "from the cache");
      continue;
    }
    // Server replies come from the echo endpoint, which returns the request's headers as JSON.
    ASSERT_NE(reply.body, "from the cache");
    json echo = json::parse(reply.body);
    const json& headers = echo["headers"];
    // A validator is expected whenever a stale-header entry was stored and the policy is not
    // ReloadIgnoringLocalCacheData. This covers "stale with validator: asked" and "revalidating",
    // both sending "v1".
    bool revalidates = c.age >= 0 && c.headers == stale && c.policy != P::ReloadIgnoringLocalCacheData;
    EXPECT_EQ(headers.value("if-none-match", ""), revalidates ? "\"v1\"" : "");
    // Only ReloadIgnoringLocalAndRemoteCacheData adds Cache-Control: no-cache to the request.
    EXPECT_EQ(headers.value("cache-control", ""), c.policy == P::ReloadIgnoringLocalAndRemoteCacheData ? "no-cache" : "");
  }
}

TEST_F(RequestCacheTest, ServerRepliesAreStoredUnlessTheySayNoStore) {
  auto cache = URLCache::shared();
  // %3D decodes to '=', so the server answers with Cache-Control: max-age=60 and the reply is
  // storable.
  RawReply reply = send("/reply?body=kept&header.Cache-Control=max-age%3D60", RequestCachePolicy::UseProtocolCachePolicy);
  ASSERT_FALSE(reply.error);
  auto stored = cache->cachedResponse(url("/reply?body=kept&header.Cache-Control=max-age%3D60"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data, "kept");
  // Asked again, it comes from the cache (the stored copy is changed to tell them apart).
  stored->data = "changed";
  // The lookup key is the full URL, query string included.
  cache->storeCachedResponse(url("/reply?body=kept&header.Cache-Control=max-age%3D60"), *stored);
  EXPECT_EQ(send("/reply?body=kept&header.Cache-Control=max-age%3D60", RequestCachePolicy::UseProtocolCachePolicy).body,
            "changed");

  // Neither a no-store reply nor a 404 may leave an entry behind.
  ASSERT_FALSE(send("/reply?body=secret&header.Cache-Control=no-store", RequestCachePolicy::UseProtocolCachePolicy).error);
  EXPECT_FALSE(cache->cachedResponse(url("/reply?body=secret&header.Cache-Control=no-store")));
  ASSERT_FALSE(send("/reply?status=404", RequestCachePolicy::UseProtocolCachePolicy).error);
  EXPECT_FALSE(cache->cachedResponse(url("/reply?status=404")));

  // A 304 refreshes the stored reply's date.
  store("/reply?status=304&body=", 100, {{"Cache-Control", "max-age=60"}, {"ETag", "\"v1\""}});
  double before = cache->cachedResponse(url("/reply?status=304&body="))->storedAt;
  // The 304 with an empty body is answered from the stored entry and rewrites its storedAt.
  EXPECT_EQ(send("/reply?status=304&body=", RequestCachePolicy::UseProtocolCachePolicy).body, "from the cache");
  EXPECT_GT(cache->cachedResponse(url("/reply?status=304&body="))->storedAt, before);
}

}  // namespace
