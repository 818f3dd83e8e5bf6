/*
 * Tests the network caches on the fixture's virtual clock: memory eviction by cost in the shared
 * image cache, its disk folder with cleaning by age and size, URLCache storage split between
 * memory and a folder of files, and the image downloader's handling of unusable addresses.
 * bytesImage makes a cache entry whose picture is its own bytes, so its cost is just the byte
 * count. Disk timestamps follow advance, so ages in days are set by stepping time.
 */
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/sandbox.h"
#include "platform/net/image_cache.h"
#include "platform/net/image_downloader.h"
#include "platform/net/errors.h"
#include "platform/net/url_cache.h"
#include "tests/support/fixture.h"

namespace {

// The image field shares the data pointer, so no decoding takes place and cost equals
// bytes.size().
net::ImagePtr bytesImage(const std::string& url, const std::string& bytes) {
  auto image = std::make_shared<net::DownloadedImage>();
  image->url = url;
  image->data = std::make_shared<const std::string>(bytes);
  image->image = image->data;
  image->cost = bytes.size();
  return image;
}

class CachesTest : public test::KestrelTest {};

TEST_F(CachesTest, ImageCacheEvictsTheLeastRecentlyUsedByCost) {
  auto cache = net::ImageCache::shared();
  EXPECT_EQ(cache, net::ImageCache::shared());
  // Ten cost units: two four-byte entries fit, a third does not.
  cache->setMaxMemoryCost(10);
  cache->storeImage(bytesImage("http://h/a.png", "aaaa"), false);
  cache->storeImage(bytesImage("http://h/b.png", "bbbb"), false);
  // Reading a marks it most recently used, so storing c (total 12) evicts b, leaving 8.
  ASSERT_TRUE(cache->imageFromMemory("http://h/a.png"));  // a is now the most recent
  cache->storeImage(bytesImage("http://h/c.png", "cccc"), false);
  EXPECT_TRUE(cache->imageFromMemory("http://h/a.png"));
  EXPECT_FALSE(cache->imageFromMemory("http://h/b.png"));
  EXPECT_TRUE(cache->imageFromMemory("http://h/c.png"));
  EXPECT_EQ(cache->memoryCost(), 8u);
  // An entry of 50, over the limit on its own, evicts everything else but is kept, so the cost is
  // exactly 50.
  cache->storeImage(bytesImage("http://h/big.png", std::string(50, 'x')), false);
  EXPECT_TRUE(cache->imageFromMemory("http://h/big.png")) << "the newest stays even over the limit";
  EXPECT_EQ(cache->memoryCost(), 50u);
  cache->clearMemory();
  EXPECT_EQ(cache->memoryCost(), 0u);
}

TEST_F(CachesTest, DecodedPicturesCountTheirBytesAndGoWhenMemoryRunsShort) {
  auto cache = net::ImageCache::shared();
  EXPECT_EQ(cache->maxMemoryCost(), net::ImageCache::kDefaultMaxMemoryCost);
  // A decoded picture costs its pixels and the downloaded bytes kept beside them.
  net::ImageDecoder decoder = [](const std::string& bytes, net::PixelBox, net::DecodedPicture& picture) {
    picture.image = bytes.size();
    picture.cost = bytes.size() * 100;
    return true;
  };
  auto picture = net::ImageDownloader::decode(decoder, "http://h/p.jpg", std::make_shared<const std::string>(1000, 'j'));
  ASSERT_TRUE(picture);
  // 1000 bytes * 100 for the pixels plus the 1000 bytes kept beside them makes 101000.
  EXPECT_EQ(picture->cost, 101000u);
  // With true the bytes are also expected on disk, as the check after the warning shows.
  cache->storeImage(picture, true);
  EXPECT_EQ(cache->memoryCost(), 101000u);
  // Memory runs short: the pictures leave memory, their bytes stay on disk.
  base::NotificationCenter::defaultCenter().post(base::kApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(cache->memoryCost(), 0u);
  EXPECT_FALSE(cache->imageFromMemory("http://h/p.jpg"));
  EXPECT_TRUE(cache->diskImageExists("http://h/p.jpg"));
}

TEST_F(CachesTest, ImageCacheKeepsBytesOnDiskUntilTheyAgeOrOverflow) {
  auto cache = net::ImageCache::shared();
  // Files lie directly in net/images under the sandbox caches folder.
  EXPECT_EQ(base::files::deletingLastComponent(cache->diskPath("http://h/a.png")),
            base::files::join(base::Sandbox::caches(), "net/images"));
  // The file keeps the extension of the address's path, with the query dropped.
  EXPECT_EQ(base::files::extension(cache->diskPath("http://h/a.png?size=2")), "png");
  // Stored at days 0, 3 and 6: 3 + 6 + 6 bytes make the 15 checked below.
  cache->storeImage(bytesImage("http://h/old.png", "old"));
  advance(3 * 24 * 3600);
  cache->storeImage(bytesImage("http://h/mid.jpg", "middle"));
  advance(3 * 24 * 3600);
  cache->storeImage(bytesImage("http://h/new", "newest"));
  // This read at day 6 counts as a use of old.
  EXPECT_EQ(cache->dataFromDisk("http://h/old.png").value_or(""), "old");
  EXPECT_EQ(cache->diskCount(), 3u);
  EXPECT_EQ(cache->diskSize(), 15u);

  advance(2 * 24 * 3600);  // "old" is now 8 days old, but was just read (a use)
  // At day 8, old was used 2 days ago, mid was stored 5 days ago and newest 2 days ago; all three
  // stay.
  cache->cleanDisk();
  EXPECT_EQ(cache->diskCount(), 3u);
  // Eight days later every earlier entry is at least 10 days past its last use, and only fresh,
  // just stored, survives cleaning.
  advance(8 * 24 * 3600);
  cache->storeImage(bytesImage("http://h/fresh", "fresh"));
  cache->cleanDisk();
  EXPECT_EQ(cache->diskCount(), 1u);
  EXPECT_TRUE(cache->diskImageExists("http://h/fresh"));

  advance(1);
  cache->storeImage(bytesImage("http://h/second", "second"));
  advance(1);
  cache->storeImage(bytesImage("http://h/third", "third"));
  // fresh 5, second 6 and third 5 make 16 against a limit of 12; dropping the oldest, fresh,
  // leaves 11.
  cache->setMaxDiskSize(12);
  cache->cleanDisk();
  EXPECT_FALSE(cache->diskImageExists("http://h/fresh")) << "the oldest goes first";
  EXPECT_TRUE(cache->diskImageExists("http://h/third"));
  EXPECT_LE(cache->diskSize(), 12u);

  // removeImage clears the entry from both disk and memory.
  cache->removeImage("http://h/third");
  EXPECT_FALSE(cache->diskImageExists("http://h/third"));
  EXPECT_FALSE(cache->imageFromMemory("http://h/third"));
  cache->clearDisk();
  EXPECT_EQ(cache->diskCount(), 0u);
}

TEST_F(CachesTest, URLCacheOnDiskStaysWithinItsCapacityAndKeepsWhatFits) {
  // No memory and 4000 bytes of disk in a folder under the fixture root, so every lookup reads a
  // file.
  net::URLCache cache(0, 4000, base::files::join(root(), "urls"));
  net::CachedResponse reply;
  reply.response.statusCode = 200;
  reply.data = std::string(900, 'x');
  // One address stored again and again replaces its file: the others stay.
  for (int i = 0; i < 3; ++i) cache.storeCachedResponse("http://h/kept-" + std::to_string(i), reply);
  // Twenty stores of one address must not take twenty files' worth of space, or the three kept
  // entries would be evicted.
  for (int i = 0; i < 20; ++i) cache.storeCachedResponse("http://h/again", reply);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.cachedResponse("http://h/kept-" + std::to_string(i))) << i;
  // New addresses push the oldest out; the total never passes the capacity.
  for (int i = 0; i < 10; ++i) {
    // Each new address is stored a second later, so age sets the eviction order and kept-0, among
    // the first stored, goes.
    base::Clock::advanceVirtual(1);
    cache.storeCachedResponse("http://h/new-" + std::to_string(i), reply);
    EXPECT_LE(cache.currentDiskUsage(), 4000u) << i;
  }
  EXPECT_TRUE(cache.cachedResponse("http://h/new-9"));
  EXPECT_FALSE(cache.cachedResponse("http://h/kept-0"));
}

TEST_F(CachesTest, URLCacheHoldsRepliesWithinItsCapacities) {
  auto cache = net::URLCache::shared();
  EXPECT_EQ(cache->memoryCapacity(), net::URLCache::kDefaultMemoryCapacity);
  EXPECT_EQ(cache->diskCapacity(), net::URLCache::kDefaultDiskCapacity);

  // A cache of this test's own, installed as the shared one.
  auto mine = std::make_shared<net::URLCache>(1000, 4000, base::files::join(root(), "urls"));
  net::URLCache::setShared(mine);
  EXPECT_EQ(net::URLCache::shared(), mine);
  net::CachedResponse reply;
  reply.response.statusCode = 200;
  reply.response.url = "http://h/a";
  reply.response.headers.add("Content-Type", "image/png");
  reply.response.headers.add("Set-Cookie", "a=1");
  reply.response.headers.add("Set-Cookie", "b=2");
  // Six bytes including a NUL, so the body must round-trip by its length, not as a C string.
  reply.data = std::string("\x89PNG\n\0", 6);
  mine->storeCachedResponse("http://h/a", reply);
  auto found = mine->cachedResponse("http://h/a");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->data, reply.data);
  // storedAt comes from the virtual clock, which still reads the fixture's start time.
  EXPECT_EQ(found->storedAt, kStartTime);
  EXPECT_GT(mine->currentMemoryUsage(), 0u);

