#pragma once
// The gift-card calls of the "card" service (services/card_gifts.cpp).
#include <string>
#include <vector>

#include "services/core/context.h"
#include "services/core/router.h"

namespace services {

// The tables the gift-card calls keep.
const std::vector<std::string>& giftCardTables();
// Adds "vumo-card-gift/ad", "card/list", "card/info", "code/get" and "code/mine".
void addGiftCardRoutes(Router& router, Context& context);

}  // namespace services
