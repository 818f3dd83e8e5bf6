// The QR login: the text read from a scanned code, judged and sent as the scanner does, and
// the server's reply to it (as the JSON response serializer reads it) as the login manager
// reads it. The first line is the scanned text, the rest the reply.
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/security/network/tvq_dimension_manager.h"

KESTREL_FUZZ_TARGET(qr_login) {
  fuzz::offlineEnvironment();
  fuzz::Input input(data, size);
  const std::string scanned(input.until("\n"));
  const std::string body(input.rest());

  auto manager = TVQDimensionManager::sharedManager();
  const bool valid = manager->isValid(scanned);
  fuzz::note(valid ? "a login code" : "no login code");
  // A login code is sent (and fails at once, the network being down); any other text is
  // answered on the spot.
  manager->requestQrlogin(scanned, [](const std::optional<std::string>&, const std::optional<std::int64_t>&,
                                      std::int32_t, const TVQDimensionManager::Message&) {});
  fuzz::settle();

  if (auto reply = fuzz::jsonReply(body); reply && reply->is_object()) {
    auto login = TVQDimensionManager::loginOfReply(*reply);
    fuzz::note("reply status " + std::to_string(login.status) + ", serial " +
               (login.serial ? std::to_string(*login.serial) : std::string("none")));
  }
  return 0;
}
