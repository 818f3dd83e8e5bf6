// The cache helpers, the keychain wrapper and the first-launch flags.
#include <atomic>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrel/core/cache/app_cache.h"
#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/cache/file_manager_additions.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/cache/tvq_utils.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/net/image_cache.h"
#include "platform/store/keychain.h"
#include "platform/store/object_cache.h"
#include "platform/store/sqlite.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

// The fixture adds nothing; each test relies on the base fixture's sandbox.
class CachesTest : public test::KestrelTest {};

// Runs an asynchronous cache call and waits for its completion.
template <class Call>
void await(Call call) {
  // Atomic so the polling predicate reads a store made from whichever thread runs the completion.
  std::atomic<bool> done = false;
  call([&] { done = true; });
  // Spins the main run loop until the completion has fired; a failing ASSERT here returns only
  // from await, not from the calling test.
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }));
}

TEST_F(CachesTest, ObjectCacheGetStoreAndRemove) {
  json stored = {{"$class", "TVQGameVideoItem"}, {"aid", "42"}};
  bool ok = false;
  await([&](auto done) {
    // done is captured by value because the callback may run after the outer lambda, whose
    // parameter it is, has returned.
    CacheHelper::storeObject(stored, "history", [&, done](bool succeeded, std::optional<base::Error> error) {
      ok = succeeded && !error;
      done();
    });
  });
  EXPECT_TRUE(ok);

  std::optional<json> got;
  std::optional<base::Error> error;
  await([&](auto done) {
    CacheHelper::getObjectForKey("history", [&, done](std::optional<json> object, std::optional<base::Error> e) {
      got = object;
      error = e;
      done();
    });
  });
  EXPECT_EQ(got, stored);
  EXPECT_FALSE(error);

  bool removedOnMain = false;
  await([&](auto done) {
    CacheHelper::removeObjectForKey("history", [&, done](bool succeeded, std::optional<base::Error>) {
      // Records both success and whether the completion was delivered on the main thread.
      removedOnMain = succeeded && base::RunLoop::isMainThread();
      done();
    });
  });
  EXPECT_TRUE(removedOnMain);

  await([&](auto done) {
    CacheHelper::getObjectForKey("history", [&, done](std::optional<json> object, std::optional<base::Error> e) {
      got = object;
      error = e;
      done();
    });
  });
  // After removal a lookup gives no object and an error in CacheHelperErrorDomain with code -13.
  EXPECT_FALSE(got);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "CacheHelperErrorDomain");
  EXPECT_EQ(error->code, -13);
  EXPECT_EQ(error->localizedDescription, "Object not available in memory");
}

TEST_F(CachesTest, StoreWithCostAboveTheLimitReportsMemoryError) {
  // With a memory cost limit of 200, a cost of 10 fits and a cost of 500 does not.
  CacheHelper::setupCache();  // memory cost limit 200
  std::optional<bool> small, large;
  std::optional<base::Error> largeError;
  await([&](auto done) {
    CacheHelper::storeObject(json("a"), "small", 10, [&, done](bool succeeded, std::optional<base::Error>) {
      small = succeeded;
      done();
    });
  });
  await([&](auto done) {
    CacheHelper::storeObject(json("b"), "large", 500, [&, done](bool succeeded, std::optional<base::Error> e) {
      large = succeeded;
      largeError = e;
      done();
    });
  });
  EXPECT_EQ(small, true);
  EXPECT_EQ(large, false);
  ASSERT_TRUE(largeError);
  // An over-limit store reports the same description as a lookup miss.
  EXPECT_EQ(largeError->localizedDescription, "Object not available in memory");
  // Memory only: nothing reached the disk.
  EXPECT_EQ(CacheHelper::sharedCache()->diskSize(), 0u);
}

TEST_F(CachesTest, DiskSizeCountsBothCachesAndClearingEmptiesThem) {
  // A fresh sandbox starts with both disk caches empty.
  EXPECT_EQ(CacheHelper::getDiskCacheSize(), 0u);
  const std::string text(1000, 'x');
  ASSERT_TRUE(CacheHelper::sharedCache()->setObject(text, "blob"));
  auto image = std::make_shared<net::DownloadedImage>();
  image->url = "http://example.com/a.png";
  image->data = std::make_shared<const std::string>(3000, 'p');
  net::ImageCache::shared()->storeImage(image);

  const std::uint64_t objects = CacheHelper::sharedCache()->diskSize();
  const std::uint64_t images = net::ImageCache::shared()->diskSize();
  // GE rather than EQ because stored forms on disk can exceed the raw payload size.
  EXPECT_GE(objects, 1000u);
  EXPECT_GE(images, 3000u);
  // The reported size is the sum of the object cache and the image cache on disk.
  EXPECT_EQ(CacheHelper::getDiskCacheSize(), objects + images);

  // Clearing empties disk and memory alike, so the image is gone from memory as well.
  CacheHelper::clearCacheForDiskMemory();
  EXPECT_EQ(CacheHelper::getDiskCacheSize(), 0u);
  EXPECT_FALSE(CacheHelper::sharedCache()->objectForKey("blob"));
  EXPECT_FALSE(net::ImageCache::shared()->imageFromMemory(image->url));
}

