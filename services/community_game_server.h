#pragma once
// The community API's module "GameServer": the zones and servers of a game, the server a
// player chose and whether they want the server-opening notice. The lists are open to anybody;
// a choice and a notice belong to the logged-in user who sets them. Called by the community
// service's dispatch, which has checked the signature and, where the act needs one, the login.
#include "services/community_feeds.h"

namespace services {

Reply gameServerZoneList(CommunityCall& call);
Reply gameServerServerList(CommunityCall& call);
Reply gameServerSetUserServer(CommunityCall& call);
Reply gameServerUserServer(CommunityCall& call);
Reply gameServerSetNoticeStatus(CommunityCall& call);
Reply gameServerNoticeStatus(CommunityCall& call);

// The tables these acts keep (seed services/seed/game_server.json).
extern const char* const kCommunityGameServerTables[];

}  // namespace services
