#pragma once
// What the lists of posts answer to their post cells, the community's and the personal centre's.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/core/helpers/shared_change.h"

class TVQGameChannelItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQGameCommentItem;

namespace ui {
class ViewController;
}

// What the lists of posts answer to their post cells, on behalf of `list`: the author's profile,
// the post's channel, the post's pictures from the tapped one.
namespace TVQGamePostCellActions {
void openAuthor(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell);
void openChannel(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell);
void openPhotos(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell, long photoIndex);
}  // namespace TVQGamePostCellActions

// What the lists of posts take in of the changes made to their posts anywhere (a post deleted,
// liked or its like withdrawn, a comment written or deleted), whether the page that made the
// change is still there or not: each list shows the change on its own records of the post.
namespace TVQGamePostChanges {
// Calls `changed` with each such change for as long as `owner` lives.
void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed);
// The change on one record of its post (`change.key` is the post's id): a like and its count (a
// like the record already shows is not counted again), the comment count's step (taken by a
// record read before the change was asked, once: `CountStep::told`). Whether what the row shows
// changed.
bool apply(TVQGameFeedItem& record, const SharedChange::Change& change);
// The change on a list of records: the post's records taken out when it was deleted, else changed.
// Whether the list changed.
bool applyToList(std::vector<std::shared_ptr<TVQGameFeedItem>>& records, const SharedChange::Change& change);
// The same on a list's rows of models (`std::shared_ptr<JSONModel>`), its posts among them.
bool applyToRows(std::vector<std::any>& rows, const SharedChange::Change& change);
}  // namespace TVQGamePostChanges

// What the rows of a comment take in of its likes made anywhere.
namespace TVQGameCommentChanges {
// The like on one record of its comment (`change.key` is the comment's id), counted once: a like
// the record already shows is not counted again. Whether it changed.
bool apply(TVQGameCommentItem& comment, const SharedChange::Change& change);
}  // namespace TVQGameCommentChanges

// What the screens that show a channel's post count (its page's header, the lists of channels)
// take in of the posts published in it or deleted from it anywhere.
namespace TVQGameChannelChanges {
// Calls `changed` with each such change for as long as `owner` lives.
void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed);
// The step on one record of its channel (`change.key` is the channel's id). Whether it moved.
bool apply(TVQGameChannelItem& channel, const SharedChange::Change& change);
bool applyToList(const std::vector<std::shared_ptr<TVQGameChannelItem>>& channels, const SharedChange::Change& change);
// The same on a list's rows (a `std::shared_ptr<JSONModel>` or `std::shared_ptr<TVQGameChannelItem>` each).
bool applyToRows(const std::vector<std::any>& rows, const SharedChange::Change& change);
}  // namespace TVQGameChannelChanges

// What the screens that show a player's counts (a profile: followings, fans, posts, works) and
// follow state take in of the follows and the posts made anywhere.
namespace TVQGamePlayerChanges {
// Calls `changed` with each such change for as long as `owner` lives.
void observe(const std::shared_ptr<void>& owner, std::function<void(const SharedChange::Change&)> changed);
// The change on one record of a player, `me` the uid of the current account (a follow moves the
// followed player's fans and state, and the follower's followings). Whether what it shows changed.
bool apply(TVQGameChannelUserProfileChannelUserInfoModel& player, const std::optional<std::string>& me,
           const SharedChange::Change& change);
}  // namespace TVQGamePlayerChanges
