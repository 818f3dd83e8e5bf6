/*
 * Maps a post cell's taps to pages pushed for its list, and applies SharedChange events to the
 * models the screens hold. Each change namespace pairs an observe, which subscribes an owner to
 * certain kinds of change, with apply functions. These match a record by change.key and update its
 * flags or counts. The list and row variants run apply over every entry, so duplicate records of
 * one item all change. They report whether anything changed, which tells the caller whether to
 * reload. Counts step through CountStep with change.asked, so a record read after the change was
 * asked is not stepped again.
 */
#include "kestrel/community/views/post_cell_actions.h"

#include <algorithm>

#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace TVQGamePostCellActions {

void openAuthor(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  auto navigation = list.navigationController();
  // Nothing happens without a post on the cell, a navigation controller, or a profile page to
  // push.
  if (!post || !navigation) return;
  auto page = makeUserProfilePage(post->userID.description());
  if (!page) return;
  page->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(page, true);
}

void openChannel(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell) {
  auto post = cell.feedItem();
  if (post && post->channelItem) {
    // shared_from_this needs the list controller to be owned by a shared_ptr.
    TVQGameNavigationManager::navigationToChannelWithChannelItem(
        post->channelItem, std::static_pointer_cast<ui::ViewController>(list.shared_from_this()));
  }
}

void openPhotos(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
  if (auto post = cell.feedItem()) {
    VRPhotoBrowserController::showPhotoBrowserWithFeedItem(post, photoIndex,
                                                           std::static_pointer_cast<ui::ViewController>(list.shared_from_this()));
  }
}

}  // namespace TVQGamePostCellActions

namespace TVQGamePostChanges {

void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed) {
  // The same callback is registered for each of the three kinds, so it is copied rather than
  // moved.
  for (auto kind : {SharedChange::Kind::PostDeleted, SharedChange::Kind::PostLike, SharedChange::Kind::PostComments}) {
    SharedChange::observe(owner, kind, changed);
  }
}

bool apply(TVQGameFeedItem& record, const SharedChange::Change& change) {
  // Records are matched by the text of their feed id; a change for another post reports false and
  // touches nothing.
  if (record.feedID.description() != change.key) return false;
  if (change.kind == SharedChange::Kind::PostLike) {
    const bool liked = change.value == "1";
    // A like the record already shows is not counted twice, and neither is a withdrawal it already
    // shows.
    if (record.isDigg == liked) return false;
    record.isDigg = liked;
    // The count moves by one and is held at zero: a like on "12" gives "13", and a withdrawal on
    // "0" stays "0".
    record.diggCount = std::to_string(std::max(0LL, record.diggCount.longLongValue() + (liked ? 1 : -1)));
    return true;
  }
  if (change.kind == SharedChange::Kind::PostComments) {
    return CountStep<TVQGameFeedItem>::told(record, &TVQGameFeedItem::commentCount, change.step(), change.asked);
  }
  // Deletion and the other kinds change nothing on a single record; the list and row functions
  // take deleted posts out.
  return false;
}

bool applyToList(std::vector<std::shared_ptr<TVQGameFeedItem>>& records, const SharedChange::Change& change) {
  if (change.kind == SharedChange::Kind::PostDeleted) {
    const auto before = records.size();
    // Every record of the deleted post is removed, duplicates included; null entries stay.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const auto& record) { return record && record->feedID.description() == change.key; }),
                  records.end());
    return records.size() != before;
  }
  bool changed = false;
  // apply sits to the left of ||, so it runs on every record instead of stopping at the first
  // change.
  for (const auto& record : records) changed = (record && apply(*record, change)) || changed;
  return changed;
}

bool applyToRows(std::vector<std::any>& rows, const SharedChange::Change& change) {
  // Only rows holding a shared_ptr<JSONModel> whose object is a TVQGameFeedItem are treated as
  // posts. Other rows are never changed or removed.
  auto postOf = [](const std::any& row) -> std::shared_ptr<TVQGameFeedItem> {
    const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&row);
    return model ? std::dynamic_pointer_cast<TVQGameFeedItem>(*model) : nullptr;
  };
  if (change.kind == SharedChange::Kind::PostDeleted) {
    const auto before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const std::any& row) {
                                auto post = postOf(row);
                                return post && post->feedID.description() == change.key;
                              }),
               rows.end());
    return rows.size() != before;
  }
  bool changed = false;
  for (const auto& row : rows) {
    if (auto post = postOf(row)) changed = apply(*post, change) || changed;
  }
  return changed;
}

}  // namespace TVQGamePostChanges

