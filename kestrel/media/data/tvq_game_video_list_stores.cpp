/*
 * Keeps the two on-device video lists and the player's bookmark flow. Each change to a list goes
 * through changeStoredVideos, which reads the JSON array under the list's key, changes it and
 * writes it back in one block on the shared cache's queue. Reads, whole-list stores and removals
 * go to that same queue, and their completions move to the main run loop. The bookmark flow
 * changes the device list at once, sends the server toggle through one SettlingRequest per article
 * id, and retries once on a contrary answer. It then sets the device to the server's last answer
 * and posts where the video stands.
 */
#include "kestrel/media/data/tvq_game_video_list_stores.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/helpers/settling_request.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "platform/base/class_registry.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/store/object_cache.h"

namespace {

using StoredVideos = std::vector<std::shared_ptr<TVQGameVideoItem>>;

// The list under the key; entries that do not restore as videos are left out (and dropped at
// the next change).
StoredVideos readStoredVideos(store::ObjectCache& cache, const std::string& key, bool* present = nullptr) {
  StoredVideos videos;
  auto stored = cache.jsonForKey(key);
  // Only a stored array counts as present. A missing key or a value that is not an array counts as
  // nothing stored, while an empty array is present with no videos.
  if (present) *present = stored && stored->is_array();
  if (!stored || !stored->is_array()) return videos;
  for (const auto& entry : *stored) {
    if (auto video = JSONModel::unarchiveAs<TVQGameVideoItem>(entry)) videos.push_back(std::move(video));
  }
  return videos;
}

void writeStoredVideos(store::ObjectCache& cache, const std::string& key, const StoredVideos& videos) {
  auto array = nlohmann::json::array();
  for (const auto& video : videos) array.push_back(video->archive());
  // The whole array replaces the old value, so entries that failed to restore are gone after any
  // change.
  cache.setJSON(array, key);
}

std::shared_ptr<TVQGameVideoItem> videoOf(const DataSourceItem& item) {
  // Null when the item is null or is not a TVQGameVideoItem.
  return std::dynamic_pointer_cast<TVQGameVideoItem>(item);
}

// One read-change-store step on the cache's serial queue.
void changeStoredVideos(const std::string& key, std::function<void(StoredVideos&)> change) {
  auto cache = CacheHelper::sharedCache();
  // With no shared cache the change is dropped and nothing is queued.
  if (!cache) return;
  cache->queue()->async([cache, key, change = std::move(change)] {
    auto videos = readStoredVideos(*cache, key);
    change(videos);
    writeStoredVideos(*cache, key, videos);
  });
}

void removeSameVideo(StoredVideos& videos, const TVQGameVideoItem& gone) {
  // Removes every matching entry, not just the first.
  videos.erase(std::remove_if(videos.begin(), videos.end(),
                              [&](const auto& video) { return TVQGameVideoListStore::isSameVideo(*video, gone); }),
               videos.end());
}

}  // namespace

bool TVQGameVideoListStore::isSameVideo(const TVQGameVideoItem& a, const TVQGameVideoItem& b) {
  std::string first = a.aid.description();
  std::string second = b.aid.description();
  // Ids decide only when both are set and print non-empty. An entry with aid "7" against one
  // without an aid falls back to isEqual.
  if (!a.aid.isNil() && !b.aid.isNil() && !first.empty() && !second.empty()) return first == second;
  return a.isEqual(b);
}

bool TVQGameVideoListStore::succeeded(const std::shared_ptr<BaseResponseSerialization>& reply) {
  // The pointer form of any_cast yields null when dataSource is not a bool, so a list reply reads
  // as false.
  const bool* flag = reply ? std::any_cast<bool>(&reply->dataSource) : nullptr;
  return flag && *flag;
}

void TVQGameVideoListStore::getDiskCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                                        DataSourceCompletion completion) {
  auto cache = CacheHelper::sharedCache();
  // Without a cache or a completion nothing is read and the completion is never called.
  if (!cache || !completion) return;
  std::string key = cacheKey_;
  cache->queue()->async([cache, key, request, completion = std::move(completion)] {
    bool present = false;
    auto videos = readStoredVideos(*cache, key, &present);
    base::RunLoop::main().async([present, videos = std::move(videos), key, completion] {
      if (!present) {
        // Nothing stored yields a null reply with the cache's not-in-memory error. A stored empty
        // list instead yields a reply with no items.
        completion(nullptr, base::Error(CacheHelper::kErrorDomain, CacheHelper::kErrorCode, CacheHelper::kNotInMemory));
        return;
      }
      DataSourceItems items(videos.begin(), videos.end());
      completion(BaseResponseSerialization::initStoreWithDataSource(std::move(items), key), std::nullopt);
    });
  });
}

