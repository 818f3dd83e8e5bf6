/*
 * Handles the two publishing acts: a new feed in a channel, and a new comment on a feed,
 * optionally answering another comment. Each act first checks the test refusal table, then reads
 * and validates its parameters and attachments, then checks in the store that the channel or feed
 * exists. It then writes the row and bumps the parent's counter inside one store transaction.
 * Every file an attachment names must already lie under the image host's data folder, and the
 * stored record gets the host's address for it.
 */
#include "services/community_publish.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "services/core/names.h"
#include "services/core/request.h"
#include "services/core/texts.h"

namespace services {

// The list ends with a nullptr entry instead of carrying its length.
const char* const kCommunityPublishTables[] = {
    "CREATE TABLE IF NOT EXISTS community_publish_refusals (act TEXT PRIMARY KEY, code INTEGER, msg TEXT, "
    "remaining INTEGER)",
    "CREATE TABLE IF NOT EXISTS community_comment_attachments (comment_id INTEGER PRIMARY KEY, attachments TEXT)",
    nullptr,
};

namespace {

using nlohmann::json;
using Parameters = std::map<std::string, std::string>;

// Images allow up to this many files per attachment set, while sound allows one (see
// readPublishAttachments).
constexpr size_t kMostPictures = 9;
constexpr size_t kLongestContent = 20000;  // UTF-16 units, as the app counts
constexpr size_t kLongestFileField = 255;  // an attachment's name, size and hash

// A missing parameter reads as empty text, so absent and empty are handled alike: an empty
// attachments parameter means no attachments.
std::string publishParameter(const Parameters& parameters, const std::string& name) {
  auto it = parameters.find(name);
  return it == parameters.end() ? std::string() : it->second;
}

// A refusal injected for this act, counted down.
std::optional<Reply> injectedPublishRefusal(Context& context, const std::string& act) {
  auto& store = context.store();
  std::optional<Reply> reply;
  // Reading and decrementing share a transaction, so a row with remaining 2 answers exactly two
  // calls and then stops matching.
  store.transaction([&] {
    auto rows = store.query("SELECT * FROM community_publish_refusals WHERE act = ? AND remaining > 0", {act});
    if (rows.empty()) return true;
    reply = Reply::codeMsg(static_cast<int>(base::JSON::integer(rows[0], "code")),
                           rows[0]["msg"].is_string() ? rows[0]["msg"].get<std::string>() : "");
    store.run("UPDATE community_publish_refusals SET remaining = remaining - 1 WHERE act = ?", {act});
    return true;
  });
  return reply;
}

// Numbers become their JSON text, so a size given as 1024 is kept as "1024"; any other kind of
// value reads as empty.
std::string fieldText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return {};
}

// One uploaded file of an attachment record: the file must be kept by the image host; the
// record's address is replaced by the host's own.
std::optional<json> storedUploadedFile(Context& context, const json& record, bool sound) {
  if (!record.is_object()) return std::nullopt;
  std::string key = fieldText(record.value("save_name", json()));
  std::string bucket = ownedBucket();
  auto folder = childPath(base::files::join(context.dataDir(), "imagehost"), bucket);
  // A key that childPath refuses, or a file that is not there, rejects the record.
  auto path = folder ? childPath(*folder, key) : std::nullopt;
  if (!path || !base::files::exists(*path)) return std::nullopt;
  std::string host = context.address("imagehost");
  // A host written as "H" becomes "H/", so the address reads "H/files/<bucket>/<key>".
  if (!host.empty() && host.back() != '/') host += '/';
  json file = {{"url", host + "files/" + bucket + "/" + key}, {"save_name", key}};
  for (const char* field : {"name", "size", "hash"}) {
    std::string value = fieldText(record.value(field, json()));
    // Name, size and hash may each be empty but no longer than 255; one overlong field rejects the
    // whole record.
    if (!isTextWithin(value, 0, kLongestFileField)) return std::nullopt;
    file[field] = std::move(value);
  }
  if (sound) {
    // Sound requires a length of 1 to 3600 seconds, which is stored as text.
    auto seconds = parseInteger(fieldText(record.value("sound_time", json())), 1, 3600);
    if (!seconds) return std::nullopt;
    file["sound_time"] = std::to_string(*seconds);
  } else {
    for (const char* dimension : {"width", "height"}) {
      // Width and height are optional: one that is absent or outside 0..100000 is left out, not
      // refused.
      if (auto n = parseInteger(fieldText(record.value(dimension, json())), 0, 100000)) file[dimension] = *n;
    }
  }
  return file;
}

// The attachments of a create act: nothing for the empty text, the stored form for a valid
// JSON object, nullopt for anything malformed.
std::optional<json> readPublishAttachments(Context& context, const std::string& value) {
  if (value.empty()) return json::object();
  json given;
  if (!parseJson(value, given) || !given.is_object()) return std::nullopt;
  json stored = json::object();
  // Only "image" and "sound" are read, and any other key in the object is ignored.
  for (const auto& [kind, limit] : {std::pair<const char*, size_t>{"image", kMostPictures}, {"sound", 1}}) {
    if (!given.contains(kind)) continue;
    const json& list = given[kind];
    // A kind that is not an array or holds too many entries rejects all the attachments.
    if (!list.is_array() || list.size() > limit) return std::nullopt;
    json files = json::array();
    for (const auto& record : list) {
      auto file = storedUploadedFile(context, record, std::string(kind) == "sound");
      if (!file) return std::nullopt;
      files.push_back(*file);
    }
    // An empty list leaves the kind out, so {"image": []} stores as an empty object and counts as
    // no attachments.
    if (!files.empty()) stored[kind] = files;
  }
  return stored;
}

// Seconds are floored, so a clock reading of 12.7 is stored as "12".
std::string publishTime(Context& context) { return std::to_string(static_cast<long long>(std::floor(context.now()))); }

}  // namespace

