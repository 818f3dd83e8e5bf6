#pragma once
// The push-message service "message" (services/push_messages.cpp) and the community API's
// unread comment and like counts the personal tab polls beside it.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "services/community_feeds.h"

namespace services {

class Context;

// Keeps a message for `account` ("" for every player) and queues it as a remote push for that
// account's alias (the MD5 of the account; nothing is queued for a message to everyone). The
// fields are the message's own ("title", "content", "description", "time", "url",
// "messageType", "tabId", "subTabId", "objectId", "iconURLString", "sendType", "codeForm");
// the push carries its id, type, tab, sub-tab, title, url, object id, code rows and the
// content as "aps"."alert". Answers the message's id.
long long sendPushMessage(Context& context, const std::string& account, const nlohmann::json& fields);

// The community API's "user_unread_notification_count": the comments and likes the token's
// user received since last reading those lists (0 and 0 without a login).
Reply unreadNotificationCount(CommunityCall& call);
// "receive_comment_list" and "receive_digg_list", which also mark what they list as read.
Reply receiveCommentListMarkingRead(CommunityCall& call);
Reply receiveDiggListMarkingRead(CommunityCall& call);

}  // namespace services
