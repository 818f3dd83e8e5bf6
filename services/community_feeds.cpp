// The community's home square, channel feeds, posts with their comments, likes, deletions,
// bookmarks and channel lists. Pages count from 1 (a missing page, or one below 1, is the first);
// pictures, avatars and clips stored as "/media/<name>" are answered as addresses on the media
// host. What a reply says about the caller (liked, bookmarked, followed) is read for the user
// of "_token", when the call carries one.
#include "services/community_feeds.h"
#include "platform/base/json.h"
#include "services/community_missions.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <random>

#include "services/core/request.h"
#include "services/core/store.h"

namespace services {

// Schema statements ended by nullptr; the composite primary keys allow at most one like, bookmark
// or membership row per user and target.
const char* const kCommunityFeedTables[] = {
    "CREATE TABLE IF NOT EXISTS community_comments (comment_id INTEGER PRIMARY KEY, feed_id INTEGER, uid INTEGER, "
    "content TEXT, ctime TEXT, floor INTEGER, to_comment_id INTEGER, digg_count INTEGER DEFAULT 0, "
    "is_del INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS community_feed_diggs (uid INTEGER, feed_id INTEGER, ctime TEXT, PRIMARY KEY (uid, feed_id))",
    "CREATE TABLE IF NOT EXISTS community_comment_diggs (uid INTEGER, comment_id INTEGER, ctime TEXT, "
    "PRIMARY KEY (uid, comment_id))",
    "CREATE TABLE IF NOT EXISTS community_bookmarks (uid INTEGER, type INTEGER, mark_id TEXT, "
    "PRIMARY KEY (uid, type, mark_id))",
    "CREATE TABLE IF NOT EXISTS community_channel_members (uid INTEGER, channel_id INTEGER, ctime TEXT, "
    "PRIMARY KEY (uid, channel_id))",
    nullptr,
};

namespace {

using nlohmann::json;

// Pages beyond this are refused, which also keeps the OFFSET products small.
constexpr long long kLastPage = 1000000;
// 2^53: every whole number up to it is exact as a JSON (double) number.
constexpr long long kLargestId = 1LL << 53;
constexpr long long kFeedPage = 10;      // posts a page of a channel feed
constexpr long long kSquarePage = 20;    // posts a page of the home square
// The cap on "feed_num" and on the number of ids accepted back in "feed_id_list".
constexpr long long kSquareBatch = 200;  // post ids of one batch of the home square, at most
constexpr long long kCommentPage = 20;
constexpr int kPostDeleted = -7;  // what the post page reads as "deleted": it closes
constexpr long long kChannelPage = 20;
constexpr long long kHotChannels = 8;
// The cap on ids in one bookmark call; the 51st id is refused.
constexpr size_t kMostBookmarks = 50;

Reply badParameter() { return Reply::codeMsg(0, "参数错误"); }

// A page number: missing is 1, below 1 is 1, above kLastPage or not a whole number is refused.
std::optional<long long> pageNumberOf(const CommunityCall& call) {
  if (!call.has("page")) return 1;
  // Negative pages parse so they can be clamped: "-3" and "0" both give 1, while "abc" or
  // "2000000" give nullopt.
  auto page = parseInteger(call.parameter("page"), -kLastPage, kLastPage);
  if (!page) return std::nullopt;
  return std::max(*page, 1LL);
}

std::optional<long long> idOf(const std::string& text) { return parseInteger(text, 1, kLargestId); }

// The query must name its count column n; no rows reads as 0.
long long rowCount(Context& context, const std::string& sql, const json& params) {
  auto rows = context.store().query(sql, params);
  return rows.empty() ? 0 : base::JSON::integer(rows[0], "n");
}

bool rowExists(Context& context, const std::string& sql, const json& params) {
  return !context.store().query(sql, params).empty();
}

// "/media/<name>" as an address on the media host; anything else as it is.
json mediaAddress(Context& context, const json& value) {
  if (!value.is_string()) return value;
  const auto& path = value.get_ref<const std::string&>();
  if (path.rfind("/media/", 0) != 0) return value;
  std::string media = context.address("media");
  if (media.empty()) return value;
  if (media.back() == '/') media.pop_back();
  return media + path;
}

// Null when the caller is not an object or has no uid, so an anonymous caller reads as liked,
// followed or bookmarked nothing.
json uidOf(const json& user) { return user.is_object() ? user.value("uid", json()) : json(); }

// 0 not followed, 1 followed, 2 followed both ways, as the caller sees `other`.
int followState(Context& context, const json& viewer, const json& other) {
  auto me = uidOf(viewer);
  // Nobody follows themselves here: the same uid on both sides gives 0 without a query.
  if (me.is_null() || other.is_null() || me == other) return 0;
  if (!rowExists(context, "SELECT 1 FROM community_follows WHERE uid = ? AND follow_uid = ?", {me, other})) return 0;
  // The second lookup reverses the pair to see whether the other user follows back.
  return rowExists(context, "SELECT 1 FROM community_follows WHERE uid = ? AND follow_uid = ?", {other, me}) ? 2 : 1;
}

bool bookmarked(Context& context, const json& viewer, int type, const json& id) {
  auto me = uidOf(viewer);
  if (me.is_null() || id.is_null()) return false;
  // mark_id is a TEXT column, so a numeric id is dumped as text (42 becomes "42") to match the
  // strings userBookmark stores.
  std::string text = id.is_string() ? id.get<std::string>() : id.dump();
  return rowExists(context, "SELECT 1 FROM community_bookmarks WHERE uid = ? AND type = ? AND mark_id = ?",
                {me, type, text});
}

json userById(Context& context, const json& uid) {
  auto rows = context.store().query("SELECT * FROM community_users WHERE uid = ?", json::array({uid}));
  // Null when the uid has no user row, which lets callers leave user_info out.
  return rows.empty() ? json() : communityUserJSON(context, rows[0]);
}

json channelJSON(Context& context, const json& row, const json& viewer) {
  return {{"channel_id", row["channel_id"]},
          {"title", row["title"]},
          {"description", row["description"]},
          {"clicks", row["clicks"]},
          {"feed_num", row["feed_num"]},
          {"thumb", mediaAddress(context, row["thumb"])},
          {"is_mark", bookmarked(context, viewer, 1, row["channel_id"]) ? 1 : 0}};
}

json channelById(Context& context, const json& id, const json& viewer) {
  auto rows = context.store().query("SELECT * FROM community_channels WHERE channel_id = ?", json::array({id}));
  return rows.empty() ? json() : channelJSON(context, rows[0], viewer);
}

// The stored attachments ({"image": [...], "sound": [...]}) of a post's or a comment's row with
// their addresses on the media host and the fields the host gives every file. The files are
// numbered from `firstID` on.
json attachmentsOf(Context& context, const json& row, long long firstID) {
  json stored;
  if (!row["attachments"].is_string() || !parseJson(row["attachments"].get<std::string>(), stored) ||
      !stored.is_object()) {
    // Attachments that are missing, not valid JSON or not an object give an empty object, which
    // reads as no attachments.
    return json::object();
  }
  json out = json::object();
  long long id = firstID;
  for (const char* kind : {"image", "sound"}) {
    if (!stored.contains(kind) || !stored[kind].is_array()) continue;
    json files = json::array();
    for (auto file : stored[kind]) {
      if (!file.is_object() || !file.contains("url")) continue;
      // The stored url is kept before it is rewritten, so the content type comes from the stored
      // name, not from the host address.
      std::string url = file["url"].is_string() ? file["url"].get<std::string>() : std::string();
      // Images and sounds share one counter that is incremented before use: feed 7 with two images
      // and a clip numbers them 701, 702 and 703.
      file["id"] = ++id;
      file["url"] = mediaAddress(context, file["url"]);
      file["save_path"] = file["url"];
      file["attach_type"] = kind;
      file["mime_content_type"] = contentTypeForName(url);
      // A .wav name is always reported as audio/wav, whatever contentTypeForName gave.
      if (url.size() > 4 && url.compare(url.size() - 4, 4, ".wav") == 0) file["mime_content_type"] = "audio/wav";
      file["uid"] = row["uid"];
      files.push_back(file);
    }
    // A kind with no usable file is left out entirely, so contains("image") means at least one
    // image.
    if (!files.empty()) out[kind] = files;
  }
  return out;
}

json feedJSON(Context& context, const json& row, const json& viewer) {
  // The file numbering for a post starts at feed_id * 100.
  json attachments = attachmentsOf(context, row, base::JSON::integer(row, "feed_id") * 100);
  bool images = attachments.contains("image"), sound = attachments.contains("sound");
  json feed = {{"feed_id", row["feed_id"]},
               {"feed_type", row["feed_type"].is_null() ? json("0") : row["feed_type"]},
               {"uid", row["uid"]},
               {"publish_time", row["publish_time"]},
               {"feed_content", row["feed_content"].is_null() ? json("") : row["feed_content"]},
               {"digg_count", row["digg_count"]},
               {"comment_count", row["comment_count"]},
               {"has_attach", images || sound ? 1 : 0},
               {"has_image_attach", images ? 1 : 0},
               {"has_sound_attach", sound ? 1 : 0},
               {"is_digg", rowExists(context, "SELECT 1 FROM community_feed_diggs WHERE uid = ? AND feed_id = ?",
                                  {uidOf(viewer), row["feed_id"]})
                               ? 1
                               : 0},
               {"is_mark", bookmarked(context, viewer, 2, row["feed_id"]) ? 1 : 0},
               {"is_follow", followState(context, viewer, row["uid"])}};
  if (images || sound) feed["attach_resources"] = attachments;
  // user_info and channel_info are added only when their rows exist.
  if (auto user = userById(context, row["uid"]); !user.is_null()) feed["user_info"] = user;
  if (auto channel = channelById(context, row["channel_id"], viewer); !channel.is_null()) {
    feed["channel_info"] = channel;
  }
  return feed;
}

json feedList(Context& context, const json& rows, const json& viewer) {
  json out = json::array();
  for (const auto& row : rows) out.push_back(feedJSON(context, row, viewer));
  return out;
}

// Only posts not marked deleted count; a soft-deleted post reads as absent here.
std::optional<json> livePost(Context& context, long long feedID) {
  auto rows = context.store().query("SELECT * FROM community_feeds WHERE feed_id = ? AND is_del = 0", {feedID});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

// Comments' files are numbered apart from posts' files.
constexpr long long kCommentFileIDs = 1000000000000LL;

json commentJSON(Context& context, const json& row, const json& viewer) {
  json comment = {{"comment_id", row["comment_id"]},
                  {"feed_id", row["feed_id"]},
                  {"uid", row["uid"]},
                  {"content", row["content"]},
                  {"ctime", row["ctime"]},
                  {"floor", row["floor"]},
                  {"digg_count", row["digg_count"]},
                  {"is_digg", rowExists(context, "SELECT 1 FROM community_comment_diggs WHERE uid = ? AND comment_id = ?",
                                     {uidOf(viewer), row["comment_id"]})
                                  ? 1
                                  : 0},
                  {"is_del", 0},
                  {"is_reply", row["to_comment_id"].is_null() ? 0 : 1}};
  // The pictures and the clip posted with the comment, as a post carries its own.
  auto stored = context.store().query("SELECT attachments FROM community_comment_attachments WHERE comment_id = ?",
                                      json::array({row["comment_id"]}));
  // A row-shaped object is built so that attachmentsOf reads the comment's stored attachments and
  // uid the same way it reads a post's.
  json attachments = stored.empty() ? json::object()
                                    : attachmentsOf(context, {{"attachments", stored[0]["attachments"]}, {"uid", row["uid"]}},
                                                    kCommentFileIDs + base::JSON::integer(row, "comment_id") * 100);
  bool images = attachments.contains("image"), sound = attachments.contains("sound");
  comment["has_attach"] = images || sound ? 1 : 0;
  comment["has_image_attach"] = images ? 1 : 0;
  comment["has_sound_attach"] = sound ? 1 : 0;
  if (images || sound) comment["attach_resources"] = attachments;
  if (auto user = userById(context, row["uid"]); !user.is_null()) comment["user_info"] = user;
  if (!row["to_comment_id"].is_null()) {
    // The quoted comment is looked up without checking is_del, so a reply still shows its source's
    // floor and author after that comment is deleted.
    auto sources = context.store().query("SELECT * FROM community_comments WHERE comment_id = ?",
                                         json::array({row["to_comment_id"]}));
    if (!sources.empty()) {
      comment["source_floor"] = sources[0]["floor"];
      comment["source_uid"] = sources[0]["uid"];
      auto author = userById(context, sources[0]["uid"]);
      // An unknown author gives an empty source_uname, not null.
      comment["source_uname"] = author.is_null() ? json("") : author["uname"];
    }
  }
  return comment;
}

// A 64-bit FNV-1a hash: the home square's order for one random token, the same on every run.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;
  // Each byte is XORed in and then multiplied by the FNV prime; unsigned overflow wraps modulo
  // 2^64 by the language's rules.
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  return hash;
}

// Comma-separated whole ids, at most `most` of them; nullopt when one is not an id.
std::optional<std::vector<long long>> idList(const std::string& text, size_t most) {
  std::vector<long long> ids;
  size_t start = 0;
  // The <= lets a piece after a trailing comma be read: "3,5," ends on an empty piece, which fails
  // idOf. "3,5,9" gives {3, 5, 9} and "3,,5" gives nullopt.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    auto id = idOf(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // The size check runs before the push, so exactly `most` ids pass and one more refuses the
    // whole list.
    if (!id || ids.size() == most) return std::nullopt;
    ids.push_back(*id);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ids;
}

json hotChannels(Context& context, const json& viewer) {
  json out = json::array();
  for (const auto& row :
       context.store().query("SELECT * FROM community_channels ORDER BY clicks DESC LIMIT ?", {kHotChannels})) {
    out.push_back(channelJSON(context, row, viewer));
  }
  return out;
}

// A page of one channel's latest ("show_channel") or hot ("recommend_feed_list") posts below an
// anchor: the newest post id when the feed's first page was read, so that later pages do not
// shift as posts arrive.
Reply channelFeed(CommunityCall& call, bool hot) {
  auto& context = call.context;
  auto page = pageNumberOf(call);
  std::optional<long long> channelID, maxID;
  // A channel_id that is present but not a valid id is refused, not ignored.
  if (call.has("channel_id") && !(channelID = idOf(call.parameter("channel_id")))) return badParameter();
  // An empty max_id counts as no anchor.
  if (call.has("max_id") && !call.parameter("max_id").empty() && !(maxID = idOf(call.parameter("max_id")))) {
    return badParameter();
  }
  // show_channel needs a channel; the hot feed without one ranks posts of every channel.
  if (!page || (!channelID && !hot)) return badParameter();
  json channel;
  if (channelID) {
    auto rows = context.store().query("SELECT * FROM community_channels WHERE channel_id = ?", {*channelID});
    if (rows.empty()) return Reply::codeMsg(0, "频道不存在");
    channel = rows[0];
  }
  // Page 1 always takes a fresh anchor; a later page without max_id takes one too, so its rows are
  // measured against the newest post now.
  if (*page == 1 || !maxID) {
    auto newest = context.store().query(
        "SELECT MAX(feed_id) AS n FROM community_feeds WHERE is_del = 0 AND (? IS NULL OR channel_id = ?)",
        {channelID ? json(*channelID) : json(), channelID ? json(*channelID) : json()});
    maxID = newest.empty() ? 0 : base::JSON::integer(newest[0], "n");
  }
  const std::string where =
      " FROM community_feeds WHERE is_del = 0 AND is_top = 0 AND is_announcement = 0 AND feed_id <= ? "
      "AND (? IS NULL OR channel_id = ?)";
  json channelParam = channelID ? json(*channelID) : json();
  json params = {*maxID, channelParam, channelParam};
  // The hot score counts a comment as three likes: 5 likes and 2 comments give 11. Newer posts
  // come first on equal scores.
  std::string order = hot ? " ORDER BY digg_count + 3 * comment_count DESC, feed_id DESC" : " ORDER BY feed_id DESC";
  json pageParams = params;
  pageParams.push_back(kFeedPage);
  // Page 2 skips (2 - 1) * 10 = 10 posts below the anchor.
  pageParams.push_back((*page - 1) * kFeedPage);
  auto rows = context.store().query("SELECT *" + where + order + " LIMIT ? OFFSET ?", pageParams);
  json data = {{"feed_list", feedList(context, rows, call.user)},
               {"feed_list_total", rowCount(context, "SELECT COUNT(*) AS n" + where, params)},
               {"max_id", std::to_string(*maxID)},
               {"announcement_list", json::array()},
               {"top_list", json::array()},
               {"allow_create_feed", 0}};
  if (!channel.is_null()) {
    data["channel_info"] = channelJSON(context, channel, call.user);
    // A non-numeric allow_create_feed is sent as 0.
    data["allow_create_feed"] = channel["allow_create_feed"].is_number() ? channel["allow_create_feed"] : json(0);
    data["announcement_list"] = feedList(
        context,
        context.store().query("SELECT * FROM community_feeds WHERE channel_id = ? AND is_del = 0 AND "
                              "is_announcement = 1 ORDER BY feed_id DESC",
                              {*channelID}),
        call.user);
    data["top_list"] = feedList(context,
                                context.store().query("SELECT * FROM community_feeds WHERE channel_id = ? AND "
                                                      "is_del = 0 AND is_top = 1 ORDER BY feed_id DESC",
                                                      {*channelID}),
                                call.user);
  }
  return Reply::codeMsg(1, "", data);
}

// Likes of posts and comments toggle: 11 now liked, 12 no longer liked. The first like of a
// post by a user earns them its experience once (earnLikeReward), and says so.
Reply toggleLike(CommunityCall& call, const char* likes, const char* table, const char* key, long long id) {
  auto& store = call.context.store();
  auto uid = uidOf(call.user);
  const std::string like = std::string(" FROM ") + likes + " WHERE uid = ? AND " + key + " = ?";
  // Example: liking post 42 gives the mission key community_feeds:42.
  const std::string mission = std::string(table) + ":" + std::to_string(id);
  bool liked = false;
  json tasks = json::array();
  // One request at a time reads and changes a like, so that two at once count once.
  store.exclusively([&] {
    liked = !rowExists(call.context, "SELECT 1" + like, {uid, id});
    if (!liked) {
      store.run("DELETE" + like, {uid, id});
      // MAX keeps digg_count from going below 0.
      store.run(std::string("UPDATE ") + table + " SET digg_count = MAX(digg_count - 1, 0) WHERE " + key + " = ?", {id});
      return true;
    }
    store.run(std::string("INSERT INTO ") + likes + " (uid, " + key + ", ctime) VALUES (?, ?, ?)",
              {uid, id, std::to_string(static_cast<long long>(call.context.now()))});
    store.run(std::string("UPDATE ") + table + " SET digg_count = digg_count + 1 WHERE " + key + " = ?", {id});
    // Only likes of posts earn a reward. The task_done row is never removed on unlike, so liking
    // the same post again later earns nothing.
    const bool rewarded = std::string(table) == "community_feeds" &&
                          !rowExists(call.context, "SELECT 1 FROM community_task_done WHERE uid = ? AND action = ?",
                                     {uid.dump(), mission});
    if (rewarded) {
      store.run("INSERT INTO community_task_done (uid, action) VALUES (?, ?)", {uid.dump(), mission});
      tasks.push_back(earnLikeReward(call.context, uid));
    }
    return true;
  });
  if (!liked) return Reply::codeMsg(12, "已取消点赞");
  return Reply::codeMsg(11, "点赞成功", {{"_task", tasks}});
}

// A user's joined or created channels: "uid" names whose (any user's lists are public), else the
// caller's.
Reply channelsOf(CommunityCall& call, bool joined) {
  auto page = pageNumberOf(call);
  json uid = uidOf(call.user);
  // A given uid must be a valid id of an existing user; otherwise the caller's own uid is used,
  // which is null for an anonymous caller.
  if (call.has("uid")) {
    auto id = idOf(call.parameter("uid"));
    if (!id) return badParameter();
    if (!rowExists(call.context, "SELECT 1 FROM community_users WHERE uid = ?", {*id})) {
      return Reply::codeMsg(0, "用户不存在");
    }
    uid = *id;
  }
  // The page is checked after the uid, so an unknown user is reported before a bad page.
  if (!page) return badParameter();
  std::string from = joined ? " FROM community_channels c JOIN community_channel_members m ON m.channel_id = "
                              "c.channel_id WHERE m.uid = ?"
                            : " FROM community_channels c WHERE c.uid = ?";
  // Joined channels come in order of joining, latest first; created channels in order of
  // channel_id.
  std::string order = joined ? " ORDER BY m.ctime DESC" : " ORDER BY c.channel_id";
  json list = json::array();
  for (const auto& row : call.context.store().query("SELECT c.*" + from + order + " LIMIT ? OFFSET ?",
                                                    {uid, kChannelPage, (*page - 1) * kChannelPage})) {
    list.push_back(channelJSON(call.context, row, call.user));
  }
  return Reply::codeMsg(1, "", {{"list", list}, {"list_total", rowCount(call.context, "SELECT COUNT(*) AS n" + from, json::array({uid}))}});
}

// A category's channels, by clicks (hot) or newest first, each new one with its latest post.
Reply categoryChannels(CommunityCall& call, bool newest) {
  auto page = pageNumberOf(call);
  // Without "category_id" the list ranks the channels of every category.
  std::optional<long long> category;
  if (call.has("category_id") && !(category = idOf(call.parameter("category_id")))) return badParameter();
  if (!page) return badParameter();
  // Newest orders by creation time and hot by clicks; channel_id breaks ties either way, so pages
  // keep a fixed order.
  std::string order = newest ? " ORDER BY ctime DESC, channel_id DESC" : " ORDER BY clicks DESC, channel_id";
  const std::string where = " FROM community_channels WHERE (? IS NULL OR category_id = ?)";
  json categoryParam = category ? json(*category) : json();
  json list = json::array();
  for (const auto& row : call.context.store().query("SELECT *" + where + order + " LIMIT ? OFFSET ?",
                                                    {categoryParam, categoryParam, kChannelPage,
                                                     (*page - 1) * kChannelPage})) {
    json channel = channelJSON(call.context, row, call.user);
    // Only the newest list carries a preview of the channel's latest live post.
    if (newest) {
      auto latest = call.context.store().query(
          "SELECT * FROM community_feeds WHERE channel_id = ? AND is_del = 0 ORDER BY feed_id DESC LIMIT 1",
          json::array({row["channel_id"]}));
      if (!latest.empty()) {
        json attachments = attachmentsOf(call.context, latest[0], base::JSON::integer(latest[0], "feed_id") * 100);
        channel["feed_content"] = latest[0]["feed_content"].is_string() ? latest[0]["feed_content"] : json("");
        // These marker texts are set only when the latest post has that kind of attachment;
        // otherwise the field is an empty string.
        channel["feed_sound"] = attachments.contains("sound") ? "[语音]" : "";
        channel["feed_image"] = attachments.contains("image") ? "[图片]" : "";
      }
    }
    list.push_back(channel);
  }
  return Reply::codeMsg(
      1, "",
      {{"list", list},
       {"total", rowCount(call.context, "SELECT COUNT(*) AS n" + where, {categoryParam, categoryParam})}});
}

}  // namespace

// Public entry points to the anonymous-namespace helpers, so other service files build channels
// and media addresses the same way.
json communityChannelJSON(Context& context, const json& row, const json& viewer) {
  return channelJSON(context, row, viewer);
}

json communityMediaAddress(Context& context, const json& value) { return mediaAddress(context, value); }

json communityUserJSON(Context& context, const json& row) {
  json user = {{"uid", row.value("uid", json())},
               {"uname", row.value("uname", json())},
               {"avatar", mediaAddress(context, row.value("avatar", json()))},
               {"avatar_middle", mediaAddress(context, row.value("avatar", json()))},
               {"exp", row.value("exp", json())},
               {"current_level", row.value("current_level", json())},
               {"is_today_check_in", checkedInToday(context, row.value("uid", json())) ? 1 : 0},
               {"dunmarsh_passport_id", row.value("account", json())}};
  // intro and location are added only when the row has them and they are not null.
  for (const char* key : {"intro", "location"}) {
    if (row.contains(key) && !row[key].is_null()) user[key] = row[key];
  }
  auto profiles = context.store().query("SELECT * FROM community_profiles WHERE uid = ?", json::array({user["uid"]}));
  if (!profiles.empty()) {
    for (const char* key : {"sex", "birth", "background_url"}) {
      // Profile values go through mediaAddress, which changes only strings that start with
      // /media/; sex and birth pass through as they are.
      if (!profiles[0][key].is_null()) user[key] = mediaAddress(context, profiles[0][key]);
    }
  }
  return user;
}

// The home square. Its first page draws a batch of up to "feed_num" posts in an order the
// "random_token" picks (posts of the users the caller follows first) and answers the first 20
// of them with the ids of the rest in "feed_id_list"; a later page sends back up to 200 of those
// ids and gets their posts, in that order (deleted ones left out).
Reply showSquareIndexByFollow(CommunityCall& call) {
  auto& context = call.context;
  auto page = pageNumberOf(call);
  // "feed_num" may be 1 to 200 and defaults to 200.
  auto batch = call.has("feed_num") ? parseInteger(call.parameter("feed_num"), 1, kSquareBatch)
                                    : std::optional<long long>(kSquareBatch);
  if (!page || !batch) return badParameter();
  json data = {{"hot_channel_list", hotChannels(context, call.user)}, {"feed_id_list", ""}};
  std::string given = call.parameter("feed_id_list");
  // With ids sent back, the page number is ignored and the posts come in the order of the ids.
  if (!given.empty()) {
    auto ids = idList(given, kSquareBatch);
    if (!ids) return badParameter();
    json rows = json::array();
    for (long long id : *ids) {
      // Deleted posts are skipped, so feed_list_total can be below the number of ids sent.
      if (auto post = livePost(context, id)) rows.push_back(*post);
    }
    data["feed_list"] = feedList(context, rows, call.user);
    data["feed_list_total"] = rows.size();
    return Reply::codeMsg(1, "", data);
  }
  // A later page without ids has nothing left to give and answers an empty list.
  if (*page > 1) {
    data["feed_list"] = json::array();
    data["feed_list_total"] = 0;
    return Reply::codeMsg(1, "", data);
  }
  // The 1000 newest live posts that are not announcements, each with followed = 1 when the caller
  // follows its author; an anonymous caller matches no follow row.
  auto rows = context.store().query(
      "SELECT f.*, EXISTS (SELECT 1 FROM community_follows WHERE uid = ? AND follow_uid = f.uid) AS followed "
      "FROM community_feeds f WHERE is_del = 0 AND is_announcement = 0 ORDER BY feed_id DESC LIMIT 1000",
      json::array({uidOf(call.user)}));
  std::vector<json> posts(rows.begin(), rows.end());
  // Hashing the token seeds the generator, so the same token always gives the same shuffle.
  std::mt19937_64 order(fnv1a(call.parameter("random_token")));
  std::shuffle(posts.begin(), posts.end(), order);
  // stable_partition moves followed authors' posts to the front and keeps the shuffled order
  // within each group.
  std::stable_partition(posts.begin(), posts.end(),
                        [](const json& p) { return base::JSON::integer(p, "followed") != 0; });
  // Posts beyond the batch are dropped before paging.
  if (static_cast<long long>(posts.size()) > *batch) posts.resize(static_cast<size_t>(*batch));
  size_t shown = std::min(posts.size(), static_cast<size_t>(kSquarePage));
  std::string rest;
  // Example: a batch of 50 shows 20 posts and lists the other 30 ids, comma-joined, for later
  // pages.
  for (size_t i = shown; i < posts.size(); ++i) rest += (rest.empty() ? "" : ",") + posts[i]["feed_id"].dump();
  data["feed_list"] = feedList(context, json(std::vector<json>(posts.begin(), posts.begin() + shown)), call.user);
  data["feed_id_list"] = rest;
  // The total is the batch size, not only the 20 shown.
  data["feed_list_total"] = posts.size();
  return Reply::codeMsg(1, "", data);
}

Reply showChannel(CommunityCall& call) { return channelFeed(call, false); }
Reply recommendFeedList(CommunityCall& call) { return channelFeed(call, true); }

// A post with a page of its comments, oldest floor first.
Reply showFeed(CommunityCall& call) {
  auto page = pageNumberOf(call);
  auto feedID = idOf(call.parameter("feed_id"));
  if (!page || !feedID) return badParameter();
  auto post = livePost(call.context, *feedID);
  // kPostDeleted tells the post page to close.
  if (!post) return Reply::codeMsg(kPostDeleted, "帖子不存在或已被删除");
  json data = feedJSON(call.context, *post, call.user);
  json comments = json::array();
  for (const auto& row : call.context.store().query(
           "SELECT * FROM community_comments WHERE feed_id = ? AND is_del = 0 ORDER BY floor LIMIT ? OFFSET ?",
           {*feedID, kCommentPage, (*page - 1) * kCommentPage})) {
    comments.push_back(commentJSON(call.context, row, call.user));
  }
  data["comment_data"] = comments;
  data["comment_data_total"] =
      rowCount(call.context, "SELECT COUNT(*) AS n FROM community_comments WHERE feed_id = ? AND is_del = 0", {*feedID});
  return Reply::codeMsg(1, "", data);
}

Reply diggFeed(CommunityCall& call) {
  auto feedID = idOf(call.parameter("feed_id"));
  if (!feedID) return badParameter();
  // Only live posts can be liked; the check runs before toggleLike's exclusive block.
  if (!livePost(call.context, *feedID)) return Reply::codeMsg(0, "帖子不存在或已被删除");
  return toggleLike(call, "community_feed_diggs", "community_feeds", "feed_id", *feedID);
}

Reply diggComment(CommunityCall& call) {
  auto commentID = idOf(call.parameter("comment_id"));
  if (!commentID) return badParameter();
  if (!rowExists(call.context, "SELECT 1 FROM community_comments WHERE comment_id = ? AND is_del = 0", {*commentID})) {
    return Reply::codeMsg(0, "评论不存在或已被删除");
  }
  return toggleLike(call, "community_comment_diggs", "community_comments", "comment_id", *commentID);
}

// A post is deleted by its author or by the creator of its channel.
Reply deleteFeed(CommunityCall& call) {
  auto feedID = idOf(call.parameter("feed_id"));
  if (!feedID) return badParameter();
  auto post = livePost(call.context, *feedID);
  if (!post) return Reply::codeMsg(0, "帖子不存在或已被删除");
  auto me = uidOf(call.user);
  // The author or the owner of the post's channel may delete.
  bool mayDelete = (*post)["uid"] == me || rowExists(call.context,
                                                   "SELECT 1 FROM community_channels WHERE channel_id = ? AND uid = ?",
                                                   {(*post)["channel_id"], me});
  if (!mayDelete) return Reply::codeMsg(0, "没有权限删除这个帖子");
  auto& store = call.context.store();
  bool deleted = false;
  store.exclusively([&] {
    // Returning early leaves deleted false, so the reply reports the post as gone.
    if (!livePost(call.context, *feedID)) return true;  // a request at the same time was first
    // The delete is soft: is_del is set and the row stays.
    store.run("UPDATE community_feeds SET is_del = 1 WHERE feed_id = ?", {*feedID});
    // The channel's feed_num drops by one, floored at 0.
    store.run("UPDATE community_channels SET feed_num = MAX(feed_num - 1, 0) WHERE channel_id = ?",
              json::array({(*post)["channel_id"]}));
    return deleted = true;
  });
  return deleted ? Reply::codeMsg(1, "删除成功") : Reply::codeMsg(0, "帖子不存在或已被删除");
}

// A comment is deleted by its author or by the author of its post.
Reply deleteComment(CommunityCall& call) {
  auto commentID = idOf(call.parameter("comment_id"));
  if (!commentID) return badParameter();
  auto rows = call.context.store().query(
      "SELECT c.feed_id, c.uid, f.uid AS post_uid FROM community_comments c JOIN community_feeds f ON f.feed_id = "
      "c.feed_id WHERE c.comment_id = ? AND c.is_del = 0",
      {*commentID});
  if (rows.empty()) return Reply::codeMsg(0, "评论不存在或已被删除");
  auto me = uidOf(call.user);
  // Either the comment's author or the post's author may delete.
  if (rows[0]["uid"] != me && rows[0]["post_uid"] != me) return Reply::codeMsg(0, "没有权限删除这条评论");
  auto& store = call.context.store();
  bool deleted = false;
  store.exclusively([&] {
    if (!rowExists(call.context, "SELECT 1 FROM community_comments WHERE comment_id = ? AND is_del = 0", {*commentID})) {
      return true;  // a request at the same time was first
    }
    store.run("UPDATE community_comments SET is_del = 1 WHERE comment_id = ?", {*commentID});
    // The post's comment_count drops by one, floored at 0.
    store.run("UPDATE community_feeds SET comment_count = MAX(comment_count - 1, 0) WHERE feed_id = ?",
              json::array({rows[0]["feed_id"]}));
    return deleted = true;
  });
  return deleted ? Reply::codeMsg(1, "删除成功") : Reply::codeMsg(0, "评论不存在或已被删除");
}

// Bookmarks of channels (type 1), posts (2) and content articles or videos (4). "mark_id" holds
// one id or several joined by ","; when all are bookmarked they all come off (14), else the
// missing ones go on (13). Channels and posts must exist.
Reply userBookmark(CommunityCall& call) {
  // Types 1 to 4 parse, and 3 is refused.
  auto type = parseInteger(call.parameter("type"), 1, 4);
  if (!type || *type == 3) return badParameter();
  std::vector<std::string> ids;
  std::string text = call.parameter("mark_id");
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    std::string id = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Each piece must be 1 to 64 letters, digits, - or _; an empty piece, from ",," or a trailing
    // comma, refuses the call.
    bool plain = !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '-' || c == '_';
    });
    if (!plain || ids.size() == kMostBookmarks) return badParameter();
    if (*type != 4) {
      auto number = idOf(id);
      if (!number) return badParameter();
      // Channel and post ids are stored as the decimal text of the parsed number.
      id = std::to_string(*number);
      bool found = *type == 1 ? rowExists(call.context, "SELECT 1 FROM community_channels WHERE channel_id = ?", {*number})
                              : livePost(call.context, *number).has_value();
      // A missing target is refused only when adding; "delete" "1" may clear bookmarks of channels
      // or posts that are gone.
      if (!found && call.parameter("delete") != "1") return Reply::codeMsg(0, "收藏的内容不存在");
    }
    ids.push_back(id);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  auto me = uidOf(call.user);
  auto& store = call.context.store();
  // "delete" "1" (the personal centre's delete) only ever removes: it is refused, changing
  // nothing, when one of the ids is not the caller's bookmark.
  const bool deleting = call.parameter("delete") == "1";
  bool all = false;
  store.exclusively([&] {
    // Whether every id is bookmarked is read inside the exclusive block, so the toggle decision
    // and the writes are not interleaved with another call.
    all = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
      return rowExists(call.context, "SELECT 1 FROM community_bookmarks WHERE uid = ? AND type = ? AND mark_id = ?",
                       {me, *type, id});
    });
    if (deleting && !all) return true;
    for (const auto& id : ids) {
      // Example: ids 1 and 2 with only 1 bookmarked are not all bookmarked, so both are inserted;
      // INSERT OR IGNORE leaves 1 as it was and the reply is 13.
      store.run(all ? "DELETE FROM community_bookmarks WHERE uid = ? AND type = ? AND mark_id = ?"
                    : "INSERT OR IGNORE INTO community_bookmarks (uid, type, mark_id) VALUES (?, ?, ?)",
                {me, *type, id});
    }
    return true;
  });
  if (deleting && !all) return Reply::codeMsg(0, "收藏不存在或已取消");
  return all ? Reply::codeMsg(14, "已取消收藏") : Reply::codeMsg(13, "收藏成功");
}

