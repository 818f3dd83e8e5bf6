#pragma once
// The client of the misc configuration server (the configured service "misc"): the newest
// version ("appversion.php"), the store-review build ("appapi.php") and the welcome page's
// activity package ("bannerapi.php"). One per process; replies on the main queue.
#include <memory>

#include "kestrel/core/network/http_clients.h"

class TVQGameMiscAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  static std::shared_ptr<TVQGameMiscAPI> manager();
};
