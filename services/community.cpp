// "community" (HTTPS): the community API. Every call is "/index.php?app=api&mod=<module>&act=<action>"
// or the same query on the host root, with its form parameters signed under "_sign" as its act
// signs (plainly or URL-encoded, each act in its one way, or not at all). A call whose signature
// does not verify gets the code/msg refusal; a call that needs a login, or sends a "_token" to an
// act that reads one, gets -90001 for a missing, unknown or expired "_token" (a seed user's token
// or a login token of the account API). The feed, post and channel acts are in
// services/community_feeds.cpp.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "services/community_channels.h"
#include "services/community_feeds.h"
#include "services/community_game_server.h"
#include "services/community_missions.h"
#include "services/community_people.h"
#include "services/community_personal.h"
#include "services/community_profiles.h"
#include "services/community_publish.h"
#include "services/push_messages.h"
#include "services/core/community_sign.h"
#include "services/core/login_tokens.h"
#include "services/core/names.h"
#include "services/core/service.h"
#include "services/core/texts.h"

namespace services {
namespace {

constexpr int kTokenExpired = -90001;
constexpr int kMultiUploadTokens = 10;  // nine pictures and a voice clip at most
constexpr size_t kShortestNickname = 2, kLongestNickname = 10;  // UTF-16 units, as the app counts
constexpr size_t kLongestBirth = 32;
constexpr const char* kProfileMissionAction = "custom_update_profile";  // the novice mission "完善个人资料"

using Call = CommunityCall;
using Action = std::function<Reply(Call&)>;

// The given fields of the caller's profile: a nickname of 2 to 10 characters, a gender, a
// birthday in seconds since 1970 and http(s) addresses of the avatar and the background
// picture. Every field is checked before any is saved: one bad field changes nothing.
Reply updateUserInfo(Call& call) {
  auto& store = call.context.store();
  auto uid = call.user["uid"];
  if (call.has("uname") && !isTextWithin(call.parameter("uname"), kShortestNickname, kLongestNickname)) {
    return Reply::codeMsg(0, "昵称长度为2-10个字符");
  }
  std::optional<long long> sex;
  if (call.has("sex") && !(sex = parseInteger(call.parameter("sex"), 0, 2))) return Reply::codeMsg(0, "参数错误");
  // The app writes the seconds with "%f"; an empty text clears the birthday.
  if (call.has("birth") && !call.parameter("birth").empty() &&
      (call.parameter("birth").size() > kLongestBirth || !parseNumber(call.parameter("birth")))) {
    return Reply::codeMsg(0, "参数错误");
  }
  for (const char* address : {"avatar_url", "background_url"}) {
    if (call.has(address) && !isWebAddress(call.parameter(address))) return Reply::codeMsg(0, "参数错误");
  }
  nlohmann::json changed = nlohmann::json::object(), tasks = nlohmann::json::array();
  store.exclusively([&] {
    if (call.has("uname")) {
      store.run("UPDATE community_users SET uname = ? WHERE uid = ?", {call.parameter("uname"), uid});
    }
    if (call.has("avatar_url")) {
      store.run("UPDATE community_users SET avatar = ? WHERE uid = ?", {call.parameter("avatar_url"), uid});
      changed["avatar"] = call.parameter("avatar_url");
      changed["avatar_middle"] = call.parameter("avatar_url");
    }
    store.run("INSERT OR IGNORE INTO community_profiles (uid) VALUES (?)", nlohmann::json::array({uid}));
    if (sex) store.run("UPDATE community_profiles SET sex = ? WHERE uid = ?", {*sex, uid});
    if (call.has("birth")) {
      store.run("UPDATE community_profiles SET birth = ? WHERE uid = ?", {call.parameter("birth"), uid});
    }
    if (call.has("background_url")) {
      store.run("UPDATE community_profiles SET background_url = ? WHERE uid = ?", {call.parameter("background_url"), uid});
    }
    // The first edit finishes the profile mission: its experience is given once, with the store
    // held, and only a reward given is said.
    if (auto task = earnMissionOfAction(call.context, uid, kProfileMissionAction)) tasks.push_back(*task);
    return true;
  });
  changed["_task"] = tasks;
  return Reply::codeMsg(1, "修改成功", changed);
}

// The installed version, reported once per launch ("uuid", "app_version", "app_version_code",
// "os_version", "os"): acknowledged, nothing kept.
Reply versionReport(Call&) { return Reply::codeMsg(1, ""); }

// The users to follow on the first run, "count" (1 to 50, 9 by default) per "page" from 1.
Reply hotUserList(Call& call) {
  if (call.has("user_group_id")) return hotUsersOfGroup(call);
  std::string pageText = call.parameter("page"), countText = call.parameter("count");
  auto page = pageText.empty() ? std::optional<long long>(1) : parseInteger(pageText, 1, 1000000);
  auto count = countText.empty() ? std::optional<long long>(9) : parseInteger(countText, 1, 50);
  if (!page || !count) return Reply::codeMsg(0, "参数错误");
  auto& store = call.context.store();
  auto rows = store.query("SELECT * FROM community_users ORDER BY uid LIMIT ? OFFSET ?", {*count, (*page - 1) * *count});
  auto all = store.query("SELECT COUNT(*) AS n FROM community_users", nlohmann::json::array());
  nlohmann::json list = nlohmann::json::array();
  for (const auto& row : rows) list.push_back(communityUserJSON(call.context, row));
  return Reply::codeMsg(1, "", {{"total", all.empty() ? 0 : base::JSON::integer(all[0], "n")}, {"list", list}});
}

// Follows the users of "follow_uids" (ids joined by ","); "0", unknown ids and the caller's own
// follow nobody: nobody follows themselves.
Reply followUsers(Call& call) {
  std::string ids = call.parameter("follow_uids");
  const auto me = call.user.is_object() ? call.user.value("uid", nlohmann::json()) : nlohmann::json();
  size_t start = 0;
  while (start <= ids.size()) {
    size_t end = ids.find(',', start);
    auto id = parseInteger(std::string_view(ids).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (id && *id > 0 && me != nlohmann::json(*id)) {
      call.context.store().run(
          "INSERT OR IGNORE INTO community_follows (uid, follow_uid) SELECT ?, uid FROM community_users WHERE uid = ?",
          {call.user["uid"], *id});
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Reply::codeMsg(1, "关注成功");
}

}  // namespace

std::optional<nlohmann::json> userForToken(Context& context, const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto rows = context.store().query("SELECT * FROM community_users WHERE token = ?", {token});
  if (auto login = rows.empty() ? findLoginToken(context.store(), token, context.now()) : std::nullopt;
      login && !login->expired) {
    rows = context.store().query("SELECT * FROM community_users WHERE account = ?", {login->account});
  }
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

namespace {

// The put policy of an upload-token call; its scope must be the bucket the call names, and a
// bucket of ours.
std::optional<nlohmann::json> policyOf(Call& call) {
  nlohmann::json policy;
  if (call.parameter("policy").size() > kLongestPolicy || !parseJson(call.parameter("policy"), policy) ||
      !policy.is_object() || !policy.contains("scope") ||
      !policy["scope"].is_string() || policy["scope"] != call.parameter("bucket") ||
      !isOwnedBucket(policy["scope"].get<std::string>())) {
    return std::nullopt;
  }
  return policy;
}

Reply uploadToken(Call& call) {
  auto policy = policyOf(call);
  if (!policy) return Reply::codeMsg(0, "上传策略错误");
  (*policy)["owner"] = jsonText(call.user["uid"]);  // the host lets only this user replace what it stores
  return Reply::codeMsg(1, "", {{"token", issueUploadToken(*policy, call.context.now())}});
}

Reply multiUploadToken(Call& call) {
  auto policy = policyOf(call);
  if (!policy) return Reply::codeMsg(0, "上传策略错误");
  (*policy)["owner"] = jsonText(call.user["uid"]);
  nlohmann::json tokens = nlohmann::json::array();
  for (int i = 0; i < kMultiUploadTokens; ++i) tokens.push_back(issueUploadToken(*policy, call.context.now()));
  return Reply::codeMsg(1, "", {{"token", tokens}});
}

// How an act's "_sign" is checked: over the plain or the URL-encoded pairs (as the app signs that
// act: URL-encoded for create_report, create_feed, create_comment, show_square_index_by_follow,
// update_user_info, my_create_channel_list, my_join_channel_list, user_bookmark, follow_users and
// GameServer's set_user_server), not at all (the act is sent unsigned), or with the upload-token requests' own
// recipe, or with the push-message service's recipe and the account key (create_channel).
enum class Signing { Plain, Encoded, None, UploadToken, AccountMessage };
// Whether an act needs a login, or reads one when "_token" is sent (a token that names nobody
// is refused then too), or ignores "_token".
enum class Login { Required, Optional, Ignored };

struct ActionEntry {
  Action action;
  Login login;
  Signing signing;
};

const std::map<std::string, ActionEntry>& actions() {
  static const std::map<std::string, ActionEntry> table = {
      {"TvqApp/user_info", {userProfile, Login::Optional, Signing::Plain}},
      {"TvqAppFollow/follow_user", {followUser, Login::Required, Signing::Plain}},
      {"TvqAppFollow/un_follow_user", {unfollowUser, Login::Required, Signing::Plain}},
      {"TvqAppFollow/user_follow_list", {userFollowList, Login::Optional, Signing::Plain}},
      {"TvqAppFollow/user_fans_list", {userFansList, Login::Optional, Signing::Plain}},
      {"TvqApp/collections_feed_list", {collectionsFeedList, Login::Ignored, Signing::Plain}},
      {"TvqApp/user_feed_list", {userFeedList, Login::Optional, Signing::Plain}},
      {"TvqApp/send_digg_list", {sendDiggList, Login::Required, Signing::Plain}},
      {"TvqApp/receive_digg_list", {receiveDiggListMarkingRead, Login::Required, Signing::Plain}},
      {"TvqApp/create_report", {createReport, Login::Optional, Signing::Encoded}},
      {"TvqApp/get_user_bookmark_list", {userBookmarkList, Login::Required, Signing::Plain}},
      {"TvqApp/receive_comment_list", {receiveCommentListMarkingRead, Login::Required, Signing::Plain}},
      {"TvqApp/user_unread_notification_count", {unreadNotificationCount, Login::Optional, Signing::Plain}},
      {"TvqApp/send_comment_list", {sendCommentList, Login::Required, Signing::Plain}},
      {"TvqApp/share", {shareAddress, Login::Optional, Signing::Plain}},
      {"TvqApp/update_user_info", {updateUserInfo, Login::Required, Signing::Encoded}},
      {"TvqApp/hot_user_list", {hotUserList, Login::Ignored, Signing::Plain}},
      {"TvqApp/hot_group_list", {hotGroupList, Login::Ignored, Signing::Plain}},
      {"TvqAppFollow/follow_users", {followUsers, Login::Required, Signing::Encoded}},
      {"TvqApp/show_square_index_by_follow", {showSquareIndexByFollow, Login::Optional, Signing::Encoded}},
      {"TvqApp/show_channel", {showChannel, Login::Optional, Signing::None}},
      {"TvqApp/recommend_feed_list", {recommendFeedList, Login::Optional, Signing::None}},
      {"TvqApp/show_feed", {showFeed, Login::Optional, Signing::None}},
      {"TvqApp/digg_feed", {diggFeed, Login::Required, Signing::Plain}},
      {"TvqApp/delete_feed", {deleteFeed, Login::Required, Signing::Plain}},
      {"TvqApp/delete_comment", {deleteComment, Login::Required, Signing::Plain}},
      {"TvqApp/digg_comment", {diggComment, Login::Required, Signing::Plain}},
      {"TvqApp/user_bookmark", {userBookmark, Login::Required, Signing::Encoded}},
      {"TvqApp/my_join_channel_list", {myJoinChannelList, Login::Required, Signing::Encoded}},
      {"TvqApp/my_create_channel_list", {myCreateChannelList, Login::Required, Signing::Encoded}},
      {"TvqApp/show_category_hot_channel_list", {showCategoryHotChannelList, Login::Ignored, Signing::Plain}},
      {"TvqApp/show_category_new_channel_list", {showCategoryNewChannelList, Login::Ignored, Signing::Plain}},
      {"TvqApp/search_channel", {searchChannel, Login::Optional, Signing::None}},
      {"TvqApp/search_recommend_channel", {searchRecommendChannel, Login::Ignored, Signing::None}},
      {"TvqApp/show_category_channel_list", {showCategoryChannelList, Login::Ignored, Signing::Plain}},
      {"TvqApp/create_channel", {createChannel, Login::Required, Signing::AccountMessage}},
      {"TvqApp/get_recommend_activity", {getRecommendActivity, Login::Ignored, Signing::Plain}},
      {"TvqApp/get_config", {getConfig, Login::Ignored, Signing::Plain}},
      {"TvqAppTask/do_custom_task", {doCustomTask, Login::Ignored, Signing::Plain}},
      {"TvqAppTask/user_task_list", {userTaskList, Login::Required, Signing::Plain}},
      {"TvqAppTask/user_exp_history_list", {userExpHistoryList, Login::Required, Signing::Plain}},
      {"TvqAppTask/user_check_in_list", {userCheckInList, Login::Required, Signing::Plain}},
      {"TvqAppTask/check_in", {checkIn, Login::Required, Signing::Plain}},
      {"TvqApp/request_qiniu_upload_token", {uploadToken, Login::Required, Signing::UploadToken}},
      {"TvqApp/request_multi_qiniu_upload_token", {multiUploadToken, Login::Required, Signing::UploadToken}},
      {"TvqApp/create_feed", {[](Call& c) { return createFeed(c.context, c.parameters, c.user); }, Login::Required,
                              Signing::Encoded}},
      {"GameServer/get_zone_list", {gameServerZoneList, Login::Optional, Signing::Plain}},
      {"GameServer/get_server_list", {gameServerServerList, Login::Optional, Signing::Plain}},
      {"GameServer/set_user_server", {gameServerSetUserServer, Login::Required, Signing::Encoded}},
      {"GameServer/get_user_server", {gameServerUserServer, Login::Required, Signing::Plain}},
      {"GameServer/set_notice_status", {gameServerSetNoticeStatus, Login::Required, Signing::Plain}},
      {"GameServer/get_notice_status", {gameServerNoticeStatus, Login::Required, Signing::Plain}},
      {"TvqApp/create_comment", {[](Call& c) { return createComment(c.context, c.parameters, c.user); },
                                 Login::Required, Signing::Encoded}},
      {"VersionReport/report", {versionReport, Login::Ignored, Signing::Plain}},
  };
  return table;
}

bool signedWell(Signing signing, const std::map<std::string, std::string>& parameters, const std::string& act) {
  switch (signing) {
    case Signing::None: return true;
    case Signing::UploadToken: return verifyUploadTokenRequestSignature(parameters, act);
    case Signing::AccountMessage: return verifyAccountMessageSignature(parameters, act);
    case Signing::Plain:
    case Signing::Encoded: return verifyCommunitySignature(parameters, act, signing == Signing::Encoded);
  }
  return false;
}

Reply dispatch(Request& request, Context& context) {
  if (request.query["app"] != "api") return Reply::codeMsg(0, "未知接口");
  std::string module = request.query["mod"];
  std::string act = request.query["act"];
  auto entry = actions().find(module + "/" + act);
  if (entry == actions().end()) return Reply::codeMsg(0, "未知接口");

  Call call{request, context, {}, nullptr};
  for (auto& [key, value] : request.query) {
    if (key != "app" && key != "mod" && key != "act") call.parameters[key] = value;
  }
  for (auto& [key, value] : request.form().fields) call.parameters[key] = value;
  if (!signedWell(entry->second.signing, call.parameters, act)) return Reply::codeMsg(0, "签名错误");

  bool tokenSent = !call.parameter("_token").empty();
  if (entry->second.login == Login::Required || (entry->second.login == Login::Optional && tokenSent)) {
    auto user = userForToken(context, call.parameter("_token"));
    if (!user) return Reply::codeMsg(kTokenExpired, "登录已过期，请重新登录");
    call.user = *user;
  }
  return entry->second.action(call);
}

}  // namespace

ServiceDefinition communityService() {
  ServiceDefinition definition;
  definition.name = "community";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS community_users (uid INTEGER PRIMARY KEY, uname TEXT, account TEXT, token TEXT, "
      "avatar TEXT, exp TEXT, current_level TEXT, intro TEXT, location TEXT)",
      "CREATE TABLE IF NOT EXISTS community_channels (channel_id INTEGER PRIMARY KEY, title TEXT, description TEXT, "
      "clicks INTEGER, feed_num INTEGER, thumb TEXT, category_id INTEGER, uid INTEGER, "
      "allow_create_feed INTEGER DEFAULT 1, ctime TEXT)",
      "CREATE TABLE IF NOT EXISTS community_profiles (uid INTEGER PRIMARY KEY, sex INTEGER, birth TEXT, "
      "background_url TEXT)",
      "CREATE TABLE IF NOT EXISTS community_follows (uid INTEGER, follow_uid INTEGER, PRIMARY KEY (uid, follow_uid))",
      "CREATE TABLE IF NOT EXISTS community_feeds (feed_id INTEGER PRIMARY KEY, channel_id INTEGER, uid INTEGER, "
      "feed_content TEXT, publish_time TEXT, digg_count INTEGER DEFAULT 0, comment_count INTEGER DEFAULT 0, "
      "feed_type TEXT DEFAULT '0', attachments TEXT, is_top INTEGER DEFAULT 0, is_announcement INTEGER DEFAULT 0, "
      "is_del INTEGER DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS community_task_done (uid TEXT, action TEXT, PRIMARY KEY (uid, action))",
  };
  for (const char* const* table = kCommunityFeedTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityChannelTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityPublishTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityGameServerTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityProfileTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityPeopleTables; *table; ++table) definition.schema.push_back(*table);
  for (const char* const* table = kCommunityMissionTables; *table; ++table) definition.schema.push_back(*table);
  definition.routes = [](Router& router, Context& context) {
    auto handler = [&context](Request& request) { return dispatch(request, context); };
    router.any("/index.php", handler);
    router.any("/", handler);
  };
  return definition;
}

}  // namespace services