void TVQGameVideoListStore::addItemToDiskCache(const DataSourceItem& item) {
  auto video = videoOf(item);
  if (!video) return;
  // A copy, so that later changes to the caller's model do not reach the queued step.
  auto kept = JSONModel::unarchiveAs<TVQGameVideoItem>(video->archive());
  // A video whose archive does not restore is not added.
  if (!kept) return;
  changeStoredVideos(cacheKey_, [kept](StoredVideos& videos) {
    // The duplicate check runs inside the queued step against the list as stored at that moment,
    // so two quick adds of the same video leave one entry. A listed video keeps its place instead
    // of moving to the front.
    bool listed = std::any_of(videos.begin(), videos.end(), [&](const auto& v) { return isSameVideo(*v, *kept); });
    if (!listed) videos.insert(videos.begin(), kept);
  });
}

void TVQGameVideoListStore::deleteDiskCacheWithItem(const DataSourceItem& item) {
  deleteDiskCacheWithItemsArray(DataSourceItems{item});
}

void TVQGameVideoListStore::deleteDiskCacheWithItemsArray(const DataSourceItems& items) {
  StoredVideos gone;
  for (const auto& item : items) {
    if (auto video = videoOf(item)) {
      if (auto copy = JSONModel::unarchiveAs<TVQGameVideoItem>(video->archive())) gone.push_back(copy);
    }
  }
  // Items that are not videos are skipped, and when none remain no step is queued.
  if (gone.empty()) return;
  changeStoredVideos(cacheKey_, [gone](StoredVideos& videos) {
    for (const auto& video : gone) removeSameVideo(videos, *video);
  });
}

void TVQGameVideoListStore::storeDiskCacheDataSource(std::shared_ptr<BaseResponseSerialization> response) {
  if (!response) return;
  const auto* items = std::any_cast<DataSourceItems>(&response->dataSource);
  if (!items) return;
  StoredVideos videos;
  for (const auto& item : *items) {
    // Items that are not videos are left out of the stored list.
    if (auto video = videoOf(item)) videos.push_back(video);
  }
  std::string key = response->cacheKey.empty() ? cacheKey_ : response->cacheKey;
  auto cache = CacheHelper::sharedCache();
  if (!cache) return;
  // The models are archived on the caller's thread, as they stand now. The write then replaces the
  // whole list, queued behind the changes issued earlier.
  auto array = nlohmann::json::array();
  for (const auto& video : videos) array.push_back(video->archive());
  cache->queue()->async([cache, key, array = std::move(array)] { cache->setJSON(array, key); });
}

void TVQGameVideoListStore::deleteDiskCacheDataSourceCompletion(DataSourceCompletion completion) {
  auto cache = CacheHelper::sharedCache();
  if (!cache) return;
  std::string key = cacheKey_;
  cache->queue()->async([cache, key, completion = std::move(completion)] {
    cache->removeObjectForKey(key);
    // Success is judged by checking for the key after the removal. The removal happens even when
    // there is no completion.
    bool removed = !cache->containsObjectForKey(key);
    if (!completion) return;
    base::RunLoop::main().async([completion, removed] {
      completion(BaseResponseSerialization::initStoreWithDataSource(removed, {}), std::nullopt);
    });
  });
}

