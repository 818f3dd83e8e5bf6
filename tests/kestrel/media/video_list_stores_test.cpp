// The videos kept on the device: the watch history keeps each video once, newest first, loses
// none of the changes issued one right after another and empties on clear; bookmarks of two
// videos of one column stay apart, and the same video (by its aid) is kept once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "platform/store/object_cache.h"
#include "tests/support/fixture.h"

namespace {

std::shared_ptr<TVQGameVideoItem> storedVideo(const std::string& aid, const std::string& title, const std::string& cid) {
  auto video = std::make_shared<TVQGameVideoItem>();
  video->aid = aid;
  video->title = title;
  video->cid = cid;
  video->url = "/media/video-1.mp4";
  return video;
}

class VideoListStoreTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
  // The stored titles, newest first; nullopt when nothing is stored.
  std::optional<std::vector<std::string>> titles(TVQGameVideoListStore& store) {
    std::optional<std::vector<std::string>> out;
    bool read = false;
    store.getDiskCacheDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
          read = true;
          const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
          if (!items) return;
          out.emplace();
          for (const auto& item : *items) out->push_back(std::static_pointer_cast<TVQGameVideoItem>(item)->title.description());
        });
    EXPECT_TRUE(runUntil([&] { return read; }));
    return out;
  }
};

TEST_F(VideoListStoreTest, TheHistoryKeepsEachVideoOnceNewestFirstAndLosesNoQuickChange) {
  TVQGameWatchHistoryDataSource history;
  EXPECT_FALSE(titles(history));  // nothing stored: no list
  auto a = storedVideo("1", "A", "961");
  auto b = storedVideo("2", "B", "961");
  // Issued one right after another, without waiting for the cache.
  history.addItemToDiskCache(a);
  history.addItemToDiskCache(b);
  history.addItemToDiskCache(a);
  history.addItemToDiskCache(storedVideo("3", "C", "962"));
  history.deleteDiskCacheWithItem(b);
  EXPECT_EQ(titles(history), (std::vector<std::string>{"C", "A"}));

  // Kept across a new launch of the same install.
  relaunch();
  registerCoreModels();
  TVQGameWatchHistoryDataSource again;
  EXPECT_EQ(titles(again), (std::vector<std::string>{"C", "A"}));

  bool cleared = false;
  again.deleteDiskCacheDataSourceCompletion([&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
    cleared = TVQGameVideoListStore::succeeded(reply);
  });
  ASSERT_TRUE(runUntil([&] { return cleared; }));
  EXPECT_FALSE(titles(again));
}

TEST_F(VideoListStoreTest, BookmarksOfTwoVideosOfOneColumnStayApart) {
  TVQGameChannelDataSource bookmarks;
  bookmarks.addItemToDiskCache(storedVideo("20038", "高光时刻第一期", "961"));
  bookmarks.addItemToDiskCache(storedVideo("20039", "高光时刻第二期", "961"));
  // The same video again, with a title the server has changed since: still one bookmark.
  bookmarks.addItemToDiskCache(storedVideo("20038", "高光时刻第一期（重制）", "961"));
  EXPECT_EQ(titles(bookmarks), (std::vector<std::string>{"高光时刻第二期", "高光时刻第一期"}));

  bookmarks.deleteDiskCacheWithItemsArray({storedVideo("20039", "", "961")});
  EXPECT_EQ(titles(bookmarks), (std::vector<std::string>{"高光时刻第一期"}));
  // The history is a list of its own.
  TVQGameWatchHistoryDataSource history;
  EXPECT_FALSE(titles(history));
}

TEST_F(VideoListStoreTest, EntriesThatDoNotRestoreAreLeftOutAndTheRestIsKept) {
  TVQGameChannelDataSource bookmarks;
  bookmarks.addItemToDiskCache(storedVideo("1", "A", "961"));
  ASSERT_TRUE(titles(bookmarks));
  auto cache = CacheHelper::sharedCache();
  auto stored = cache->jsonForKey(TVQGameChannelDataSource::kCacheKey);
  ASSERT_TRUE(stored && stored->is_array());
  stored->push_back("not a video");
  stored->push_back(nlohmann::json::object({{"$class", "NoSuchClass"}}));
  cache->setJSON(*stored, TVQGameChannelDataSource::kCacheKey);
  EXPECT_EQ(titles(bookmarks), (std::vector<std::string>{"A"}));
  cache->setJSON(nlohmann::json::object({{"broken", true}}), TVQGameChannelDataSource::kCacheKey);
  EXPECT_FALSE(titles(bookmarks));  // a stored value that is no list reads as nothing stored
}

}  // namespace
