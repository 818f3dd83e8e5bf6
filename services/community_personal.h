#pragma once
// The community API's acts of the player's personal centre (services/community_personal.cpp):
// the player's bookmarks list and the comments the player received and wrote. Every list is the
// token's user's own; the community service's dispatch has checked the signature and the login.
#include "services/community_feeds.h"

namespace services {

// "get_user_bookmark_list": "type" 1 channels, 2 posts, 4 content ids; newest bookmark first.
Reply userBookmarkList(CommunityCall& call);
// "receive_comment_list": comments by others on the caller's posts and answers to the
// caller's comments; "send_comment_list": the caller's comments. Newest first.
Reply receiveCommentList(CommunityCall& call);
Reply sendCommentList(CommunityCall& call);

}  // namespace services
