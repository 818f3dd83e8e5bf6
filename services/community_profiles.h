#pragma once
// The community API's acts on profiles, follows, followings and fans, photo works, a user's
// posts, like notices, reports and share addresses (services/community_profiles.cpp), called by
// the community service's dispatch (services/community.cpp) once it has checked the signature
// and, where the act needs one, the login.
#include "services/community_feeds.h"

namespace services {

// "user_info": the caller's profile, or with "uid" that user's.
Reply userProfile(CommunityCall& call);
Reply followUser(CommunityCall& call);
Reply unfollowUser(CommunityCall& call);
Reply userFollowList(CommunityCall& call);
Reply userFansList(CommunityCall& call);
Reply collectionsFeedList(CommunityCall& call);
Reply userFeedList(CommunityCall& call);
Reply sendDiggList(CommunityCall& call);
Reply receiveDiggList(CommunityCall& call);
Reply createReport(CommunityCall& call);
Reply shareAddress(CommunityCall& call);

extern const char* const kCommunityProfileTables[];

}  // namespace services
