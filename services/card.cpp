// "card" (HTTPS): the gift-card and zone API under "vumo-card-gift/", status/tips envelopes.
// The gift-card calls are in services/card_gifts.cpp.
#include "services/card_gifts.h"
#include "services/core/service.h"

namespace services {

ServiceDefinition cardService() {
  ServiceDefinition definition;
  definition.name = "card";
  definition.tls = true;
  definition.schema = giftCardTables();
  definition.routes = [](Router& router, Context& context) { addGiftCardRoutes(router, context); };
  return definition;
}

}  // namespace services
