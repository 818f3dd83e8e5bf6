/*
 * Carries each post and comment from the composer to the server. takeIn refuses null items and ids
 * already listed, and stamps a writer. Posts then wait in operationQueue_, with currentPost_
 * marking the head in flight, while comments go straight into comments_. uploadTweetItem uploads
 * the clip and pictures, and createItem sends the create request. The success or failure handler
 * then ends the item through stopTracking before its notifications go out and uploadNextItem
 * starts the next post. Failures land in the draft box through keepInDraftBox, and successes move
 * the shared counts and, for drafts, remove the stored draft.
 */
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/data/tvq_post_tweet_data_source.h"
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/clock.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/media/audio/audio_player.h"
#include "platform/net/http_operation.h"

namespace {

// False both when images is unset and when it is an empty list; such an item uploads no pictures
// and moves no works count.
bool hasPictureItems(const TVQGameTweetItem& item) { return item.images && !item.images->empty(); }

// A nil tweetID gives the empty text, which isPublishing never matches, so items without an id are
// never refused as duplicates.
std::string uploadTweetIDOf(const TVQGameTweetItem& item) {
  return item.tweetID.isNil() ? std::string() : item.tweetID.description();
}

// The uid of the account that wrote the item, when the device knows it.
std::optional<std::string> uploadWriterUID(const TVQGameTweetItem& item) {
  // The current user wins when the item names no account or names the current one; otherwise the
  // device's stored users are searched by account text. Once the current user matches, a missing
  // or empty uid gives nothing and no further search is made.
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  const std::string account = item.account.isNil() ? std::string() : item.account.description();
  auto uidOf = [](const auto& user) -> std::optional<std::string> {
    if (!user || user->uid.isNil() || user->uid.description().empty()) return std::nullopt;
    return user->uid.description();
  };
  auto me = accounts->currentUser();
  if (me && (account.empty() || me->account.description() == account)) return uidOf(me);
  for (const auto& user : accounts->usersArray()) {
    if (user && user->account.description() == account) return uidOf(user);
  }
  return std::nullopt;
}

void postPublishing(const char* name, std::shared_ptr<void> object) {
  base::NotificationCenter::defaultCenter().post(name, std::move(object));
}

}  // namespace

std::shared_ptr<TVQGameTweetUploadManager> TVQGameTweetUploadManager::manager() {
  static base::SingletonSlot<TVQGameTweetUploadManager> slot;
  return slot.get();
}

// operationQueue_ still holds the post in flight, because stopTracking erases it only at its end,
// so waiting and uploading posts both match here, as do comments in flight.
bool TVQGameTweetUploadManager::isPublishing(const std::string& tweetID) const {
  if (tweetID.empty()) return false;
  auto same = [&tweetID](const Item& item) { return item && uploadTweetIDOf(*item) == tweetID; };
  return std::any_of(operationQueue_.begin(), operationQueue_.end(), same) ||
         std::any_of(comments_.begin(), comments_.end(), same);
}

bool TVQGameTweetUploadManager::belongsToAnotherAccount(const TVQGameTweetItem& item) {
  // An item without a writer is never counted as another account's.
  return !item.account.isNil() && !AskedAccount(item.account.description()).isCurrent();
}

bool TVQGameTweetUploadManager::takeIn(const Item& item) {
  // The duplicate check runs before the account is stamped, and the queued notification carries
  // the id text, which is empty for an item without one.
  if (!item || isPublishing(uploadTweetIDOf(*item))) return false;
  // Without a writer yet, it is the current account's: published (and kept) as that account's.
  if (item->account.isNil()) {
    if (auto account = AccountSession::currentAccountName()) item->account = ModelValue(*account);
  }
  postPublishing(kUploadTweetQueuedNotification, std::make_shared<std::string>(uploadTweetIDOf(*item)));
  return true;
}

bool TVQGameTweetUploadManager::addTweetItemToQueue(const Item& item) {
  if (!takeIn(item)) return false;
  // Pushed before uploadNextItem, which starts it only when no post is in flight and it is the
  // head.
  operationQueue_.push_back(item);
  uploadNextItem();
  return true;
}

bool TVQGameTweetUploadManager::uploadTweetItemDirectly(const Item& item) {
  if (!takeIn(item)) return false;
  // Comments never touch currentPost_, so one may run beside a post and several may run together.
  comments_.push_back(item);
  uploadTweetItem(item);
  return true;
}

void TVQGameTweetUploadManager::uploadNextItem() {
  if (currentPost_ || operationQueue_.empty()) return;
  // The head stays in operationQueue_ while it runs, so isPublishing keeps seeing it and
  // clearOperationQueue keeps it.
  currentPost_ = operationQueue_.front();
  auto next = currentPost_;  // a copy: its end resets currentPost_
  // When the item fails at once (a clip that cannot be decoded), failureOperation ends it and
  // calls uploadNextItem again before this call returns, so waiting posts can start one after
  // another in a chain.
  uploadTweetItem(next);
}

