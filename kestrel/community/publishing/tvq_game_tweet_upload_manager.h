#pragma once
// The one publisher of posts and comments. Posts wait in a first-in-first-out list and go
// one at a time; comments go at once, beside a running post, and are tracked apart, so a
// comment's end never touches the running post. For each item: the clip and the pictures
// go to the image host (one token request for all files, then the files in order), then
// "create_feed" or "create_comment". A post or comment that fails is kept in the draft box
// (with its post id and feed item, so that a resend raises the right count) and the others
// keep their place in the list. An item whose `tweetID` is already waiting or uploading is
// refused, so one draft never becomes two posts. An item belongs to the account that wrote it:
// it is published with that account's token even when another account is current by the time
// its uploads end. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/network/upload/td_upload_service.h"

class TVQGameTweetItem;
class TVQGameNormalHttpResponseResult;

inline constexpr const char* kUploadTweetSuccessNotification = "notification_upload_tweet_success";
inline constexpr const char* kUploadTweetFailureNotification = "notification_upload_tweet_failure";
inline constexpr const char* kCommentSuccessNotification = "notification_comment_success";
inline constexpr const char* kCommentFailureNotification = "notification_comment_failure";
// An item was taken in (posted with its `tweetID` text): the draft box shows it as sending.
inline constexpr const char* kUploadTweetQueuedNotification = "notification_upload_tweet_queued";
// Said after a failed comment's reason: it waits in the draft box to be sent again.
inline constexpr const char* kCommentKeptInDraftsText = "评论已存入草稿箱";

class TVQGameTweetUploadManager : public std::enable_shared_from_this<TVQGameTweetUploadManager> {
 public:
  using Item = std::shared_ptr<TVQGameTweetItem>;

  static std::shared_ptr<TVQGameTweetUploadManager> manager();

  // A post (or a resend from the draft box): queued; it starts when nothing is in flight.
  // False (nothing done) when an item of the same `tweetID` is waiting or uploading.
  bool addTweetItemToQueue(const Item& item);
  // A comment: starts at once, outside the list; refused as above.
  bool uploadTweetItemDirectly(const Item& item);
  // The item was written by another account than the current one (the draft box neither resends
  // nor opens such a draft).
  static bool belongsToAnotherAccount(const TVQGameTweetItem& item);
  // An item of that `tweetID` is waiting or uploading.
  bool isPublishing(const std::string& tweetID) const;
  // Starts the head of the list when no post is in flight.
  void uploadNextItem();
  void clearOperationQueue();

  const std::vector<Item>& operationQueue() const { return operationQueue_; }
  // A post is in flight.
  bool isUploading() const { return static_cast<bool>(currentPost_); }
  size_t commentsInFlight() const { return comments_.size(); }

 private:
  void uploadTweetItem(const Item& item);
  void createItem(const Item& item, const std::string& attachments);
  // `asked`: the order "create_feed" or "create_comment" left in; the counts the item moves (its
  // channel's and its writer's posts, its post's comments) are said with it.
  void postSucceeded(const Item& item, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                     unsigned long long asked);
  void commentSucceeded(const Item& item, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                        unsigned long long asked);
  void commentFailed(const Item& item, const std::optional<base::Error>& error);
  // The failure road: the item to the draft box, the notice and the notifications.
  void failureOperation(Item item);
  // A new item goes into the draft box; one from it has the stored draft take its content.
  void keepInDraftBox(const Item& item);
  // The item's end: it leaves the list (or the comments), so that the notifications that
  // follow see it gone.
  void stopTracking(const Item& item);
  // Accepts an item unless one of its `tweetID` is waiting or uploading.
  bool takeIn(const Item& item);
  void showTweetTaskFormatString(const Item& item, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result);

  std::vector<Item> operationQueue_;
  Item currentPost_;
  std::vector<Item> comments_;
};
