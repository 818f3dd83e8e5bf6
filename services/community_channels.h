#pragma once
// The community API's channel search, the recommended channels, the channel categories, the
// creation of a channel and the recommended activity (services/community_channels.cpp), called
// by the community service's dispatch after its signature and login checks.
#include "services/community_feeds.h"

namespace services {

Reply searchChannel(CommunityCall& call);
Reply searchRecommendChannel(CommunityCall& call);
Reply showCategoryChannelList(CommunityCall& call);
Reply createChannel(CommunityCall& call);
Reply getRecommendActivity(CommunityCall& call);
// {"app_op_activity_list_page_url": the activity list page on the pages host}.
Reply getConfig(CommunityCall& call);

// The tables these acts keep.
extern const char* const kCommunityChannelTables[];

}  // namespace services
