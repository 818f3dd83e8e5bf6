/*
 * Exercises a named cache that keeps values both in memory and under its own folder in the sandbox
 * caches directory. The first test covers synchronous and async set and get, survival across a
 * relaunch, removal, clearing, and rejection of names that would leave the caches folder. The
 * second drives a standalone memory cache through its cost, count and age limits, each evicting
 * the least recently used entry. The third opens a cache at an explicit path and trims its disk
 * tier by bytes and by a last-use age that is still known after a relaunch.
 */
#include "platform/store/object_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "tests/support/fixture.h"

namespace {

using store::ObjectCache;

class ObjectCacheTest : public test::KestrelTest {};

TEST_F(ObjectCacheTest, ValuesSurviveARelaunchAndAsyncCallsCompleteOnTheCacheQueue) {
  auto cache = ObjectCache::named("tweet_cache");
  ASSERT_TRUE(cache);
  // The explicit length of 16 keeps the embedded NUL and the 0xff byte; building from the literal
  // alone would stop at the NUL, so this checks that binary bytes come back unchanged.
  const std::string bytes("archive\0with\xffnul", 16);
  ASSERT_TRUE(cache->setObject(bytes, "failure_tweet"));
  ASSERT_TRUE(cache->setJSON({{"list", {1, "two", nullptr}}}, "json"));
  // Stored as plain bytes that are not valid JSON; after the relaunch jsonForKey on this key must
  // give an empty result rather than a value.
  ASSERT_TRUE(cache->setObject("not json {", "broken"));
  // A key with parent-directory segments; the walk below fails if its file lands anywhere outside
  // the cache's data folder.
  ASSERT_TRUE(cache->setObject("kept inside", "../../escape"));

  // Each completion adds one only when it runs on the cache's queue, so a total of 2 means both
  // ran there.
  std::atomic<int> onQueue{0};
  std::atomic<bool> stored{false};
  cache->setObject("later", "async", [&](bool ok) {
    stored = ok;
    onQueue += cache->queue()->isCurrent();
  });
  std::optional<std::string> fetched;
  std::string fetchedKey;
  cache->objectForKey("async", [&](const std::string& key, std::optional<std::string> value) {
    fetchedKey = key;
    fetched = std::move(value);
    onQueue += cache->queue()->isCurrent();
  });
  // Blocks until both queued calls have run, so the atomics can be read; the get was queued after
  // the set and must see "later".
  cache->queue()->waitIdle();
  EXPECT_TRUE(stored);
  EXPECT_EQ(fetchedKey, "async");
  EXPECT_EQ(fetched, "later");
  EXPECT_EQ(onQueue, 2);

  // Everything lives below the cache's own folder.
  auto folder = base::Sandbox::caches() + "/tweet_cache";
  std::uint64_t total = 0;
  // Walks the whole sandbox home, not just the cache folder, so a stray file anywhere fails the
  // starts-with check below.
  for (const auto& entry : base::files::walk(base::Sandbox::home())) {
    if (entry.isDirectory) continue;
    EXPECT_EQ(entry.relativePath.rfind("Library/Caches/tweet_cache/data/", 0), 0u) << entry.relativePath;
    total += entry.size;
  }
  // diskSize must equal the summed sizes of every file found, so it counts exactly the data files'
  // bytes.
  EXPECT_EQ(cache->diskSize(), total);

  relaunch();
  cache = ObjectCache::named("tweet_cache");
  // The memory tier starts empty after a relaunch, so the reads below come from disk.
  EXPECT_EQ(cache->memoryCache().totalCount(), 0u);
  EXPECT_EQ(cache->objectForKey("failure_tweet"), bytes);
  EXPECT_EQ(cache->jsonForKey("json"), (nlohmann::json{{"list", {1, "two", nullptr}}}));
  EXPECT_FALSE(cache->jsonForKey("broken"));
  EXPECT_EQ(cache->objectForKey("../../escape"), "kept inside");
  EXPECT_EQ(cache->objectForKey("async"), "later");
  EXPECT_FALSE(cache->objectForKey("never stored"));
  // A disk hit fills the memory tier again.
  EXPECT_TRUE(cache->memoryCache().containsObjectForKey("failure_tweet"));

  std::atomic<bool> removed{false}, cleared{false};
  cache->removeObjectForKey("json", [&](const std::string& key) { removed = key == "json"; });
  cache->queue()->waitIdle();
  EXPECT_TRUE(removed);
  EXPECT_FALSE(cache->containsObjectForKey("json"));
  cache->removeAllObjects([&] { cleared = true; });
  cache->queue()->waitIdle();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(cache->diskSize(), 0u);
  EXPECT_FALSE(cache->containsObjectForKey("failure_tweet"));

  // The last reference may go in the cache's own completion.
  std::atomic<bool> last{false};
  // The completion holds a copy of the pointer, so after reset() it owns the last reference;
  // runUntil succeeds only if the cache can be released inside its own completion and that
  // completion still posts to the main loop.
  cache->objectForKey("x", [keep = cache, &last](const std::string&, std::optional<std::string>) {
    base::RunLoop::main().async([&last] { last = true; });
  });
  cache.reset();
  EXPECT_TRUE(runUntil([&] { return last.load(); }));

  // A name that climbs out of the caches folder, or an empty name, gives no cache.
  EXPECT_FALSE(ObjectCache::named("../outside"));
  EXPECT_FALSE(ObjectCache::named(""));
}

TEST_F(ObjectCacheTest, MemoryLimitsDropTheLeastRecentlyUsed) {
  store::MemoryCache memory;
  // Each entry costs 4, so a and b total 8; adding c would reach 12. Reading a makes b the least
  // recent, so b is evicted and the total is back to 8.
  memory.setCostLimit(10);
  memory.setObject("a", "a", 4);
  memory.setObject("b", "b", 4);
  EXPECT_TRUE(memory.objectForKey("a"));  // a is now the most recent
  memory.setObject("c", "c", 4);
  EXPECT_FALSE(memory.containsObjectForKey("b"));
  EXPECT_TRUE(memory.containsObjectForKey("a"));
  EXPECT_EQ(memory.totalCost(), 8u);
  // A cost of 11 exceeds the limit by itself, so the entry is refused rather than evicting a and
  // c.
  memory.setObject("huge", "huge", 11);  // more than the limit: not kept, nothing dropped
  EXPECT_FALSE(memory.containsObjectForKey("huge"));
  EXPECT_EQ(memory.totalCount(), 2u);

  // Lowering the count limit trims at once; a was used before c was inserted, so a goes.
  memory.setCountLimit(1);
  EXPECT_EQ(memory.totalCount(), 1u);
  EXPECT_TRUE(memory.containsObjectForKey("c"));

  memory.setAgeLimit(60);
  advance(30);
  EXPECT_TRUE(memory.objectForKey("c"));
  advance(59);
  EXPECT_TRUE(memory.objectForKey("c"));  // age counts from the last use
  // Counting from the read 59 earlier, c was last used 120 ago against a limit of 60, so the read
  // misses and also removes the entry.
  advance(61);
  EXPECT_FALSE(memory.objectForKey("c"));
  EXPECT_EQ(memory.totalCount(), 0u);
}

TEST_F(ObjectCacheTest, DiskLimitsTrimByBytesAndAgeAcrossRelaunches) {
  auto cache = ObjectCache::withPath(base::Sandbox::library() + "/UserAccount");
  ASSERT_TRUE(cache);
  // The name is taken from the last component of the path.
  EXPECT_EQ(cache->name(), "UserAccount");
  auto& disk = cache->diskCache();
  // Values of 10 bytes against a limit of 25 bytes: the same eviction order as the memory test,
  // with b dropped and 20 bytes left.
  disk.setCostLimit(25);
  ASSERT_TRUE(cache->setObject(std::string(10, 'a'), "a"));
  advance(1);
  ASSERT_TRUE(cache->setObject(std::string(10, 'b'), "b"));
  advance(1);
  EXPECT_TRUE(disk.objectForKey("a"));  // a is now the most recent
  advance(1);
  ASSERT_TRUE(cache->setObject(std::string(10, 'c'), "c"));
  EXPECT_FALSE(disk.containsObjectForKey("b"));
  EXPECT_TRUE(disk.containsObjectForKey("a"));
  EXPECT_EQ(cache->diskSize(), 20u);
  // The folder's size on disk matches diskSize, so nothing else in the folder adds bytes.
  EXPECT_EQ(base::files::size(base::Sandbox::library() + "/UserAccount"), 20u);

  // The last use is kept on disk: after a relaunch the oldest value still ages out first.
  advance(100);
  EXPECT_TRUE(disk.objectForKey("c"));
  relaunch();
  cache = ObjectCache::withPath(base::Sandbox::library() + "/UserAccount");
  auto& reopened = cache->diskCache();
  EXPECT_EQ(reopened.totalCount(), 2u);
  advance(50);
  // a was last used at time 2 and c at 103, so after advancing 50 more a is over 120 old and c is
  // only 50, which keeps the order read back from disk.
  reopened.trimToAge(120);
  EXPECT_FALSE(reopened.containsObjectForKey("a"));
  EXPECT_TRUE(reopened.containsObjectForKey("c"));
  reopened.setAgeLimit(10);
  advance(11);
  // c's last use is now at least 61 ago against a limit of 10, so the read through the cache
  // misses and the disk entry is removed.
  EXPECT_FALSE(cache->objectForKey("c"));
  EXPECT_EQ(reopened.totalCount(), 0u);
}

}  // namespace
