#pragma once
// How the transfer engine applies a request's cache policy with the shared URL cache (see
// RequestCachePolicy in platform/net/request.h).
#include <memory>
#include <optional>

#include "platform/base/error.h"
#include "platform/net/transport.h"

namespace net::internal {

// What to do with a request before it goes to the network.
struct CachePlan {
  // The request is answered from the cache (null: it goes out).
  std::shared_ptr<Transfer> answered;
  // The request may not go out and nothing is stored: it fails with this.
  std::optional<base::Error> failure;
};

// Answers from the cache, or prepares the request and its handlers for the network:
// conditional headers for a stored reply to revalidate (a 304 then delivers the stored
// reply), no-cache headers when the policy ignores caches on the way, and storing of a
// new cacheable reply.
CachePlan applyCachePolicy(Request& request, TransferHandlers& handlers);

}  // namespace net::internal