TEST_F(CachesTest, KeychainSaveReplacesAndAFailedSaveKeepsTheOldValue) {
  const std::string key = "com.velmorin.tvqgame.mipushgameserver";
  EXPECT_FALSE(TVQKeychain::load(key));
  // Saving twice under one key replaces the value; the matchAll query below finds a single item,
  // not two.
  ASSERT_TRUE(TVQKeychain::save(key, json("topic-1")));
  ASSERT_TRUE(TVQKeychain::save(key, json{{"topic", 2}}));
  EXPECT_EQ(TVQKeychain::load(key), (json{{"topic", 2}}));
  std::vector<store::KeychainItem> items;
  auto query = TVQKeychain::getKeychainQuery(key);
  query.matchAll = true;
  ASSERT_EQ(store::Keychain::standard()->find(query, &items), store::kKeychainSuccess);
  EXPECT_EQ(items.size(), 1u);

  // Every write to the keychain fails from here on.
  store::SqliteConnection db;
  // Opens the keychain's own SQLite store so triggers can make every insert and update on its
  // items table abort.
  ASSERT_FALSE(db.open(store::Keychain::standard()->storePath()));
  ASSERT_FALSE(db.execute(
      "CREATE TRIGGER no_update BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'read-only'); END;"
      "CREATE TRIGGER no_insert BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'read-only'); END;"));
  // A save that cannot write returns false and leaves the earlier value readable.
  EXPECT_FALSE(TVQKeychain::save(key, json("topic-3")));
  EXPECT_EQ(TVQKeychain::load(key), (json{{"topic", 2}}));

  // Dropping the triggers restores normal writes; deleteItem then removes the entry.
  ASSERT_FALSE(db.execute("DROP TRIGGER no_update; DROP TRIGGER no_insert;"));
  TVQKeychain::deleteItem(key);
  EXPECT_FALSE(TVQKeychain::load(key));
}

TEST_F(CachesTest, FirstLaunchFollowsTheVersion) {
  // Sets the bundle build and records a launch, relaunching first when again is true.
  auto launchBuild = [this](const char* build, bool again) {
    if (again) relaunch();
    auto config = base::Sandbox::config();
    config.bundle.build = build;
    base::Sandbox::configure(config);
    TVQUtils::setFirstLaunch();
  };
  launchBuild("2.1.0", false);
  // The version text loses its dots: "2.1.0" becomes "210".
  EXPECT_EQ(TVQUtils::appVersionNoDot(), "210");
  EXPECT_EQ(TVQUtils::timestamp(), "1700000000000");
  EXPECT_TRUE(TVQUtils::isFirstLaunch());
  launchBuild("2.1.0", true);
  // The same build after a relaunch is no longer a first launch; a new build, 2.2.0, counts as
  // first again.
  EXPECT_FALSE(TVQUtils::isFirstLaunch());
  launchBuild("2.2.0", true);
  EXPECT_TRUE(TVQUtils::isFirstLaunch());

  // In a fresh sandbox isFirstLogin is false, and it stays false after setFirstLogin is called
  // twice.
  EXPECT_FALSE(TVQUtils::isFirstLogin());
  TVQUtils::setFirstLogin();
  TVQUtils::setFirstLogin();
  EXPECT_FALSE(TVQUtils::isFirstLogin());
}

TEST_F(CachesTest, AppCacheSizeInMebibytesAndClearing) {
  // 1048576 bytes is 1 MiB and 524288 is 0.5 MiB, so cacheSize reports 1.5.
  ASSERT_TRUE(AppCache::writeData(std::string(1048576, 'a'), "one"));
  ASSERT_TRUE(base::files::writeAtomic(base::files::join(AppCache::imageCacheDirectory(), "half"),
                                       std::string(524288, 'b')));
  EXPECT_DOUBLE_EQ(AppCache::cacheSize(), 1.5);
  ASSERT_TRUE(AppCache::cacheData("文本", "text"));
  EXPECT_EQ(AppCache::getFile("text"), "文本");
  // clearCache removes the data file but not the image-cache file, leaving 0.5.
  AppCache::clearCache();
  EXPECT_FALSE(AppCache::getNetworkFile("one"));
  EXPECT_DOUBLE_EQ(AppCache::cacheSize(), 0.5);
  EXPECT_TRUE(TVQUtils::isCoverLaunch());  // the document folder exists now
}

TEST_F(CachesTest, FileManagerNeverWritesIntoTheBundle) {
  // Location code 0 refuses writes, while code 2 accepts them.
  EXPECT_FALSE(NSFileManagerAdditions::saveArrayToPath(0, "list", json::array({1})));
  ASSERT_TRUE(NSFileManagerAdditions::saveArrayToPath(2, "list", json::array({1, 2})));
  EXPECT_EQ(NSFileManagerAdditions::loadArrayFromPath(2, "list"), json::array({1, 2}));
  // Documents (source code 1) into Caches (target code 3), then back is refused for the bundle.
  EXPECT_TRUE(NSFileManagerAdditions::moveLocalFile("list.plist", 1, 3));
  EXPECT_FALSE(base::files::exists(NSFileManagerAdditions::getDocumentsDirectoryForFile("list.plist")));
  EXPECT_TRUE(base::files::exists(NSFileManagerAdditions::getCacheDirectoryForFile("list.plist")));
  // A move into code 0 is refused and the file stays in Caches.
  EXPECT_FALSE(NSFileManagerAdditions::moveLocalFile("list.plist", 3, 0));
  EXPECT_TRUE(base::files::exists(NSFileManagerAdditions::getCacheDirectoryForFile("list.plist")));

  // A setting that was never stored reads as JSON null.
  EXPECT_TRUE(NSFileManagerAdditions::getAppSettingsForObjectWithKey("volume").is_null());
  ASSERT_TRUE(NSFileManagerAdditions::setAppSettingsForObject(7, "volume"));
  EXPECT_EQ(NSFileManagerAdditions::getAppSettingsForObjectWithKey("volume"), 7);
}

}  // namespace
