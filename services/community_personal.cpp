// The personal centre's lists: bookmarks and comments, each only ever the token's user's own.
// "page" from 1 and "count" 1 to 50 (20 when missing); each answers {"total", "list"}.
#include "services/community_personal.h"

#include "platform/base/json.h"
#include "services/core/request.h"
#include "services/core/store.h"

namespace services {
namespace {

using nlohmann::json;

// Largest "count" a personal list accepts; 51 is refused rather than clamped.
constexpr long long kPersonalMostPerPage = 50;

Reply personalRefusal() { return Reply::codeMsg(0, "参数错误"); }

// Without a logged-in user this is a JSON null, and SQL comparisons against it match no rows.
json personalCaller(const CommunityCall& call) { return call.user.is_object() ? call.user.value("uid", json()) : json(); }

// "count" rows from the page's first: LIMIT and OFFSET.
std::optional<std::pair<long long, long long>> personalPage(const CommunityCall& call) {
  // A "count" that is sent but invalid gives nullopt and a refusal; only a missing one falls back
  // to 20.
  auto page = community::pageNumberOf(call);
  auto count = call.has("count") ? parseInteger(call.parameter("count"), 1, kPersonalMostPerPage)
                                 : std::optional<long long>(20);
  if (!page || !count) return std::nullopt;
  // Returns (LIMIT, OFFSET): page 2 with count 20 gives (20, 20).
  return std::make_pair(*count, (*page - 1) * *count);
}

json personalUserRow(Context& context, const json& uid) {
  auto rows = context.store().query("SELECT * FROM community_users WHERE uid = ?", json::array({uid}));
  // An unknown uid gives an empty object, so the callers' value() defaults fill in "" for the
  // name.
  return rows.empty() ? json::object() : rows[0];
}

// A column's value as text: a text column (the post time "ctime") as it is, never quoted.
std::string personalText(const json& value) {
  if (value.is_null()) return {};
  // Numbers come out as text, so comment_id 42 becomes "42".
  return value.is_string() ? value.get<std::string>() : jsonText(value);
}

// Only a nonzero number counts as deleted; null or text is read as live.
bool personalDeleted(const json& value) { return value.is_number() && base::JSON::asInteger(value) != 0; }

// One comment as the lists show it: its author and what it answers (the comment it answers,
// else its post).
json personalComment(Context& context, const json& row) {
  json author = personalUserRow(context, row["uid"]);
  json sourceUname, sourceContent;
  bool sourceDeleted = false;
  json answered = row["to_comment_id"].is_null()
                      ? json::array()
                      : context.store().query("SELECT * FROM community_comments WHERE comment_id = ?",
                                              json::array({row["to_comment_id"]}));
  // If the answered comment's row is gone, this falls back to the post, just as it does when there
  // is no to_comment_id.
  if (!answered.empty()) {
    sourceUname = personalUserRow(context, answered[0]["uid"]).value("uname", json(""));
    sourceContent = answered[0]["content"];
    sourceDeleted = personalDeleted(answered[0]["is_del"]);
  } else {
    auto posts = context.store().query("SELECT * FROM community_feeds WHERE feed_id = ?", json::array({row["feed_id"]}));
    if (!posts.empty()) {
      sourceUname = personalUserRow(context, posts[0]["uid"]).value("uname", json(""));
      sourceContent = posts[0]["feed_content"];
      sourceDeleted = personalDeleted(posts[0]["is_del"]);
    } else {
      // A comment whose post row is missing is shown as answering a deleted post.
      sourceDeleted = true;
    }
  }
  // The placeholder follows what was found: a found comment gets the comment text, and anything
  // else gets the post text.
  if (sourceDeleted) sourceContent = answered.empty() ? "该帖子已被删除" : "该评论已被删除";
  // Ids, floor and time go out as strings, and is_blocked is always "0".
  return {{"comment_id", personalText(row["comment_id"])},
          {"to_comment_id", personalText(row["to_comment_id"])},
          {"source_feed_id", personalText(row["feed_id"])},
          {"floor", personalText(row["floor"])},
          {"content", row["content"].is_null() ? json("") : row["content"]},
          {"ctime", personalText(row["ctime"])},
          {"uid", personalText(row["uid"])},
          {"uname", author.value("uname", json(""))},
          {"avatar", community::mediaAddress(context, author.value("avatar", json()))},
          {"source_uname", sourceUname.is_null() ? json("") : sourceUname},
          {"source_content", sourceContent.is_null() ? json("") : sourceContent},
          {"is_del", personalDeleted(row["is_del"]) ? "1" : "0"},
          {"source_is_del", sourceDeleted ? "1" : "0"},
          {"is_blocked", "0"}};
}

Reply commentList(CommunityCall& call, bool received) {
  auto page = personalPage(call);
  if (!page) return personalRefusal();
  auto me = personalCaller(call);
  // Received: others' comments on the caller's live posts and others' answers to the caller's comments.
  const std::string where =
      received ? " FROM community_comments c WHERE c.uid != ?1 AND (c.feed_id IN (SELECT feed_id FROM community_feeds "
                 "WHERE uid = ?1) OR c.to_comment_id IN (SELECT comment_id FROM community_comments WHERE uid = ?1))"
               : " FROM community_comments c WHERE c.uid = ?1";
  auto& context = call.context;
  json list = json::array();
  // The numbered placeholders bind the caller's uid once for every ?1; the count query reuses the
  // clause with only ?1. Casting ctime sorts text timestamps numerically, and comment_id breaks
  // ties.
  for (const auto& row : context.store().query(
           "SELECT c.*" + where + " ORDER BY CAST(c.ctime AS INTEGER) DESC, c.comment_id DESC LIMIT ?2 OFFSET ?3",
           {me, page->first, page->second})) {
    list.push_back(personalComment(context, row));
  }
  return Reply::codeMsg(1, "", {{"total", community::rowCount(context, "SELECT COUNT(*) AS n" + where, json::array({me}))},
                                {"list", list}});
}

}  // namespace

Reply userBookmarkList(CommunityCall& call) {
  auto type = parseInteger(call.parameter("type"), 1, 4);
  auto page = personalPage(call);
  // Type must be 1, 2 or 4; 3 and anything out of range are refused.
  if (!type || *type == 3 || !page) return personalRefusal();
  auto me = personalCaller(call);
  auto& context = call.context;
  json list = json::array();
  std::string from;
  if (*type == 1) {
    // mark_id is text, so channel_id is cast to text for the join.
    from = " FROM community_bookmarks b JOIN community_channels c ON CAST(c.channel_id AS TEXT) = b.mark_id "
           "WHERE b.uid = ? AND b.type = 1";
    list = community::channelList(
        context, context.store().query("SELECT c.*" + from + " ORDER BY b.rowid DESC LIMIT ? OFFSET ?", {me, page->first, page->second}),
        call.user);
  } else if (*type == 2) {
    from = " FROM community_bookmarks b JOIN community_feeds f ON CAST(f.feed_id AS TEXT) = b.mark_id "
           "WHERE b.uid = ? AND b.type = 2 AND f.is_del = 0";
    list = community::feedList(
        context, context.store().query("SELECT f.*" + from + " ORDER BY b.rowid DESC LIMIT ? OFFSET ?", {me, page->first, page->second}),
        call.user);
  } else {
    // Type 4 joins nothing, so any stored mark_id is listed and counted.
    from = " FROM community_bookmarks b WHERE b.uid = ? AND b.type = 4";
    for (const auto& row : context.store().query("SELECT b.mark_id" + from + " ORDER BY b.rowid DESC LIMIT ? OFFSET ?",
                                                 {me, page->first, page->second})) {
      list.push_back({{"feed_id", row["mark_id"]}});
    }
  }
  // The total reuses the branch's FROM clause, so it counts exactly the rows the filters and joins
  // keep.
  return Reply::codeMsg(1, "", {{"total", community::rowCount(context, "SELECT COUNT(*) AS n" + from, json::array({me}))},
                                {"list", list}});
}

// Both comment lists share commentList; the flag picks received or sent.
Reply receiveCommentList(CommunityCall& call) { return commentList(call, true); }
Reply sendCommentList(CommunityCall& call) { return commentList(call, false); }

}  // namespace services
