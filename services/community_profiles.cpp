// The community's profiles, follows, followings and fans, photo works, a user's posts, like
// notices, reports and share addresses. Lists are public (anyone may read any user's); a follow
// is always the token's user's own; a report needs no login; likes given and received are only
// ever the token's user's.
#include "services/community_profiles.h"

#include <algorithm>
#include <cctype>

#include "platform/base/json.h"
#include "services/core/request.h"
#include "services/core/store.h"
#include "services/core/texts.h"

namespace services {

const char* const kCommunityProfileTables[] = {
    "CREATE TABLE IF NOT EXISTS community_reports (report_id INTEGER PRIMARY KEY, type TEXT, object_id TEXT, "
    "content TEXT, uid INTEGER, ctime TEXT)",
    nullptr,
};

namespace {

using nlohmann::json;

constexpr long long kMostPerPage = 50;
constexpr long long kProfilePosts = 10;
constexpr long long kProfileWorks = 8;
constexpr size_t kLongestReport = 500;  // UTF-16 units, as the app counts
// Reports anyone may send: per client address and per account, within a window of seconds.
constexpr int kReportsPerWindow = 20;
constexpr int kReportsPerAccount = 5;
constexpr double kReportWindow = 600;
constexpr int kAlreadyFollowed = -30;
constexpr const char* kPictureFeeds =
    " FROM community_feeds WHERE uid = ? AND is_del = 0 AND attachments LIKE '%\"image\"%'";
constexpr const char* kUserFeeds = " FROM community_feeds WHERE uid = ? AND is_del = 0";

Reply profileRefusal() { return Reply::codeMsg(0, "参数错误"); }

json callerUid(const json& user) { return user.is_object() ? user.value("uid", json()) : json(); }

bool userExists(Context& context, long long uid) {
  return !context.store().query("SELECT 1 FROM community_users WHERE uid = ?", json::array({uid})).empty();
}

// "page" and "count" (1 to 50, `fallback` when missing) as LIMIT and OFFSET.
std::optional<std::pair<long long, long long>> pageOf(const CommunityCall& call, long long fallback) {
  auto page = community::pageNumberOf(call);
  auto count = call.has("count") ? parseInteger(call.parameter("count"), 1, kMostPerPage)
                                 : std::optional<long long>(fallback);
  if (!page || !count) return std::nullopt;
  return std::make_pair(*count, (*page - 1) * *count);
}

// The user a list is about: "uid" when sent (it must name somebody), else the caller.
std::optional<json> subjectOf(const CommunityCall& call) {
  if (!call.has("uid")) {
    if (callerUid(call.user).is_null()) return std::nullopt;
    return callerUid(call.user);
  }
  auto id = community::idOf(call.parameter("uid"));
  if (!id || !userExists(call.context, *id)) return std::nullopt;
  return json(*id);
}

json posts(CommunityCall& call, const std::string& from, const json& uid, long long limit, long long offset) {
  return community::feedList(call.context,
                  call.context.store().query("SELECT *" + from + " ORDER BY feed_id DESC LIMIT ? OFFSET ?",
                                             {uid, limit, offset}),
                  call.user);
}

// A page of posts of "uid" (all of them, or only those with pictures).
// With `countAtTop` the total is also the envelope's "total_count" (the photo works' list).
Reply userPosts(CommunityCall& call, const std::string& from, long long fallbackCount, bool countAtTop = false) {
  auto subject = subjectOf(call);
  auto page = pageOf(call, fallbackCount);
  if (!subject || !page) return profileRefusal();
  const long long total = community::rowCount(call.context, "SELECT COUNT(*) AS n" + from, json::array({*subject}));
  json body{{"code", 1}, {"msg", ""}, {"data", {{"list", posts(call, from, *subject, page->first, page->second)}, {"total", total}}}};
  if (countAtTop) body["total_count"] = total;
  return Reply::json(body);
}

// The users "uid" follows (`followings`) or who follow "uid", as the caller sees each of them.
Reply followList(CommunityCall& call, bool followings) {
  auto subject = subjectOf(call);
  auto page = pageOf(call, 20);
  if (!subject || !page) return profileRefusal();
  const std::string from = followings
                               ? " FROM community_follows f JOIN community_users u ON u.uid = f.follow_uid WHERE f.uid = ?"
                               : " FROM community_follows f JOIN community_users u ON u.uid = f.uid WHERE f.follow_uid = ?";
  json list = json::array();
  for (const auto& row : call.context.store().query("SELECT u.*" + from + " ORDER BY u.uid LIMIT ? OFFSET ?",
                                                    {*subject, page->first, page->second})) {
    list.push_back({{"uid", row["uid"]},
                    {"uname", row["uname"]},
                    {"avatar_middle", community::mediaAddress(call.context, row["avatar"])},
                    {"is_follow", community::followState(call.context, call.user, row["uid"])}});
  }
  return Reply::codeMsg(1, "", {{"list", list},
                                {"total", community::rowCount(call.context, "SELECT COUNT(*) AS n" + from, json::array({*subject}))}});
}

// Every like of a post or a comment, with who gave it, whose the liked thing is and when.
constexpr const char* kLikes =
    " FROM (SELECT 'feed' AS kind, d.uid AS liker, f.uid AS owner, f.feed_id AS feed_id, NULL AS comment_id, "
    "NULL AS floor, COALESCE(d.ctime, f.publish_time) AS ctime, f.feed_content AS source_content, f.is_del AS is_del "
    "FROM community_feed_diggs d JOIN community_feeds f ON f.feed_id = d.feed_id "
    "UNION ALL SELECT 'comment', d.uid, c.uid, c.feed_id, c.comment_id, c.floor, COALESCE(d.ctime, c.ctime), "
    "c.content, c.is_del FROM community_comment_diggs d JOIN community_comments c ON c.comment_id = d.comment_id) ";

json userRow(Context& context, const json& uid) {
  auto rows = context.store().query("SELECT * FROM community_users WHERE uid = ?", json::array({uid}));
  return rows.empty() ? json::object() : rows[0];
}

// Likes the caller gave (`given`: each notice names the liked thing's author) or received (each
// names who liked), newest first; a user's likes of their own things are not notices.
Reply likeNotices(CommunityCall& call, bool given) {
  auto page = pageOf(call, 20);
  if (!page) return profileRefusal();
  auto me = callerUid(call.user);
  const std::string where = std::string(kLikes) + (given ? "WHERE liker = ?" : "WHERE owner = ? AND liker != owner");
  json list = json::array();
  long long index = 0;
  for (const auto& row : call.context.store().query(
           "SELECT *" + where + " ORDER BY CAST(ctime AS INTEGER) DESC, feed_id DESC, comment_id DESC LIMIT ? OFFSET ?",
           {me, page->first, page->second})) {
    json named = userRow(call.context, given ? row["owner"] : row["liker"]);
    json owner = given ? named : userRow(call.context, row["owner"]);
    bool comment = row["kind"] == "comment";
    bool deleted = row["is_del"].is_number() && base::JSON::asInteger(row["is_del"]) != 0;
    std::string whose = given ? "Ta的" : "你的";
    json notice = {{"id", std::to_string(page->second + ++index)},
                   {"uid", named.value("uid", json())},
                   {"uname", named.value("uname", json(""))},
                   {"avatar", community::mediaAddress(call.context, named.value("avatar", json()))},
                   {"ctime", row["ctime"].is_null() ? json("0") : row["ctime"].is_string() ? row["ctime"] : json(jsonText(row["ctime"]))},
                   {"content", "赞了" + whose + (comment ? "评论" : "帖子")},
                   {"source_feed_id", jsonText(row["feed_id"])},
                   {"comment_id", row["comment_id"].is_null() ? json("") : json(jsonText(row["comment_id"]))},
                   {"floor", row["floor"].is_null() ? json("") : json(jsonText(row["floor"]))},
                   {"is_reply", comment ? "1" : "0"},
                   {"source_uname", owner.value("uname", json(""))},
                   {"source_content", deleted ? json(comment ? "该评论已被删除" : "该帖子已被删除") : row["source_content"]},
                   {"source_is_del", deleted ? "1" : "0"},
                   {"source_is_blocked", "0"}};
    list.push_back(notice);
  }
  return Reply::codeMsg(1, "", {{"list", list}, {"total", community::rowCount(call.context, "SELECT COUNT(*) AS n" + where, json::array({me}))}});
}

bool plainId(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

}  // namespace

// A profile: the caller's when no "uid" is sent, else that user's, with what the profile page
// shows beside the user (counts, joined channels, latest posts and photo works).
Reply communityProfile(CommunityCall& call, nlohmann::json user) {
  auto& context = call.context;
  json uid = user["uid"];
  json data = communityUserJSON(context, user);
  data["follow_num"] = community::rowCount(context, "SELECT COUNT(*) AS n FROM community_follows WHERE uid = ?", json::array({uid}));
  data["fans_num"] = community::rowCount(context, "SELECT COUNT(*) AS n FROM community_follows WHERE follow_uid = ?", json::array({uid}));
  data["is_follow"] = community::followState(context, call.user, uid);
  data["feed_list_total"] = community::rowCount(context, std::string("SELECT COUNT(*) AS n") + kUserFeeds, json::array({uid}));
  data["feed_list"] = posts(call, kUserFeeds, uid, kProfilePosts, 0);
  data["collections_list_total"] = community::rowCount(context, std::string("SELECT COUNT(*) AS n") + kPictureFeeds, json::array({uid}));
  data["collections_list"] = posts(call, kPictureFeeds, uid, kProfileWorks, 0);
  data["join_channels"] = community::channelList(
      context,
      context.store().query("SELECT c.* FROM community_channels c JOIN community_channel_members m ON m.channel_id = "
                            "c.channel_id WHERE m.uid = ? ORDER BY m.ctime DESC",
                            json::array({uid})),
      call.user);
  return Reply::codeMsg(1, "", data);
}

Reply userProfile(CommunityCall& call) {
  if (!call.has("uid")) {
    if (callerUid(call.user).is_null()) return Reply::codeMsg(-90001, "登录已过期，请重新登录");
    return communityProfile(call, call.user);
  }
  auto id = community::idOf(call.parameter("uid"));
  if (!id) return profileRefusal();
  json row = userRow(call.context, *id);
  if (row.empty()) return Reply::codeMsg(0, "用户不存在");
  return communityProfile(call, row);
}

// The caller follows "follow_uid": -30 when already followed; nobody follows themself.
Reply followUser(CommunityCall& call) {
  auto other = community::idOf(call.parameter("follow_uid"));
  if (!other) return profileRefusal();
  if (!userExists(call.context, *other)) return Reply::codeMsg(0, "用户不存在");
  auto me = callerUid(call.user);
  if (me == json(*other)) return Reply::codeMsg(0, "不能关注自己");
  auto& store = call.context.store();
  bool added = false;
  store.exclusively([&] {
    added = store.query("SELECT 1 FROM community_follows WHERE uid = ? AND follow_uid = ?", {me, *other}).empty();
    if (added) store.run("INSERT INTO community_follows (uid, follow_uid) VALUES (?, ?)", {me, *other});
    return true;
  });
  if (!added) return Reply::codeMsg(kAlreadyFollowed, "已经关注过了");
  return Reply::codeMsg(1, "关注成功", {{"is_follow", community::followState(call.context, call.user, *other)}});
}

Reply unfollowUser(CommunityCall& call) {
  auto other = community::idOf(call.parameter("follow_uid"));
  if (!other) return profileRefusal();
  if (!userExists(call.context, *other)) return Reply::codeMsg(0, "用户不存在");
  call.context.store().run("DELETE FROM community_follows WHERE uid = ? AND follow_uid = ?", {callerUid(call.user), *other});
  return Reply::codeMsg(1, "取消关注", {{"is_follow", 0}});
}

Reply userFollowList(CommunityCall& call) { return followList(call, true); }
Reply userFansList(CommunityCall& call) { return followList(call, false); }
Reply collectionsFeedList(CommunityCall& call) { return userPosts(call, kPictureFeeds, 20, true); }
Reply userFeedList(CommunityCall& call) { return userPosts(call, kUserFeeds, 10); }
Reply sendDiggList(CommunityCall& call) { return likeNotices(call, true); }
Reply receiveDiggList(CommunityCall& call) { return likeNotices(call, false); }

// A report of a post ("feed"), a comment ("comment") or general feedback ("default"), by anyone,
// with the reporter's uid when a login came: -301 for a text that is empty, over 500 characters
// or no UTF-8; -1 (busy) past kReportsPerWindow from one address or kReportsPerAccount from one
// account within kReportWindow seconds.
Reply createReport(CommunityCall& call) {
  std::string type = call.parameter("type"), objectId = call.parameter("object_id"), content = call.parameter("content");
  if ((type != "feed" && type != "comment" && type != "default") || !plainId(objectId)) return profileRefusal();
  if (!isTextWithin(content, 1, kLongestReport)) return Reply::codeMsg(-301, "文字描述内容不合法或者太长");
  auto& context = call.context;
  const json reporter = callerUid(call.user);
  if ((!reporter.is_null() && !context.allowAct("report-account", reporter.dump(), kReportsPerAccount, kReportWindow)) ||
      !context.allowAct("report", call.request.remoteAddress, kReportsPerWindow, kReportWindow)) {
    return Reply::codeMsg(-1, "系统繁忙");
  }
  context.store().run("INSERT INTO community_reports (type, object_id, content, uid, ctime) VALUES (?, ?, ?, ?, ?)",
                      {type, objectId, content, reporter, std::to_string(static_cast<long long>(context.now()))});
  return Reply::codeMsg(1, "举报成功");
}

// The web address of a shared post, channel or the app.
Reply shareAddress(CommunityCall& call) {
  std::string type = call.parameter("object_type"), id = call.parameter("object_id");
  if (!type.empty() && type != "feed" && type != "channel") return profileRefusal();
  if (!type.empty() && !community::idOf(id)) return profileRefusal();
  std::string base = call.context.address("community");
  if (!base.empty() && base.back() == '/') base.pop_back();
  std::string url = base + "/m/" + (type.empty() ? std::string() : type + "/" + std::to_string(*community::idOf(id)));
  return Reply::codeMsg(1, "", {{"url", url}});
}

}  // namespace services
