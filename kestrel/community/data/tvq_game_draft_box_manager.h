#pragma once
// The draft box: the posts and comments whose upload failed, and those the player kept from
// the composer, as one ordered list of tweet items (newest last) in the object cache
// "tweet_cache" under "failure_tweet", archived so that every field survives a restart.
//
// Every read-change-write runs on the draft box's own serial queue, so that a save from the
// upload queue and a delete from the draft box page never overwrite each other's change.
// Asynchronous operations call their blocks on that queue; synchronous ones wait for it.
// Drafts are found, updated and deleted by `tweetID`. Each write says the number of drafts kept
// (SharedChange `Drafts`, on the main queue) to every screen that shows it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/queue.h"
#include "platform/store/object_cache.h"

class TVQGameTweetItem;

class TVQGameDraftBoxManager {
 public:
  using Items = std::vector<std::shared_ptr<TVQGameTweetItem>>;
  using Completion = std::function<void()>;

  static constexpr const char* kCacheName = "tweet_cache";
  static constexpr const char* kListKey = "failure_tweet";

  static std::shared_ptr<TVQGameDraftBoxManager> manager();
  TVQGameDraftBoxManager();

  std::shared_ptr<store::ObjectCache> tweetCache();
  void setTweetCache(std::shared_ptr<store::ObjectCache> cache);
  const std::shared_ptr<base::Queue>& queue() const { return queue_; }

  // Synchronous.
  long numberOfFailureTweetItem();
  std::shared_ptr<TVQGameTweetItem> findTweetItemByID(const std::string& tweetID);

  // Keeps the item unless an equal one is kept; marks it `isInDraftBox` before returning.
  void saveFailTweetItem(const std::shared_ptr<TVQGameTweetItem>& item, Completion completion);
  // Appends them all, no duplicate check, flag untouched.
  void saveFailTweetItems(const Items& items, Completion completion);
  // Removes the kept item with the item's `tweetID` (and items equal to it); the completion
  // runs also when nothing matched.
  void deleteFailTweetItem(const std::shared_ptr<TVQGameTweetItem>& item, Completion completion);
  void deleteFailTweetItemAtIndex(long index, Completion completion);
  // Removes the kept items with the given `tweetID`s; failure when nothing was ever kept.
  void deleteFailTweetItems(const Items& items, Completion success, Completion failure);
  void clearTweetCache();
  void getTweetCached(std::function<void(const Items&)> success, Completion failure);
  // Copies the new item's clip, pictures, text and assets into the kept item with the
  // `tweetID`; failure (store untouched) when none is kept. Synchronous; blocks on the
  // caller's thread.
  void updateTweetItem(const std::string& tweetID, const std::shared_ptr<TVQGameTweetItem>& newItem,
                       Completion success, Completion failure);

  // The kept list (nothing when never written); for the operations above, on the queue.
  std::optional<Items> readList();

 private:
  void writeList(const Items& items);
  void runSync(const std::function<void()>& block);

  std::shared_ptr<store::ObjectCache> cache_;
  std::shared_ptr<base::Queue> queue_;
};
