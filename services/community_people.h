#pragma once
// The community API's hot people (services/community_people.cpp): the user groups of the hot
// people page and the users of one group, called by the community service's dispatch
// (services/community.cpp) once it has checked the signature.
#include "services/community_feeds.h"

namespace services {

// "hot_group_list": the groups in their order, {"list": [{"user_group_id", "user_group_name"}], "total"}.
Reply hotGroupList(CommunityCall& call);
// "hot_user_list" with "user_group_id": the group's users, most followed first, "count" (1 to 50,
// 20 by default) a "page" from 1, each with "is_follow" as the player of a valid "_token" sees
// them (0 without one); {"list", "total"}. An unknown group has no users.
Reply hotUsersOfGroup(CommunityCall& call);

extern const char* const kCommunityPeopleTables[];

}  // namespace services
