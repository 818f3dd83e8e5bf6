// "message" (HTTPS): the push-message service that keeps the messages sent to players with
// their read state. Every call is a POST to "/vaRariZavudu/<method>" whose query carries
// "appId" "nhmzivmw", the method's parameters and "sign" (the push-message signature of the
// other query parameters with the community key). A call naming an "account" must carry that
// account's live login token as "_token" in its form body: a player reads and changes only
// the messages sent to everyone and to their own account (the token names a community user
// whose account it must be). Replies are {"code", "msg",
// "data"}; code 1 is success.
//   hasNOReadMessagesOrNot  [account]                 {"UnReadMessageCount", "hasUnReadMessage"}
//   getMessagesList         [account] pageNo pageSize {"unReadList", "messageList", "readList", "hasNextPage"}
//   updateMessageStatus     account messageId         marks the message read for the account
// A list entry is {"messageId", "status" ("0" unread, "1" read), "extra"}, "extra" the JSON
// text of the message's own fields. With an account a page's unread entries come in
// "unReadList" and the read ones in "readList"; without one every entry comes in
// "messageList" with status "0". Newest message first.
#include "services/push_messages.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/json.h"
#include "services/community_personal.h"
#include "services/community_profiles.h"
#include "services/core/admin.h"
#include "services/core/community_sign.h"
#include "services/core/service.h"