namespace {

constexpr long long kBookmarkedNowCode = 13;
constexpr long long kUnbookmarkedNowCode = 14;

void changeBookmarkOnDevice(const std::shared_ptr<TVQGameVideoItem>& video, bool bookmarked) {
  // Without the app manager's list the device is left unchanged.
  auto store = TVQGameAppManager::manager()->myChannelDataSource();
  if (!store) return;
  if (bookmarked) {
    store->addItemToDiskCache(video);
  } else {
    store->deleteDiskCacheWithItem(video);
  }
}

// The device takes the state, and the player hears of it once the store holds it.
void settleBookmark(const std::shared_ptr<TVQGameVideoItem>& video, bool bookmarked) {
  // The check runs on the same queue after this change, so the posted flag is the stored list's
  // state after the change, not the `bookmarked` argument.
  changeBookmarkOnDevice(video, bookmarked);
  std::string aid = video->aid.description();
  TVQGameChannelDataSource::isVideoBookmarked(aid, [aid](bool stored) {
    base::NotificationCenter::defaultCenter().post(
        TVQGameChannelDataSource::kVideoBookmarkDidChangeNotification, nullptr,
        {{TVQGameChannelDataSource::kBookmarkAidKey, aid}, {TVQGameChannelDataSource::kBookmarkedKey, stored}});
  });
}

// Sends the toggle; `retries` more when the server's answer goes against `wanted`. `done`
// tells whether the server holds `wanted` at the end.
void toggleBookmarkAtServer(const std::shared_ptr<TVQGameVideoItem>& video, bool wanted, int retries,
                            std::function<void(const std::string& message)> refused, SettlingRequest<bool>::Done done) {
  TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(
      std::string("4"), video->aid,
      [video, wanted, retries, refused = std::move(refused), done](
          const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        // With no result the code is 0, which falls into the failure branch below.
        const long long code = result ? result->errorcode.longLongValue() : 0;
        if (!result || !result->succeed || (code != kBookmarkedNowCode && code != kUnbookmarkedNowCode)) {
          // Nothing changed at the server on this step: it holds what the device held before
          // the tap (or, refused on the retry, the first answer, which went against the tap).
          settleBookmark(video, !wanted);
          if (refused) refused(result ? result->message.description() : std::string());
          return done(false);
        }
        const bool atServer = code == kBookmarkedNowCode;
        // Example: the tap wants bookmarked, but the server already had it, so the toggle answers
        // 14. With one retry left the toggle is sent again and is expected to answer 13. A second
        // contrary answer with no retries left settles on the server's state and reports false.
        if (atServer != wanted && retries > 0) {
          toggleBookmarkAtServer(video, wanted, retries - 1, refused, done);
          return;
        }
        // The device follows the server's last answer, even when it goes against the tap.
        settleBookmark(video, atServer);
        done(atServer == wanted);
      });
}

// A video's one bookmark request at a time (the heart flips at every tap): a tap while one is
// out is sent when it ends, so the server ends where the last tap left the heart.
SettlingRequest<bool>& videoListStoresBookmarkRequest(const std::string& aid) {
  using Requests = std::map<std::string, SettlingRequest<bool>>;
  static base::SingletonSlot<Requests> slot;
  // A map entry is made empty on the first use of an aid. The reference stays valid because map
  // nodes do not move when others are added.
  return (*slot.get([] { return std::make_shared<Requests>(); }))[aid];
}

}  // namespace

void TVQGameChannelDataSource::bookmarkVideoFromPlayer(const std::shared_ptr<TVQGameVideoItem>& video, bool selected,
                                                        std::function<void(const std::string& message)> refused) {
  if (!video) return;
  // The device list changes before the server is asked, so the list reflects the tap at once.
  changeBookmarkOnDevice(video, selected);
  videoListStoresBookmarkRequest(video->aid.description())
      .set(selected, [video, refused = std::move(refused)](bool wanted, SettlingRequest<bool>::Done done) {
        // Each exchange allows one retry for an answer that goes against the tap.
        toggleBookmarkAtServer(video, wanted, 1, refused, std::move(done));
      });
}

void TVQGameChannelDataSource::isVideoBookmarked(const std::string& aid, std::function<void(bool)> answer) {
  auto store = TVQGameAppManager::manager()->myChannelDataSource();
  // Without the list or an answer callback nothing is read and no answer comes.
  if (!store || !answer) return;
  store->getDiskCacheDataSourceWithRequestSerializer(
      nullptr, [aid, answer](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
        bool listed = false;
        // An empty aid never matches, and a failed read gives no videos, so the answer is false.
        for (const auto& video : videosOf(reply)) listed = listed || (!aid.empty() && video->aid.description() == aid);
        answer(listed);
      });
}

void registerVideoListStores() {
  base::runRegistrationOnce("kestrel.media.videoLists", [] {
    base::ClassRegistry::add<void, TVQGameChannelDataSource>("TVQGameChannelDataSource");
    base::ClassRegistry::add<void, TVQGameWatchHistoryDataSource>("TVQGameWatchHistoryDataSource");
  });
}

std::vector<std::shared_ptr<TVQGameVideoItem>> TVQGameVideoListStore::videosOf(const std::shared_ptr<BaseResponseSerialization>& reply) {
  std::vector<std::shared_ptr<TVQGameVideoItem>> videos;
  const auto* items = reply ? std::any_cast<DataSourceItems>(&reply->dataSource) : nullptr;
  // A null reply, or one whose dataSource is not a list of items, loops over an empty list.
  for (const auto& item : items ? *items : DataSourceItems{}) {
    if (auto video = std::dynamic_pointer_cast<TVQGameVideoItem>(item)) videos.push_back(std::move(video));
  }
  return videos;
}
