#pragma once
// The community API's publishing acts, "create_feed" and "create_comment", called by the
// community service's dispatch once the signature and the login are checked. Each file an
// attachment names must be one the image host keeps; the stored addresses are the host's own.
//
// Failure injection for the tests: refuseNextPublishing makes the next `count` calls of an
// act ("create_feed" or "create_comment") answer the given code and message.
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "services/core/context.h"
#include "services/core/reply.h"

namespace services {

Reply createFeed(Context& context, const std::map<std::string, std::string>& parameters, const nlohmann::json& user);
Reply createComment(Context& context, const std::map<std::string, std::string>& parameters,
                    const nlohmann::json& user);

void refuseNextPublishing(Context& context, const std::string& act, int code, const std::string& message,
                          int count = 1);

// The tables these acts keep beside the community's own.
extern const char* const kCommunityPublishTables[];

}  // namespace services
