#pragma once
// The two lists of videos kept on the device: the bookmarked videos (TVQGameChannelDataSource,
// "vu.zer.velmorin.tvqgame.mychannel.cache") and the watch history
// (TVQGameWatchHistoryDataSource, "vu.zer.velmorin.tvqgame.watchhistory.cache"), each an
// ordered list of TVQGameVideoItem in the shared object cache, newest first, each video once.
//
// Two entries are the same video when both carry an article id ("aid") and the ids are
// equal; entries without one are compared field by field. One owner changes each list:
// every add and delete reads the stored list, changes it and stores it in one step on the
// object cache's serial queue, so changes issued one after another are applied in that order,
// each on the list the previous one stored, and none is lost. Reads are queued behind the
// changes issued before them. Completions run on the main queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/database/base_data_source.h"

class TVQGameVideoItem;

class TVQGameVideoListStore : public BaseDataSource {
 public:
  explicit TVQGameVideoListStore(std::string cacheKey) : cacheKey_(std::move(cacheKey)) {}
  const std::string& cacheKey() const { return cacheKey_; }

  // The stored list as a BaseResponseSerialization whose dataSource holds DataSourceItems
  // (TVQGameVideoItem each); no reply and the cache's error when nothing is stored.
  void getDiskCacheDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                   DataSourceCompletion completion) override;
  // At the front, unless the same video is listed already (it keeps its place).
  void addItemToDiskCache(const DataSourceItem& item) override;
  void deleteDiskCacheWithItem(const DataSourceItem& item) override;
  void deleteDiskCacheWithItemsArray(const DataSourceItems& items) override;
  // Stores the holder's DataSourceItems under the holder's key (this list's key when empty).
  void storeDiskCacheDataSource(std::shared_ptr<BaseResponseSerialization> response) override;
  // Removes the whole list; the completion gets a reply whose dataSource holds the success
  // flag (bool), and no error.
  void deleteDiskCacheDataSourceCompletion(DataSourceCompletion completion) override;

  // Whether two entries are the same video (above).
  static bool isSameVideo(const TVQGameVideoItem& a, const TVQGameVideoItem& b);
  // The videos of a read's reply (none without one).
  static std::vector<std::shared_ptr<TVQGameVideoItem>> videosOf(const std::shared_ptr<BaseResponseSerialization>& reply);
  // The flag of deleteDiskCacheDataSourceCompletion's reply.
  static bool succeeded(const std::shared_ptr<BaseResponseSerialization>& reply);

 private:
  std::string cacheKey_;
};

class TVQGameChannelDataSource : public TVQGameVideoListStore {
 public:
  static constexpr const char* kCacheKey = "vu.zer.velmorin.tvqgame.mychannel.cache";
  TVQGameChannelDataSource() : TVQGameVideoListStore(kCacheKey) {}

  // Posted on the main queue whenever a tap of the player's favourite button has settled where
  // a video stands, with the user info kBookmarkAidKey (text) and kBookmarkedKey (bool). The
  // player's heart follows it.
  static constexpr const char* kVideoBookmarkDidChangeNotification = "TVQGameVideoBookmarkDidChange";
  static constexpr const char* kBookmarkAidKey = "aid";
  static constexpr const char* kBookmarkedKey = "bookmarked";

  // The player's favourite button: a selected button adds the video to the bookmarked videos
  // of the app manager, otherwise it comes off; then the community API is told
  // ("user_bookmark", type "4", the video's own "aid" as the mark id, so that each video of a
  // column is bookmarked on its own). The server toggles and answers where the video now stands
  // (13 bookmarked, 14 not); an answer against the tap (the two disagreed before it) is sent
  // again once, so that the tap's choice holds on both. The device then follows the server's
  // last answer; a refusal or a failed transfer undoes the change on the device (the server
  // kept what it had) and `refused` gets the reply's message. Either way the settled state is
  // posted (kVideoBookmarkDidChangeNotification).
  static void bookmarkVideoFromPlayer(const std::shared_ptr<TVQGameVideoItem>& video, bool selected,
                                      std::function<void(const std::string& message)> refused);
  // Whether the video of that article id is among the bookmarked videos of the app manager;
  // the answer comes on the main queue, behind the changes issued before.
  static void isVideoBookmarked(const std::string& aid, std::function<void(bool)> answer);
};

class TVQGameWatchHistoryDataSource : public TVQGameVideoListStore {
 public:
  static constexpr const char* kCacheKey = "vu.zer.velmorin.tvqgame.watchhistory.cache";
  TVQGameWatchHistoryDataSource() : TVQGameVideoListStore(kCacheKey) {}
};

// Registers both classes for the app manager (TVQGameAppManager::myChannelDataSource and
// watchHistoryDataSource).
void registerVideoListStores();