void TVQGameTweetUploadManager::clearOperationQueue() {
  // The post in flight stays listed until it ends.
  std::erase_if(operationQueue_, [this](const Item& item) { return item != currentPost_; });
}

void TVQGameTweetUploadManager::stopTracking(const Item& item) {
  // Matched by pointer identity, not by tweetID; an item that is in neither list is ignored.
  if (item == currentPost_) {
    currentPost_.reset();
    if (auto it = std::find(operationQueue_.begin(), operationQueue_.end(), item); it != operationQueue_.end()) {
      operationQueue_.erase(it);
    }
  } else if (auto it = std::find(comments_.begin(), comments_.end(), item); it != comments_.end()) {
    comments_.erase(it);
  }
}

void TVQGameTweetUploadManager::uploadTweetItem(const Item& item) {
  // A post is its writer's work: its notices and rewards reach the player while the writer is
  // current, whatever page is shown.
  base::ReplyScope::Entered writer(std::make_shared<ReplyPage::AccountScope>(
                                       item->account.isNil() ? AskedAccount() : AskedAccount(item->account.description())),
                                   true);
  auto self = shared_from_this();
  // With nothing to upload, the create request goes out at once with empty attachment text.
  if (!hasPictureItems(*item) && !item->audioItem) {
    createItem(item, std::string());
    return;
  }
  TDUploadItems files;
  std::string soundTime;
  if (item->audioItem) {
    const auto& data = item->audioItem->data;
    auto player = media::AudioPlayer::createWithData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // The clip's bytes are decoded only to read its duration for the attachment text; bytes that
    // cannot be decoded fail the whole item before any file is sent.
    if (!player) {
      failureOperation(item);
      return;
    }
    soundTime = TVQPostTweetDataSource::soundTimeText((*player.value)->duration());
    // The clip goes first in the file list, then the pictures in their stored order; hasClip and
    // the duration text reach attachmentJSON together with the records.
    files.push_back(item->audioItem);
  }
  if (item->images) {
    for (const auto& image : *item->images) files.push_back(image);
  }
  bool hasClip = static_cast<bool>(item->audioItem);
  auto notices = TVQUploadNotificationManager::manager();
  // The progress notice shows 0% before any byte is sent, then follows the upload's progress
  // callback.
  notices->showPostTweetProgressNotification(0);
  TDUploadMultiService::uploadDatas(
      files, [notices](double progress) { notices->showPostTweetProgressNotification(static_cast<float>(progress)); },
      [self, item, hasClip, soundTime](const std::vector<TDAttachment>& records) {
        self->createItem(item, TVQPostTweetDataSource::attachmentJSON(records, hasClip, soundTime));
      },
      [self, item] { self->failureOperation(item); });
}

void TVQGameTweetUploadManager::createItem(const Item& item, const std::string& attachments) {
  auto self = shared_from_this();
  auto parameters = TVQPostTweetDataSource::createParameters(*item, attachments);
  // tweetType 1 is a comment; any other value is sent as a post.
  if (item->tweetType == 1) {
    TVQPostTweetDataSource::commentWithParam(
        parameters, [self, item, asked = askOrder()](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                     const std::optional<base::Error>& error) {
          if (result && !error) {
            self->commentSucceeded(item, result, asked);
          } else {
            self->commentFailed(item, error);
          }
        });
    return;
  }
  auto operation = TVQPostTweetDataSource::postTweetWithParam(
      parameters, [self, item, asked = askOrder()](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                   const std::optional<base::Error>& error) {
        if (result && !error) {
          self->postSucceeded(item, result, asked);
        } else {
          // A failed post gets this HUD on top of failureOperation's status-bar notice; a failed
          // comment goes through commentFailed instead.
          UIViewControllerAdditions::showHUDInWindow("创建帖子失败");
          self->failureOperation(item);
        }
      });
  operation->start();
}

void TVQGameTweetUploadManager::showTweetTaskFormatString(const Item& /*item*/,
                                                          const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
  if (result && result->hasTaskString()) result->showTaskHUD();
}

