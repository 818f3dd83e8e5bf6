#pragma once
// A change to what several screens show (a player followed, an account's profile, a post
// deleted, liked or bookmarked, the counts of a post's comments, of a channel's and a player's
// posts, of the drafts), said once by the call that makes it:
// when its reply confirms the change, the call posts it for the account that asked, whatever
// page is shown by then or gone, and every screen that shows it takes it in (at once, so it is
// right when the player comes back to it).
//
// This is a reply's one road to what others show. A reply has two halves: what it changes for
// everyone (a model, a list's rows, a count) and what it shows to the player (an alert, a
// notice, an overlay, a push, a pop). The second is dropped with the page that asked (see
// kestrel/core/helpers/reply_page.h), so it may sit behind the page's `weak.lock()`; the first
// must not: it is posted here, by the call (or before the page is looked up), and never told
// through the page that asked (its delegate, a notification it posts) alone.
//
//   SharedChange::post(SharedChange::Kind::Follow, uid, "1", asked);        // in the call's reply
//   SharedChange::observe(page, SharedChange::Kind::Follow, [](Page& p, const SharedChange::Change& c) {...});
//
// A change of one to a count is a step ("1" or "-1") that carries the order its request left in
// (`asked`, taken when the call sends it): each screen takes it on the reads it held from before
// then, once (`CountStep::told`, kestrel/core/helpers/count_step.h), the screen whose page asked
// as every other; a read since has it in already. The screens of posts, channels and players take
// them through the community's shared helpers (kestrel/community/views/post_cell_actions.h).
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SharedChange {

inline constexpr const char* kSharedChangeNotification = "kestrel.sharedChange";

enum class Kind {
  Follow,        // key: the followed player's uid; value "1" followed, "0" not (a step of their fans
                 // and of the follower's followings)
  Profile,       // key: the account whose nickname, gender or birthday changed; value: the nickname
  PostDeleted,   // key: the post's id; value "" (gone for every account)
  PostLike,      // key: the post's id; value "1" liked, "0" the like withdrawn
  PostComments,  // key: the post's id; value: the step of its comment count, "1" written, "-1" deleted
  CommentLike,   // key: the comment's id; value "1" liked, "0" the like withdrawn
  Bookmark,      // key: "<type>:<id>" (type "1" a channel, "2" a post, "4" a video); value "1" or "0"
  ChannelPosts,  // key: the channel's id; value: the step of its post count, "1" published, "-1" deleted
  PlayerPosts,   // key: the author's uid; value: the step of their post count ("1" or "-1")
  PlayerWorks,   // key: the author's uid; value: the step of their posts with pictures ("1" or "-1")
  Drafts,        // key ""; value: the number of drafts the draft box keeps now
};

// Whether a change of this kind holds for every account (a post deleted is gone for all),
// rather than for the account that made it.
bool holdsForEveryAccount(Kind kind);

struct Change {
  Kind kind;
  std::string key;
  std::string value;
  // The account the change was asked for (nothing: nobody logged in).
  std::optional<std::string> account;
  // The order the request that made it left in (an `askOrder`): a step is taken by the reads
  // filled before it.
  unsigned long long asked = 0;

  // The step a count takes, for a change of one ("1" or "-1"; 0 for anything else).
  long long step() const;
};

// Posts the change for the account the running reply was asked for (the current one outside
// a reply); `asked` is the order its request left in (0: now, for a change made on the device).
void post(Kind kind, std::string key, std::string value, unsigned long long asked = 0);

// Calls `apply` with each change of the kind made for the current account (of a kind that holds
// for every account, with each), for as long as the owner lives (its registration ends with it).
void observe(const std::shared_ptr<void>& owner, Kind kind, std::function<void(const Change&)> apply);

}  // namespace SharedChange