  // From disk alone (a new cache over the same folder), every header kept.
  net::URLCache reopened(1000, 4000, base::files::join(root(), "urls"));
  // A second cache over the same folder starts with empty memory, so this hit comes from the file,
  // with both Set-Cookie lines back in order.
  found = reopened.cachedResponse("http://h/a");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->response.headers.entries(), reply.response.headers.entries());
  EXPECT_EQ(found->response.statusCode, 200);
  EXPECT_EQ(found->data, reply.data);
  EXPECT_FALSE(reopened.cachedResponse("http://h/other"));

  // Too big for memory, kept on disk; too big for both, kept nowhere.
  reply.data = std::string(2000, 'x');
  // 2000 bytes exceed the memory capacity of 1000 but fit the disk's 4000.
  mine->storeCachedResponse("http://h/big", reply);
  EXPECT_TRUE(mine->cachedResponse("http://h/big"));
  EXPECT_LE(mine->currentMemoryUsage(), 1000u);
  reply.data = std::string(5000, 'x');
  // 5000 bytes exceed both capacities, so nothing is stored.
  mine->storeCachedResponse("http://h/huge", reply);
  EXPECT_FALSE(mine->cachedResponse("http://h/huge"));
  EXPECT_LE(mine->currentDiskUsage(), 4000u);

  // A status that is no integer is damage too: a miss, not a conversion out of range.
  const std::string folder = base::files::join(root(), "urls");
  bool altered = false;
  for (const auto& name : base::files::list(folder)) {
    auto text = base::files::read(base::files::join(folder, name)).value_or("");
    if (auto at = text.find("\"status\":200"); at != std::string::npos && text.find("\"http://h/a\"") < text.find('\n')) {
      text.replace(at, 12, "\"status\":1e300");
      altered = base::files::writeAtomic(base::files::join(folder, name), text);
    }
  }
  ASSERT_TRUE(altered);
  // A fresh cache, so the lookup must read the altered file.
  EXPECT_FALSE(net::URLCache(1000, 4000, folder).cachedResponse("http://h/a"));

  // A damaged file is a miss, not a crash.
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(root(), "urls/x"), "junk"));
  for (const auto& name : base::files::list(base::files::join(root(), "urls"))) {
    // Every file now starts with a line whose key is a number rather than a string, followed by a
    // body.
    base::files::writeAtomic(base::files::join(base::files::join(root(), "urls"), name), "{\"key\": 3}\nbody");
  }
  // Capacity 0 empties memory, which sends the next lookup to the damaged files.
  mine->setMemoryCapacity(0);
  EXPECT_EQ(mine->currentMemoryUsage(), 0u);
  EXPECT_FALSE(mine->cachedResponse("http://h/a"));

  reply.data = "small";
  // A new store over the damaged file still works.
  mine->storeCachedResponse("http://h/a", reply);
  ASSERT_TRUE(mine->cachedResponse("http://h/a"));
  mine->removeAllCachedResponses();
  EXPECT_EQ(mine->currentDiskUsage(), 0u);
  EXPECT_FALSE(mine->cachedResponse("http://h/a"));
}