void TVQGameTweetUploadManager::postSucceeded(const Item& item, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                              unsigned long long asked) {
  // One post more in its channel and of its writer, on every screen that counts them.
  if (!item->targetID.isNil()) SharedChange::post(SharedChange::Kind::ChannelPosts, item->targetID.description(), "1", asked);
  // The writer's counts move only when the writer's uid is known on this device, and the works
  // count moves only for a post with pictures.
  if (auto writer = uploadWriterUID(*item)) {
    SharedChange::post(SharedChange::Kind::PlayerPosts, *writer, "1", asked);
    if (hasPictureItems(*item)) SharedChange::post(SharedChange::Kind::PlayerWorks, *writer, "1", asked);
  }
  showTweetTaskFormatString(item, result);
  TVQUploadNotificationManager::manager()->showPostTweetSuccessNotification();
  auto self = shared_from_this();
  // The next post starts only once the draft box has let go of this one.
  TVQGameDraftBoxManager::manager()->deleteFailTweetItem(item, [self, item] {
    // The end is moved onto the main queue, whatever queue the draft box answers on, so the lists
    // are changed only there.
    base::RunLoop::main().async([self, item] {
      self->stopTracking(item);
      postPublishing(kUploadTweetSuccessNotification, std::make_shared<std::string>(uploadTweetIDOf(*item)));
      self->uploadNextItem();
    });
  });
}

void TVQGameTweetUploadManager::commentSucceeded(const Item& item, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                 unsigned long long asked) {
  // One comment more on its post, on every screen that counts them (the post page among them),
  // and on the record it was written for, which its pages copy the count from.
  if (!item->targetID.isNil()) SharedChange::post(SharedChange::Kind::PostComments, item->targetID.description(), "1", asked);
  if (item->feedItem) CountStep<TVQGameFeedItem>::told(*item->feedItem, &TVQGameFeedItem::commentCount, 1, asked);
  // A comment ends before the draft box is touched; unlike a post, no later upload waits for its
  // draft to go.
  stopTracking(item);
  // Progress 1 shows the full notice, which the notification manager gives a dismiss delay of 1.
  TVQUploadNotificationManager::manager()->showPostTweetProgressNotification(1);
  if (result && result->hasTaskString()) {
    result->showTaskHUD();
  } else {
    UIViewControllerAdditions::showHUDInWindow("评论成功");
  }
  // Only a comment sent from the draft box has a stored draft to delete, and its success
  // notification waits for that delete.
  if (item->isInDraftBox) {
    TVQGameDraftBoxManager::manager()->deleteFailTweetItem(item, [item] {
      base::RunLoop::main().async(
          [item] { postPublishing(kUploadTweetSuccessNotification, std::make_shared<std::string>(uploadTweetIDOf(*item))); });
    });
  }
  // The comment rate limit counts from here.
  base::UserDefaults::standard()->setDouble("com.posttime", base::Clock::now());
  // Posted with the comment's feed item, which may be null.
  postPublishing(kCommentSuccessNotification, item->feedItem);
  // Comments hold no place in the queue, so this starts a post only if none is in flight.
  uploadNextItem();
}

void TVQGameTweetUploadManager::commentFailed(const Item& item, const std::optional<base::Error>& error) {
  stopTracking(item);
  // The progress notice is closed at full progress, just as on success, before the HUD gives the
  // reason.
  TVQUploadNotificationManager::manager()->showPostTweetProgressNotification(1);
  // Nothing typed is lost: the comment waits in the draft box, and the notice says where, in one
  // sentence with why it failed.
  UIViewControllerAdditions::showHUDInWindow(
      joinedSentences(error ? failureText(*error) : std::string("评论失败"), kCommentKeptInDraftsText));
  postPublishing(kCommentFailureNotification, nullptr);
  // Kept with its post id and feed item, so that a resend raises the post's count.
  keepInDraftBox(item);
  uploadNextItem();
}

// Takes the item by value, because stopTracking may drop the last list's reference while the rest
// of this method still uses it.
void TVQGameTweetUploadManager::failureOperation(Item item) {
  stopTracking(item);
  TVQUploadNotificationManager::manager()->showPostTweetFailureNotification();
  keepInDraftBox(item);
  // Only comments also post the comment failure notification; the upload failure notification,
  // carrying the item itself, goes out for both.
  if (item->tweetType == 1) postPublishing(kCommentFailureNotification, nullptr);
  postPublishing(kUploadTweetFailureNotification, item);
  uploadNextItem();
}

void TVQGameTweetUploadManager::keepInDraftBox(const Item& item) {
  auto drafts = TVQGameDraftBoxManager::manager();
  // A fresh item is saved as a new draft, with no completion.
  if (!item->isInDraftBox) {
    drafts->saveFailTweetItem(item, nullptr);
    return;
  }
  // A draft sent again keeps what it was sent with (edits made in the composer included); one
  // deleted from the box while it was on its way is kept again.
  bool kept = true;
  // kept turns false only if the draft box calls the last callback, and it is read right after the
  // call returns; in that case the item is saved as a new draft.
  drafts->updateTweetItem(uploadTweetIDOf(*item), item, nullptr, [&kept] { kept = false; });
  if (!kept) drafts->saveFailTweetItem(item, nullptr);
}