// INSERT OR REPLACE makes a second call for the same act replace its code, message and count
// rather than add to them.
void refuseNextPublishing(Context& context, const std::string& act, int code, const std::string& message, int count) {
  context.store().run("INSERT OR REPLACE INTO community_publish_refusals (act, code, msg, remaining) VALUES (?, ?, ?, ?)",
                      {act, code, message, count});
}

Reply createFeed(Context& context, const Parameters& parameters, const json& user) {
  // The refusal is checked before any validation, so an injected refusal is used up even by a call
  // that would have failed anyway.
  if (auto refused = injectedPublishRefusal(context, "create_feed")) return *refused;
  std::string content = publishParameter(parameters, "content");
  auto channelID = parseInteger(publishParameter(parameters, "channel_id"), 1, 1LL << 53);
  auto attachments = readPublishAttachments(context, publishParameter(parameters, "feed_attaches"));
  if (!channelID || !attachments || !isTextWithin(content, 0, kLongestContent)) return Reply::codeMsg(0, "参数错误");
  // A feed with no attachments needs at least one character other than a space, tab or line break;
  // with attachments the content may be empty.
  if (attachments->empty() && content.find_first_not_of(" \t\r\n") == std::string::npos) {
    return Reply::codeMsg(0, "请添加帖子内容");
  }
  auto& store = context.store();
  auto channels = store.query("SELECT * FROM community_channels WHERE channel_id = ?", {*channelID});
  if (channels.empty()) return Reply::codeMsg(0, "频道不存在");
  // A channel row without allow_create_feed, or with any value other than 0, allows posting.
  if (channels[0].contains("allow_create_feed") && channels[0]["allow_create_feed"] == 0) {
    return Reply::codeMsg(0, "该频道不允许发帖");
  }
  std::int64_t feedID = 0;
  // A failed insert ends the lambda with false before the channel's feed_num is touched.
  bool stored = store.transaction([&] {
    if (!store.run("INSERT INTO community_feeds (channel_id, uid, feed_content, publish_time, attachments) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {*channelID, user["uid"], content, publishTime(context),
                    attachments->empty() ? json() : json(attachments->dump())},
                   nullptr, &feedID)) {
      return false;
    }
    store.run("UPDATE community_channels SET feed_num = COALESCE(feed_num, 0) + 1 WHERE channel_id = ?", {*channelID});
    return true;
  });
  if (!stored) return Reply::codeMsg(0, "发布失败");
  return Reply::codeMsg(1, "发布成功", {{"feed_id", feedID}});
}

Reply createComment(Context& context, const Parameters& parameters, const json& user) {
  if (auto refused = injectedPublishRefusal(context, "create_comment")) return *refused;
  std::string content = publishParameter(parameters, "content");
  auto feedID = parseInteger(publishParameter(parameters, "feed_id"), 1, 1LL << 53);
  std::optional<long long> toComment;
  // When to_comment_id is present it must be valid, even if empty; only its absence means a
  // top-level comment.
  if (parameters.count("to_comment_id")) {
    toComment = parseInteger(publishParameter(parameters, "to_comment_id"), 1, 1LL << 53);
    if (!toComment) return Reply::codeMsg(0, "参数错误");
  }
  auto attachments = readPublishAttachments(context, publishParameter(parameters, "comment_attaches"));
  if (!feedID || !attachments || !isTextWithin(content, 0, kLongestContent)) return Reply::codeMsg(0, "参数错误");
  // Unlike a feed, a comment is refused only when its content is empty; whitespace alone is
  // accepted.
  if (attachments->empty() && content.empty()) return Reply::codeMsg(0, "编辑内容为空");
  auto& store = context.store();
  auto feeds = store.query("SELECT * FROM community_feeds WHERE feed_id = ?", {*feedID});
  // A feed marked is_del = 1 is treated as missing.
  if (feeds.empty() || (feeds[0].contains("is_del") && feeds[0]["is_del"] == 1)) return Reply::codeMsg(0, "帖子不存在");
  // The answered comment must belong to this same feed and must not be deleted.
  if (toComment && store.query("SELECT 1 FROM community_comments WHERE comment_id = ? AND feed_id = ? AND is_del = 0",
                               {*toComment, *feedID})
                       .empty()) {
    return Reply::codeMsg(0, "评论不存在");
  }
  std::int64_t commentID = 0;
  bool stored = store.transaction([&] {
    // The floor is one above the feed's highest, counted inside the transaction with the insert:
    // floors 1 to 4 give 5, and a first comment gets 1.
    auto floors = store.query("SELECT COALESCE(MAX(floor), 0) + 1 AS n FROM community_comments WHERE feed_id = ?", {*feedID});
    json floor = floors.empty() ? json(1) : floors[0]["n"];
    if (!store.run("INSERT INTO community_comments (feed_id, uid, content, ctime, floor, to_comment_id) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {*feedID, user["uid"], content, publishTime(context), floor, toComment ? json(*toComment) : json()},
                   nullptr, &commentID)) {
      return false;
    }
    // A comment's attachments go to their own table, keyed by the new comment id.
    if (!attachments->empty()) {
      store.run("INSERT INTO community_comment_attachments (comment_id, attachments) VALUES (?, ?)",
                {commentID, attachments->dump()});
    }
    store.run("UPDATE community_feeds SET comment_count = COALESCE(comment_count, 0) + 1 WHERE feed_id = ?", {*feedID});
    return true;
  });
  if (!stored) return Reply::codeMsg(0, "评论失败");
  return Reply::codeMsg(1, "评论成功", {{"comment_id", commentID}});
}

}  // namespace services
