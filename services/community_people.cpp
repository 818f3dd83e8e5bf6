/*
 * Serves the hot people page from two tables: user groups with a sort key, and group memberships
 * keyed by group and uid. hotGroupList reads every group in sort order. hotUsersOfGroup checks the
 * group, page and count, joins the group's members to community_users and ranks them by how many
 * follow rows name them. Each member is marked with the follow state of the viewer named by the
 * token.
 */
#include "services/community_people.h"

#include <string>

#include "platform/base/json.h"
#include "services/core/store.h"

namespace services {

// Schema statements, ended by nullptr; the composite primary key lets a user join a group at most
// once.
const char* const kCommunityPeopleTables[] = {
    "CREATE TABLE IF NOT EXISTS community_user_groups (user_group_id INTEGER PRIMARY KEY, user_group_name TEXT, "
    "sort INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS community_user_group_members (user_group_id INTEGER, uid INTEGER, "
    "PRIMARY KEY (user_group_id, uid))",
    nullptr,
};

namespace {

using nlohmann::json;

// A "user_group_id" above 2^53 (9007199254740992), or below 1, is refused as a parameter error.
constexpr long long kLargestGroupId = 1LL << 53;

Reply peopleParameterRefused() { return Reply::codeMsg(0, "参数错误"); }

}  // namespace

Reply hotGroupList(CommunityCall& call) {
  json list = json::array();
  for (const auto& row : call.context.store().query(
           "SELECT * FROM community_user_groups ORDER BY sort, user_group_id", json::array())) {
    // The id goes out as a decimal string, so group 7 becomes "7".
    list.push_back({{"user_group_id", std::to_string(base::JSON::integer(row, "user_group_id"))},
                    {"user_group_name", row["user_group_name"]}});
  }
  return Reply::codeMsg(1, "", {{"list", list}, {"total", list.size()}});
}

Reply hotUsersOfGroup(CommunityCall& call) {
  auto group = parseInteger(call.parameter("user_group_id"), 1, kLargestGroupId);
  std::string pageText = call.parameter("page"), countText = call.parameter("count");
  // A missing page means 1 and a missing count means 20, but a page or count that is sent and out
  // of range is refused.
  auto page = pageText.empty() ? std::optional<long long>(1) : parseInteger(pageText, 1, 1000000);
  auto count = countText.empty() ? std::optional<long long>(20) : parseInteger(countText, 1, 50);
  if (!group || !page || !count) return peopleParameterRefused();
  // The act ignores logins; a token that names someone only decides the follow buttons.
  json viewer = userForToken(call.context, call.parameter("_token")).value_or(json());
  const std::string from =
      " FROM community_user_group_members m JOIN community_users u ON u.uid = m.uid WHERE m.user_group_id = ?";
  json list = json::array();
  for (const auto& row : call.context.store().query(
           "SELECT u.*, (SELECT COUNT(*) FROM community_follows f WHERE f.follow_uid = u.uid) AS fans" + from +
               " ORDER BY fans DESC, u.uid LIMIT ? OFFSET ?",
           {*group, *count, (*page - 1) * *count})) {
    json user = communityUserJSON(call.context, row);
    user["is_follow"] = community::followState(call.context, viewer, row["uid"]);
    list.push_back(std::move(user));
  }
  // The total counts every member of the group, not just this page.
  return Reply::codeMsg(1, "", {{"list", list},
                                {"total", community::rowCount(call.context, "SELECT COUNT(*) AS n" + from,
                                                              json::array({*group}))}});
}

}  // namespace services