TEST_F(CachesTest, ImageDownloaderLoadsNothingForMissingAddresses) {
  auto downloader = net::ImageDownloader::shared();
  int target = 0;
  // Addresses that are empty, spell out null, use another scheme or are no address at all.
  for (const std::string url : {"", "<null>", "(null)", "ftp://h/a.png", "no address"}) {
    std::vector<std::string> shown;
    std::optional<base::Error> error;
    int completions = 0;
    // The int's address serves as the load's target.
    downloader->load(
        &target, url, std::any(std::string("placeholder")),
        [&](const std::any& image) { shown.push_back(std::any_cast<std::string>(image)); }, nullptr,
        [&](const net::ImagePtr& image, const std::optional<base::Error>& e, net::ImageCacheType, const std::string&) {
          EXPECT_FALSE(image);
          error = e;
          ++completions;
        });
    // The placeholder is shown during load, before the loop runs.
    EXPECT_EQ(shown, std::vector<std::string>{"placeholder"}) << url;
    runUntilIdle();
    // The completion comes once, on the loop, with no image and a bad-address error.
    EXPECT_EQ(completions, 1) << url;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, net::kErrorBadURL);
  }
  // None of these addresses wrote to the downloader's disk cache.
  EXPECT_EQ(downloader->cache()->diskCount(), 0u);
}

}  // namespace