namespace TVQGameCommentChanges {

bool apply(TVQGameCommentItem& comment, const SharedChange::Change& change) {
  // Only like changes keyed by this comment's id apply; the step follows the same once-only and
  // at-least-zero rules as a post's like.
  if (change.kind != SharedChange::Kind::CommentLike || comment.commentID.description() != change.key) return false;
  const bool liked = change.value == "1";
  if (comment.isDigg == liked) return false;
  comment.isDigg = liked;
  comment.diggCount = std::to_string(std::max(0LL, comment.diggCount.longLongValue() + (liked ? 1 : -1)));
  return true;
}

}  // namespace TVQGameCommentChanges

namespace TVQGameChannelChanges {

void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed) {
  SharedChange::observe(owner, SharedChange::Kind::ChannelPosts, std::move(changed));
}

bool apply(TVQGameChannelItem& channel, const SharedChange::Change& change) {
  if (change.kind != SharedChange::Kind::ChannelPosts || channel.channelID.description() != change.key) return false;
  // Only post-count changes keyed by this channel's id step its feed_num.
  return CountStep<TVQGameChannelItem>::told(channel, &TVQGameChannelItem::feed_num, change.step(), change.asked);
}

bool applyToList(const std::vector<std::shared_ptr<TVQGameChannelItem>>& channels, const SharedChange::Change& change) {
  bool changed = false;
  for (const auto& channel : channels) changed = (channel && apply(*channel, change)) || changed;
  return changed;
}

// The vector is const, but the channels its rows point to are changed in place.
bool applyToRows(const std::vector<std::any>& rows, const SharedChange::Change& change) {
  bool changed = false;
  for (const auto& row : rows) {
    std::shared_ptr<TVQGameChannelItem> channel;
    // Rows of either pointer form are accepted; any other row gives a null channel and is skipped.
    if (const auto* model = std::any_cast<std::shared_ptr<JSONModel>>(&row)) {
      channel = std::dynamic_pointer_cast<TVQGameChannelItem>(*model);
    } else if (const auto* typed = std::any_cast<std::shared_ptr<TVQGameChannelItem>>(&row)) {
      channel = *typed;
    }
    changed = (channel && apply(*channel, change)) || changed;
  }
  return changed;
}

}  // namespace TVQGameChannelChanges

namespace TVQGamePlayerChanges {

void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed) {
  for (auto kind : {SharedChange::Kind::Follow, SharedChange::Kind::PlayerPosts, SharedChange::Kind::PlayerWorks}) {
    SharedChange::observe(owner, kind, changed);
  }
}

bool apply(TVQGameChannelUserProfileChannelUserInfoModel& player, const std::optional<std::string>& me,
           const SharedChange::Change& change) {
  using Player = TVQGameChannelUserProfileChannelUserInfoModel;
  const std::string uid = player.uid.description();
  // A follow is handled before the uid check because it touches two players: change.key is the
  // followed player and `me` is the follower.
  if (change.kind == SharedChange::Kind::Follow) {
    const long long step = change.value == "1" ? 1 : -1;
    bool changed = false;
    if (uid == change.key) {
      // The followed player's fans, counted once as the follow state moves (an "already followed"
      // the profile showed moves nothing).
      const bool followed = player.is_follow.longLongValue() != 0;
      // Fans move only when the follow state flips. The result is true whenever the state flips,
      // whatever told reports.
      if (followed != (step > 0)) {
        player.is_follow = ModelValue::integer(step > 0 ? 1 : 0);
        CountStep<Player>::told(player, &Player::fans_num, step, change.asked);
        changed = true;
      }
    } else if (me && uid == *me) {
      // The follower's own profile: one following more or less.
      changed = CountStep<Player>::told(player, &Player::follow_num, step, change.asked);
    }
    return changed;
  }
  // Every other kind applies only to the player whose uid is the key.
  if (uid != change.key) return false;
  if (change.kind == SharedChange::Kind::PlayerPosts) {
    return CountStep<Player>::told(player, &Player::feed_list_total, change.step(), change.asked);
  }
  if (change.kind == SharedChange::Kind::PlayerWorks) {
    // The works count is a plain number of the profile: stepped as the other counts are (its
    // count told apart by a place no field has).
    ModelValue works = ModelValue::integer(player.collections_list_total);
    const bool moved = CountStep<Player>::toldValue(player, works, -1, change.step(), change.asked);
    // The value is written back whether or not it moved; an unchanged count round-trips as the
    // same number.
    player.collections_list_total = static_cast<std::int32_t>(works.longLongValue());
    return moved;
  }
  return false;
}

}  // namespace TVQGamePlayerChanges