namespace community {
// Re-exports for other community service files; they call the helpers of the enclosing namespace.
json feedList(Context& context, const json& rows, const json& viewer) { return services::feedList(context, rows, viewer); }
json channelList(Context& context, const json& rows, const json& viewer) {
  json out = json::array();
  for (const auto& row : rows) out.push_back(channelJSON(context, row, viewer));
  return out;
}
int followState(Context& context, const json& viewer, const json& other) {
  return services::followState(context, viewer, other);
}
std::optional<long long> pageNumberOf(const CommunityCall& call) { return services::pageNumberOf(call); }
std::optional<long long> idOf(const std::string& text) { return services::idOf(text); }
long long rowCount(Context& context, const std::string& sql, const json& params) {
  return services::rowCount(context, sql, params);
}
json mediaAddress(Context& context, const json& value) { return services::mediaAddress(context, value); }
}  // namespace community

// Thin entry points that choose the joined or created list and the hot or newest category order.
Reply myJoinChannelList(CommunityCall& call) { return channelsOf(call, true); }
Reply myCreateChannelList(CommunityCall& call) { return channelsOf(call, false); }
Reply showCategoryHotChannelList(CommunityCall& call) { return categoryChannels(call, false); }
Reply showCategoryNewChannelList(CommunityCall& call) { return categoryChannels(call, true); }

}  // namespace services
