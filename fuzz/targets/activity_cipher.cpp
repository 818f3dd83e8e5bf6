// The activity server's enciphered data: as the app deciphers a reply (TVQGameDornellAPI:
// the "data" text, Base64, RSA OAEP blocks, UTF-8, a JSON object) and as kestrel-services
// deciphers the app's parameters. Both sides hold the fuzz key pair of fuzz/keys/. A first
// byte of 0 means the rest is a reply; otherwise the rest is a plain text that is first
// enciphered with the public key, so that what follows the cipher is reached too.
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/core/codec/rsa_key_pair.h"
#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/network/http_clients.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "services/activity_cipher.h"
#include "services/core/context.h"

namespace fuzz_activity_cipher {

struct Keys {
  RsaKeyPair publicKey;
  std::unique_ptr<services::Context> context;
};

Keys& keys() {
  static Keys made;
  static const bool ready = [] {
    const std::string& root = fuzz::environment();
    const std::string folder = std::string(KESTREL_FUZZ_DIR) + "/keys/";
    base::Config::set("activity.public_key", folder + "activity-public.pem");
    base::Config::set("activity.private_key", folder + "activity-private.pem");
    base::Config::set("services.activity_private_key", folder + "activity-private.pem");
    made.publicKey.LoadPublicKey(base::files::read(folder + "activity-public.pem").value_or(""));
    made.context = std::make_unique<services::Context>(root + "/services", std::string());
    return true;
  }();
  (void)ready;
  return made;
}

}  // namespace fuzz_activity_cipher

KESTREL_FUZZ_TARGET(activity_cipher) {
  auto& keys = fuzz_activity_cipher::keys();
  fuzz::Input input(data, size);
  const bool reply = input.byte() == 0;
  std::string_view rest = input.rest();
  std::string text;
  if (reply) {
    auto parsed = base::JSON::parse(rest);
    if (!parsed) return 0;
    (void)TVQGameDornellAPI::decryptParameters(*parsed);
    text = base::JSON::string(*parsed, "data");
  } else {
    auto cipher = PublicEncrypt(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), keys.publicKey);
    if (!cipher) return 0;
    text = SecurityUtil::encodeBase64Data(*cipher);
    (void)TVQGameDornellAPI::decryptParameters(nlohmann::json{{"data", text}});
  }
  nlohmann::json parameters;
  auto outcome = services::decipherActivityParameters(*keys.context, text, parameters);
  fuzz::note("deciphered: " + std::to_string(static_cast<int>(outcome)) + " " + parameters.dump());
  return 0;
}
