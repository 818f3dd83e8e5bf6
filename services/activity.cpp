// "activity" (HTTPS): the activity server below "/app". Every request carries its
// parameters RSA-enciphered in the form field "data"; the server deciphers them with its
// private key, the setting "services.activity_private_key" (PEM text or a file). Without one
// it makes a key pair on first start and keeps it in its data folder
// (activity-private.pem, activity-public.pem) for the app's configuration.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/rsa_key_pair.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/core/service.h"

namespace services {
namespace {

std::string pemOf(EVP_PKEY* key, bool privatePart) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (privatePart) {
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_bio_PUBKEY(bio, key);
  }
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data ? data : "", n > 0 ? static_cast<size_t>(n) : 0);
  BIO_free(bio);
  return out;
}

// The server's private key: configured, or kept in the data folder (made on first use).
std::optional<std::string> privateKeyText(Context& context) {
  if (auto configured = base::Config::get("services.activity_private_key"); configured && !configured->empty()) {
    if (configured->find("-----BEGIN") != std::string::npos) return configured;
    return base::files::read(*configured);
  }
  std::string privatePath = base::files::join(context.dataDir(), "activity-private.pem");
  if (auto stored = base::files::read(privatePath)) return stored;
  EVP_PKEY* key = EVP_RSA_gen(1024);
  if (!key) return std::nullopt;
  std::string privatePem = pemOf(key, true);
  std::string publicPem = pemOf(key, false);
  EVP_PKEY_free(key);
  base::files::writeAtomic(base::files::join(context.dataDir(), "activity-public.pem"), publicPem, 0644);
  if (!base::files::writeAtomic(privatePath, privatePem, 0600)) return std::nullopt;
  return privatePem;
}

Reply handle(Request& request, Context& context) {
  auto data = request.parameter("data");
  auto pem = privateKeyText(context);
  RsaKeyPair key;
  if (!pem || !key.LoadPrivateKey(*pem)) return Reply::error(500, "no private key");
  auto cipher = data ? base::codec::base64DecodeBytes(*data) : std::nullopt;
  auto plain = cipher ? PrivateDecrypt(cipher->data(), cipher->size(), key) : std::nullopt;
  nlohmann::json parameters;
  if (!plain || !parseJson(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()), parameters) ||
      !parameters.is_object()) return Reply::codeMsg(0, "参数错误");
  // The calls' own work comes with their features; every call answers what it understood.
  return Reply::codeMsg(1, "", {{"call", request.params["*"]}, {"parameters", parameters}});
}

}  // namespace

ServiceDefinition activityService() {
  ServiceDefinition definition;
  definition.name = "activity";
  definition.tls = true;
  definition.routes = [](Router& router, Context& context) {
    // Make the key pair at start, so the app can be configured before its first request.
    privateKeyText(context);
    router.post("/app/device/*", [&context](Request& request) { return handle(request, context); });
  };
  return definition;
}

}  // namespace services
