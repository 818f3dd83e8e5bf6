/*
 * Answers the community API's channel calls: searching channels by title, listing the most clicked
 * ones as recommendations, listing categories, creating a channel, and reading the promoted
 * activity and the app's config. Each handler reads its parameters from the CommunityCall, checks
 * them, queries the call's store, and wraps rows in a Reply with code 1 on success. Malformed
 * parameters get code 0 from channelParameterRefused. Channel rows become JSON through
 * communityChannelJSON and media paths go through communityMediaAddress, both defined with the
 * feeds code, so a channel has the same fields here as in feed replies.
 */
#include "services/community_channels.h"

#include <string>

#include "platform/base/json.h"
#include "services/core/store.h"
#include "services/core/texts.h"
#include "services/media_pictures.h"

namespace services {

// The schema statements for categories and promoted activities, ended by nullptr so a reader can
// walk them without a count; IF NOT EXISTS lets them run again without failing.
const char* const kCommunityChannelTables[] = {
    "CREATE TABLE IF NOT EXISTS community_categories (category_id INTEGER PRIMARY KEY, title TEXT, thumb TEXT)",
    "CREATE TABLE IF NOT EXISTS community_recommend_activities (activity_id TEXT PRIMARY KEY, title TEXT, url TEXT, "
    "animation_pic TEXT, show_position INTEGER, is_active INTEGER DEFAULT 1)",
    nullptr,
};

namespace {

using nlohmann::json;

// 2^53: every whole number up to it is exact as a JSON (double) number, so larger category ids are
// refused.
constexpr long long kLargestChannelId = 1LL << 53;
constexpr long long kMostSearchResults = 50;
constexpr long long kRecommendedChannels = 10;
constexpr long long kHighlighted = 3;  // the first recommended channels are drawn highlighted
constexpr size_t kLongestSearch = 100;
constexpr size_t kLongestTitle = 15;  // UTF-16 units, as the app counts
constexpr size_t kLongestDescription = 500;

// Code 0 with one message serves every malformed parameter, so the reply does not say which
// parameter failed.
Reply channelParameterRefused() { return Reply::codeMsg(0, "参数错误"); }

// A LIKE pattern that matches the text literally anywhere ("\" escapes).
std::string titleContainsPattern(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

json channelListJSON(CommunityCall& call, const json& rows) {
  json list = json::array();
  for (const auto& row : rows) list.push_back(communityChannelJSON(call.context, row, call.user));
  return list;
}

}  // namespace

// Channels whose title holds "title", most clicked first, "count" (1 to 50, 20 by default) a
// "page" from 1.
Reply searchChannel(CommunityCall& call) {
  std::string title = call.parameter("title");
  std::string pageText = call.parameter("page"), countText = call.parameter("count");
  // An empty page or count takes its default; a value out of range or not a whole number yields
  // nullopt and a refusal.
  auto page = pageText.empty() ? std::optional<long long>(1) : parseInteger(pageText, 1, 1000000);
  auto count = countText.empty() ? std::optional<long long>(20) : parseInteger(countText, 1, kMostSearchResults);
  if (!page || !count || title.size() > kLongestSearch) return channelParameterRefused();
  // An empty title answers an empty list without touching the store.
  if (title.empty()) return Reply::codeMsg(1, "", {{"list", json::array()}, {"list_total", 0}, {"key_word", ""}});
  auto& store = call.context.store();
  const std::string where = " FROM community_channels WHERE title LIKE ? ESCAPE '\\'";
  json pattern = json::array({titleContainsPattern(title)});
  // Page 3 with count 20 skips (3 - 1) * 20 = 40 rows; equal clicks fall back to channel_id, so
  // the order is fixed from one page to the next.
  auto rows = store.query("SELECT *" + where + " ORDER BY clicks DESC, channel_id LIMIT ? OFFSET ?",
                          {pattern[0], *count, (*page - 1) * *count});
  // The count reuses the WHERE clause and pattern without LIMIT, so list_total counts all matching
  // channels, not just this page.
  auto total = store.query("SELECT COUNT(*) AS n" + where, pattern);
  return Reply::codeMsg(1, "",
                        {{"list", channelListJSON(call, rows)},
                         {"list_total", total.empty() ? 0 : base::JSON::integer(total[0], "n")},
                         {"key_word", title}});
}

// The channels the search page recommends: the most clicked ones, the first few highlighted.
Reply searchRecommendChannel(CommunityCall& call) {
  auto rows = call.context.store().query("SELECT * FROM community_channels ORDER BY clicks DESC, channel_id LIMIT ?",
                                         json::array({kRecommendedChannels}));
  json list = channelListJSON(call, rows);
  // With kHighlighted at 3, indexes 0, 1 and 2 get title_color 1 and the rest get 0.
  for (size_t i = 0; i < list.size(); ++i) list[i]["title_color"] = i < kHighlighted ? 1 : 0;
  return Reply::codeMsg(1, "", {{"list", list}, {"list_total", list.size()}, {"key_word", ""}});
}

// The channel categories, "count" (1 to 100) at most.
Reply showCategoryChannelList(CommunityCall& call) {
  std::string countText = call.parameter("count");
  // The default, 100, is also the upper bound.
  auto count = countText.empty() ? std::optional<long long>(100) : parseInteger(countText, 1, 100);
  if (!count) return channelParameterRefused();
  json list = json::array();
  for (const auto& row : call.context.store().query("SELECT * FROM community_categories ORDER BY category_id LIMIT ?",
                                                    json::array({*count}))) {
    // category_id is sent as the decimal string of the stored integer.
    list.push_back({{"category_id", std::to_string(base::JSON::integer(row, "category_id"))},
                    {"title", row["title"]},
                    {"thumb", communityMediaAddress(call.context, row["thumb"])}});
  }
  return Reply::codeMsg(1, "", {{"list", list}, {"total", list.size()}});
}

// A new channel of the caller: a title of 1 to 15 characters that no channel has yet, a
// description of 1 to 500, an http(s) cover address and a category that exists.
Reply createChannel(CommunityCall& call) {
  std::string title = call.parameter("title"), description = call.parameter("description");
  std::string thumb = call.parameter("thumb_url");
  // Category ids must fall between 1 and 2^53; the title and description lengths are checked by
  // isTextWithin.
  auto category = parseInteger(call.parameter("category_id"), 1, kLargestChannelId);
  if (!category || !isTextWithin(description, 1, kLongestDescription) || !isWebAddress(thumb)) {
    return channelParameterRefused();
  }
  // A bad title gets its own code, -11, apart from the other refusals, and is checked only after
  // the other fields pass.
  if (!isTextWithin(title, 1, kLongestTitle)) return Reply::codeMsg(-11, "频道名称不合法");
  auto& store = call.context.store();
  // The category must exist before anything is written.
  if (store.query("SELECT 1 FROM community_categories WHERE category_id = ?", json::array({*category})).empty()) {
    return channelParameterRefused();
  }
  json created;
  bool exists = false;
  // One creation at a time: two requests for the same title make one channel.
  store.exclusively([&] {
    exists = !store.query("SELECT 1 FROM community_channels WHERE title = ?", json::array({title})).empty();
    if (exists) return false;
    // clicks and feed_num start at 0 and allow_create_feed at 1; ctime is the current time as a
    // whole-number string.
    store.run(
        "INSERT INTO community_channels (title, description, clicks, feed_num, thumb, category_id, uid, "
        "allow_create_feed, ctime) VALUES (?, ?, 0, 0, ?, ?, ?, 1, ?)",
        {title, description, thumb, *category, call.user["uid"],
         std::to_string(static_cast<long long>(call.context.now()))});
    // The row is read back by title, which this block has just checked is not used by another
    // channel, to get its channel_id and column defaults.
    auto rows = store.query("SELECT * FROM community_channels WHERE title = ?", json::array({title}));
    if (!rows.empty()) created = rows[0];
    return true;
  });
  if (exists) return Reply::codeMsg(-10, "频道名称已存在");
  // created stays null only when the read-back found no row.
  if (created.is_null()) return Reply::codeMsg(0, "创建失败");
  return Reply::codeMsg(1, "创建成功", communityChannelJSON(call.context, created, call.user));
}

// The activity promoted now, if any: {"is_active": 1, "activity": {...}} or {"is_active": 0}.
Reply getRecommendActivity(CommunityCall& call) {
  // When several activities are active, the one with the lowest activity_id is answered.
  auto rows = call.context.store().query(
      "SELECT * FROM community_recommend_activities WHERE is_active = 1 ORDER BY activity_id LIMIT 1",
      json::array());
  if (rows.empty()) return Reply::codeMsg(1, "", {{"is_active", 0}});
  const auto& row = rows[0];
  json activity = {{"id", row["activity_id"]},
                   {"title", row["title"]},
                   {"url", row["url"]},
                   {"animation_pic", communityMediaAddress(call.context, row["animation_pic"])},
                   {"show_position", row["show_position"]}};
  // The url key is handed to resolvePageAddresses after every field of the activity is filled in.
  resolvePageAddresses(call.context, activity, {"url"});
  return Reply::codeMsg(1, "", {{"is_active", 1}, {"activity", activity}});
}

// The app's configuration: where the discover tab's activity list page is.
Reply getConfig(CommunityCall& call) {
  std::string pages = call.context.address("pages");
  // One trailing slash is dropped so the join has a single slash: a base of host/ gives
  // host/pages/activities.html.
  if (!pages.empty() && pages.back() == '/') pages.pop_back();
  return Reply::codeMsg(1, "", {{"app_op_activity_list_page_url", pages + "/pages/activities.html"}});
}

}  // namespace services