namespace services {
namespace {

using nlohmann::json;

constexpr const char* kPushMessageAppId = "nhmzivmw";
constexpr long long kPushMessageLargestPage = 50;
constexpr long long kPushMessageLastPage = 100000;
constexpr int kPushMessageRefused = 0;
constexpr int kPushMessageBadSign = -1;
constexpr int kPushMessageNoLogin = -2;
constexpr int kPushMessageNotYours = -3;

// The fields a message keeps in "extra" (its id and read state travel beside it).
constexpr const char* kPushMessageFields[] = {"title",    "content",  "description", "time",          "url",
                                              "messageType", "tabId", "subTabId",    "objectId",      "iconURLString",
                                              "sendType", "codeForm"};

// The checked account of a call: "" for a call without one, nothing when the login token in
// the body is not the account's own live token.
std::optional<std::string> pushMessageCaller(Context& context, const Request& request) {
  auto account = request.query.find("account");
  if (account == request.query.end() || account->second.empty()) return std::string();
  auto field = request.form().fields.find("_token");
  if (field == request.form().fields.end()) return std::nullopt;
  // The community's users are the players: a login token names one of them.
  auto user = userForToken(context, field->second);
  if (!user || user->value("account", json()) != json(account->second)) return std::nullopt;
  return account->second;
}

// Whether the message is one the account may see: sent to everyone or to the account.
const char* const kVisibleToCaller = "(account = '' OR account = ?1)";

json pushMessageEntry(const json& row, bool read) {
  return {{"messageId", jsonText(row["message_id"])}, {"status", read ? "1" : "0"}, {"extra", row.value("extra", json("{}"))}};
}

Reply unreadCheck(Context& context, const std::string& account) {
  long long unread = 0;
  if (!account.empty()) {
    auto rows = context.store().query(
        std::string("SELECT COUNT(*) AS n FROM push_messages WHERE ") + kVisibleToCaller +
            " AND message_id NOT IN (SELECT message_id FROM push_message_reads WHERE account = ?1)",
        json::array({account}));
    unread = rows.empty() ? 0 : base::JSON::integer(rows[0], "n");
  }
  return Reply::codeMsg(1, "", {{"UnReadMessageCount", unread}, {"hasUnReadMessage", unread > 0}});
}

Reply messageList(Context& context, const Request& request, const std::string& account) {
  auto parameter = [&](const char* name, const char* fallback) {
    auto it = request.query.find(name);
    return it == request.query.end() ? std::string(fallback) : it->second;
  };
  auto page = parseInteger(parameter("pageNo", "1"), 1, kPushMessageLastPage);
  auto size = parseInteger(parameter("pageSize", "20"), 1, kPushMessageLargestPage);
  if (!page || !size) return Reply::codeMsg(kPushMessageRefused, "参数错误");
  auto& store = context.store();
  const std::string where = std::string(" FROM push_messages WHERE ") + kVisibleToCaller;
  auto counted = store.query("SELECT COUNT(*) AS n" + where, json::array({account}));
  const long long total = counted.empty() ? 0 : base::JSON::integer(counted[0], "n");
  const long long offset = (*page - 1) * *size;
  auto rows = store.query("SELECT message_id, extra, EXISTS (SELECT 1 FROM push_message_reads r WHERE r.account = ?1 "
                          "AND r.message_id = push_messages.message_id) AS is_read" +
                              where + " ORDER BY message_id DESC LIMIT ?2 OFFSET ?3",
                          json::array({account, *size, offset}));
  json unread = json::array(), plain = json::array(), read = json::array();
  for (const auto& row : rows) {
    const bool isRead = base::JSON::integer(row, "is_read") != 0;
    if (account.empty()) {
      plain.push_back(pushMessageEntry(row, false));
    } else {
      (isRead ? read : unread).push_back(pushMessageEntry(row, isRead));
    }
  }
  return Reply::codeMsg(1, "", {{"unReadList", unread},
                                {"messageList", plain},
                                {"readList", read},
                                {"hasNextPage", offset + static_cast<long long>(rows.size()) < total}});
}

Reply statusUpdate(Context& context, const Request& request, const std::string& account) {
  if (account.empty()) return Reply::codeMsg(kPushMessageNoLogin, "请先登录");
  auto found = request.query.find("messageId");
  auto id = found == request.query.end() ? std::nullopt : parseInteger(found->second, 1, 1LL << 53);
  if (!id) return Reply::codeMsg(kPushMessageRefused, "参数错误");
  auto rows = context.store().query(std::string("SELECT message_id FROM push_messages WHERE message_id = ?2 AND ") +
                                        kVisibleToCaller,
                                    json::array({account, *id}));
  if (rows.empty()) return Reply::codeMsg(kPushMessageNotYours, "没有这条消息");
  context.store().run("INSERT OR IGNORE INTO push_message_reads (account, message_id) VALUES (?, ?)",
                      json::array({account, *id}));
  return Reply::codeMsg(1, "");
}

Reply pushMessageCall(Context& context, Request& request) {
  const std::string method = request.params["method"];
  if (method != "hasNOReadMessagesOrNot" && method != "getMessagesList" && method != "updateMessageStatus") {
    return Reply::codeMsg(kPushMessageRefused, "未知接口");
  }
  if (request.formMalformed()) return Reply::error(400, "malformed form");
  auto appId = request.query.find("appId");
  if (appId == request.query.end() || appId->second != kPushMessageAppId) return Reply::codeMsg(kPushMessageRefused, "未知应用");
  if (!verifyCommunityMessageSignature(request.query, method)) return Reply::codeMsg(kPushMessageBadSign, "签名错误");
  auto account = pushMessageCaller(context, request);
  if (!account) return Reply::codeMsg(kPushMessageNoLogin, "登录已过期，请重新登录");
  if (method == "hasNOReadMessagesOrNot") return unreadCheck(context, *account);
  if (method == "getMessagesList") return messageList(context, request, *account);
  return statusUpdate(context, request, *account);
}

// ---- The community's unread comment and like counts ----

json unreadCaller(const CommunityCall& call) { return call.user.is_object() ? call.user.value("uid", json()) : json(); }

constexpr const char* kReceivedComments =
    " FROM community_comments c WHERE c.uid != ?1 AND (c.feed_id IN (SELECT feed_id FROM community_feeds WHERE uid = ?1) "
    "OR c.to_comment_id IN (SELECT comment_id FROM community_comments WHERE uid = ?1))";
constexpr const char* kReceivedFeedLikes =
    " FROM community_feed_diggs d WHERE d.uid != ?1 AND d.feed_id IN (SELECT feed_id FROM community_feeds WHERE uid = ?1)";
constexpr const char* kReceivedCommentLikes =
    " FROM community_comment_diggs d WHERE d.uid != ?1 AND d.comment_id IN "
    "(SELECT comment_id FROM community_comments WHERE uid = ?1)";

long long unreadSeenMark(Context& context, const json& uid, const char* kind) {
  auto rows = context.store().query("SELECT last_id FROM community_notices_read WHERE uid = ? AND kind = ?",
                                    json::array({uid, kind}));
  return rows.empty() ? 0 : base::JSON::integer(rows[0], "last_id");
}

long long unreadCountAbove(Context& context, const std::string& from, const char* idColumn, const json& uid, long long mark) {
  auto rows = context.store().query("SELECT COUNT(*) AS n" + from + " AND " + idColumn + " > ?2", json::array({uid, mark}));
  return rows.empty() ? 0 : base::JSON::integer(rows[0], "n");
}

// Everything received so far of that kind counts as read.
void markUnreadSeen(Context& context, const json& uid, const char* kind, const std::string& from, const char* idColumn) {
  auto rows = context.store().query(std::string("SELECT MAX(") + idColumn + ") AS top" + from, json::array({uid}));
  const long long top = rows.empty() ? 0 : base::JSON::integer(rows[0], "top");
  context.store().run(
      "INSERT INTO community_notices_read (uid, kind, last_id) VALUES (?, ?, ?) "
      "ON CONFLICT(uid, kind) DO UPDATE SET last_id = MAX(last_id, excluded.last_id)",
      json::array({uid, kind, top}));
}

}  // namespace

long long sendPushMessage(Context& context, const std::string& account, const nlohmann::json& fields) {
  json extra = json::object();
  for (const char* field : kPushMessageFields) {
    if (fields.is_object() && fields.contains(field)) extra[field] = fields[field];
  }
  std::int64_t id = 0;
  context.store().run("INSERT INTO push_messages (account, extra) VALUES (?, ?)", json::array({account, extra.dump()}),
                      nullptr, &id);
  if (!account.empty()) {
    json payload = {{"messageId", std::to_string(id)}};
    for (const char* field : {"messageType", "tabId", "subTabId", "title", "url", "objectId", "codeForm"}) {
      if (extra.contains(field)) payload[field] = extra[field];
    }
    if (extra.contains("content")) payload["aps"] = {{"alert", extra["content"]}};
    context.enqueuePush(pushAliasKey(NSDataAdditions::MD5HexDigest(account)), payload);
  }
  return id;
}

Reply unreadNotificationCount(CommunityCall& call) {
  auto uid = unreadCaller(call);
  if (uid.is_null()) return Reply::codeMsg(1, "", {{"unreadCommentCount", 0}, {"unreadDiggCount", 0}});
  auto& context = call.context;
  const long long comments =
      unreadCountAbove(context, kReceivedComments, "c.comment_id", uid, unreadSeenMark(context, uid, "comment"));
  const long long likes =
      unreadCountAbove(context, kReceivedFeedLikes, "d.rowid", uid, unreadSeenMark(context, uid, "feed_digg")) +
      unreadCountAbove(context, kReceivedCommentLikes, "d.rowid", uid, unreadSeenMark(context, uid, "comment_digg"));
  return Reply::codeMsg(1, "", {{"unreadCommentCount", comments}, {"unreadDiggCount", likes}});
}

Reply receiveCommentListMarkingRead(CommunityCall& call) {
  Reply reply = receiveCommentList(call);
  if (auto uid = unreadCaller(call); !uid.is_null()) markUnreadSeen(call.context, uid, "comment", kReceivedComments, "c.comment_id");
  return reply;
}

Reply receiveDiggListMarkingRead(CommunityCall& call) {
  Reply reply = receiveDiggList(call);
  if (auto uid = unreadCaller(call); !uid.is_null()) {
    markUnreadSeen(call.context, uid, "feed_digg", kReceivedFeedLikes, "d.rowid");
    markUnreadSeen(call.context, uid, "comment_digg", kReceivedCommentLikes, "d.rowid");
  }
  return reply;
}

ServiceDefinition pushMessageService() {
  ServiceDefinition definition;
  definition.name = "message";
  definition.tls = true;  // every call names a player and carries the login token
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS push_messages (message_id INTEGER PRIMARY KEY, account TEXT NOT NULL DEFAULT '', "
      "extra TEXT NOT NULL DEFAULT '{}')",
      "CREATE TABLE IF NOT EXISTS push_message_reads (account TEXT NOT NULL, message_id INTEGER NOT NULL, "
      "PRIMARY KEY (account, message_id))",
      "CREATE TABLE IF NOT EXISTS community_notices_read (uid INTEGER NOT NULL, kind TEXT NOT NULL, "
      "last_id INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, kind))",
  };
  definition.routes = [](Router& router, Context& context) {
    router.post("/vaRariZavudu/:method", [&context](Request& request) { return pushMessageCall(context, request); });
  };
  return definition;
}

}  // namespace services
