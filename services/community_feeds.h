#pragma once
// The community API's acts on the home square, channels, posts, comments, likes, bookmarks and
// channel lists (services/community_feeds.cpp), and the call they get from the community
// service's dispatch (services/community.cpp), which has checked the signature and, where the
// act needs one, the login.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/core/context.h"
#include "services/core/reply.h"
#include "services/core/request.h"

namespace services {

struct CommunityCall {
  Request& request;
  Context& context;
  std::map<std::string, std::string> parameters;  // without app/mod/act
  nlohmann::json user;                            // the logged-in user's row, or null

  std::string parameter(const std::string& name) const {
    auto it = parameters.find(name);
    return it == parameters.end() ? std::string() : it->second;
  }
  bool has(const std::string& name) const { return parameters.count(name) != 0; }
};

// The user a "_token" names: a seed user's token, else a login token of the account API while
// it has not expired (the danmaku service asks it too).
std::optional<nlohmann::json> userForToken(Context& context, const std::string& token);

// A user as the replies show one: the seed row, the edited profile, addresses on the media host.
nlohmann::json communityUserJSON(Context& context, const nlohmann::json& row);

// A channel as the replies show one, with whether the caller bookmarked it.
nlohmann::json communityChannelJSON(Context& context, const nlohmann::json& row, const nlohmann::json& viewer);
// "/media/<name>" as an address on the media host; anything else as it is.
nlohmann::json communityMediaAddress(Context& context, const nlohmann::json& value);

// Each act answers the code/msg envelope; a parameter it cannot read gets code 0 "参数错误".
Reply showSquareIndexByFollow(CommunityCall& call);
Reply showChannel(CommunityCall& call);
Reply recommendFeedList(CommunityCall& call);
Reply showFeed(CommunityCall& call);
Reply diggFeed(CommunityCall& call);
Reply deleteFeed(CommunityCall& call);
Reply deleteComment(CommunityCall& call);
Reply diggComment(CommunityCall& call);
Reply userBookmark(CommunityCall& call);
Reply myJoinChannelList(CommunityCall& call);
Reply myCreateChannelList(CommunityCall& call);
Reply showCategoryHotChannelList(CommunityCall& call);
Reply showCategoryNewChannelList(CommunityCall& call);

// What the profile, follow, like-notice, report and share acts (services/community_profiles.cpp)
// share with these acts.
namespace community {
nlohmann::json feedList(Context& context, const nlohmann::json& rows, const nlohmann::json& viewer);
nlohmann::json channelList(Context& context, const nlohmann::json& rows, const nlohmann::json& viewer);
// 0 not followed, 1 followed, 2 followed both ways, as `viewer` sees `other`.
int followState(Context& context, const nlohmann::json& viewer, const nlohmann::json& other);
// A page number from "page" (missing or below 1 is 1); nullopt when it is no whole number.
std::optional<long long> pageNumberOf(const CommunityCall& call);
std::optional<long long> idOf(const std::string& text);
long long rowCount(Context& context, const std::string& sql, const nlohmann::json& params);
nlohmann::json mediaAddress(Context& context, const nlohmann::json& value);
}  // namespace community

// The tables these acts keep (beside community_users, community_channels, community_feeds and
// community_follows of the community service).
extern const char* const kCommunityFeedTables[];

}  // namespace services
