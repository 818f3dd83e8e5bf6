/*
 * Builds the app's HTTP clients, one shared instance per service class, each aimed at a configured
 * service address and accepting a set of reply content types. The community client wraps GET and
 * POST so empty replies fail, and it can sign parameters. The CMS client rewrites addresses inside
 * replies before success runs, and the activity client encrypts and decrypts payloads with
 * DealKey. NetworkingHelper ties the network activity spinner to the application and checks
 * reachability.
 */
#include "kestrel/core/network/http_clients.h"

#include <algorithm>
#include <cctype>

#include <utility>
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/content_addresses.h"
#include "kestrel/core/encryption/deal_key.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/config.h"
#include "platform/base/process_state.h"
#include "platform/net/errors.h"
#include "platform/net/network_activity.h"
#include "platform/net/reachability.h"
#include "platform/ui/window/application.h"

namespace {

// The base address of a configured service, optionally with a path below its root.
std::string serviceBase(const char* service, const std::string& path = {}) {
  std::string base = base::Config::serviceAddress(service);
  // An empty configured address or no path returns the address unchanged; otherwise one slash is
  // ensured between them, so "svc" or "svc/" with "app" both give "svc/app".
  if (base.empty() || path.empty()) return base;
  if (base.back() != '/') base += '/';
  return base + path;
}

template <class Client>
std::shared_ptr<Client> makeClient(const std::string& base, std::set<std::string> contentTypes, double timeout = 0) {
  auto client = std::make_shared<Client>(base);
  client->responseSerializer().setAcceptableContentTypes(std::move(contentTypes));
  // A timeout of 0, the default, leaves the serializer's own timeout interval in place; only the
  // CMS client passes one (10).
  if (timeout > 0) client->requestSerializer().setTimeoutInterval(timeout);
  return client;
}

// Shared by the community, account and CMS clients; the card, lottery and activity clients list
// their own sets.
const std::set<std::string> kWideTypes = {"text/json", "application/json", "text/plain", "text/html",
                                          "application/javascript"};

}  // namespace

std::shared_ptr<BaseHttpClient> BaseHttpClient::manager() {
  static base::SingletonSlot<BaseHttpClient> slot;
  // Each manager() keeps its client in a function-local static slot, and the lambda given to get
  // builds it.
  return slot.get([] {
    // "已经废弃" is no address: the instance has no base.
    return makeClient<BaseHttpClient>("已经废弃", {"text/json", "application/json", "text/plain"});
  });
}

std::shared_ptr<TVQGameCommunityAPI> TVQGameCommunityAPI::manager() {
  static base::SingletonSlot<TVQGameCommunityAPI> slot;
  return slot.get([] { return makeClient<TVQGameCommunityAPI>(serviceBase("community"), kWideTypes); });
}

namespace {

// A reply of no JSON at all (an empty body) goes to the failure block.
net::HTTPManager::Success jsonRepliesOnly(net::HTTPManager::Success success, net::HTTPManager::Failure failure) {
  return [success = std::move(success), failure = std::move(failure)](
             const std::shared_ptr<net::HTTPOperation>& operation, const nlohmann::json& reply) {
    if (reply.is_null()) {
      // The failure block gets a cannot-parse error and success is not called; with no failure
      // block the reply is dropped silently.
      if (failure) failure(operation, net::makeError(net::kErrorCannotParseResponse));
    } else if (success) {
      success(operation, reply);
    }
  };
}

}  // namespace

std::shared_ptr<net::HTTPOperation> TVQGameCommunityAPI::GET(const std::string& path, const nlohmann::json& parameters,
                                                             Success success, Failure failure) {
  // failure is copied into the wrapper here before the next line moves it into the base call;
  // reversing the two would leave one side with a moved-from block.
  auto checked = jsonRepliesOnly(std::move(success), failure);
  return BaseHttpClient::GET(path, parameters, std::move(checked), std::move(failure));
}

std::shared_ptr<net::HTTPOperation> TVQGameCommunityAPI::POST(const std::string& path, const nlohmann::json& parameters,
                                                              Success success, Failure failure) {
  auto checked = jsonRepliesOnly(std::move(success), failure);
  return BaseHttpClient::POST(path, parameters, std::move(checked), std::move(failure));
}

std::shared_ptr<net::HTTPOperation> TVQGameCommunityAPI::GET(
    const std::string& path, const nlohmann::json& parameters,
    TVQGameResponseHandleManager::ListCompletion arrayRequestCompletion) {
  return GET(
      path, parameters,
      [arrayRequestCompletion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(reply, std::nullopt, nullptr, arrayRequestCompletion);
      },
      [arrayRequestCompletion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // Any failure, including the cannot-parse error for an empty reply, is reported as no
        // network; the error itself is ignored.
        TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(arrayRequestCompletion);
      });
}

nlohmann::json TVQGameCommunityAPI::signedParametersWithParas(const nlohmann::json& paras, const std::string& method,
                                                              bool tokenNeeded, bool urlEncoded) {
  // Token-needing requests start from the version parameters; the caller's keys then overwrite any
  // of the same name.
  nlohmann::json parameters =
      tokenNeeded ? TVQGameParametersManager::initializerVersionParameters() : nlohmann::json::object();
  if (paras.is_object()) {
    for (auto& [key, value] : paras.items()) parameters[key] = value;
  }
  // The signature is computed over the merged map before _sign is inserted, so it covers no _sign
  // of its own unless paras already held one.
  parameters["_sign"] = TVQGameParametersManager::signCommunityParameters(parameters, method, urlEncoded);
  return parameters;
}

std::shared_ptr<DunMarshAccountAPI> DunMarshAccountAPI::manager() {
  static base::SingletonSlot<DunMarshAccountAPI> slot;
  return slot.get([] { return makeClient<DunMarshAccountAPI>(serviceBase("account"), kWideTypes); });
}

std::shared_ptr<TVQGameCMSAPI> TVQGameCMSAPI::manager() {
  static base::SingletonSlot<TVQGameCMSAPI> slot;
  return slot.get([] { return makeClient<TVQGameCMSAPI>(serviceBase("cms"), kWideTypes, 10); });
}

std::shared_ptr<net::HTTPOperation> TVQGameCMSAPI::GET(const std::string& path, const nlohmann::json& parameters,
                                                       Success success, Failure failure) {
  // A weak reference lets the client be destroyed while the request is pending; the reply then
  // reaches success with its addresses unresolved.
  std::weak_ptr<const TVQGameCMSAPI> weak = std::static_pointer_cast<const TVQGameCMSAPI>(shared_from_this());
  return BaseHttpClient::GET(
      path, parameters,
      [weak, success = std::move(success)](const std::shared_ptr<net::HTTPOperation>& operation, const nlohmann::json& reply) {
        if (!success) return;
        // A copy, since the reply arrives const; makeWhole rewrites the addresses in it through
        // this client's resolve.
        nlohmann::json resolved = reply;
        if (auto client = weak.lock()) {
          ContentAddresses::makeWhole(resolved, [&client](const std::string& address) { return client->resolve(address); });
        }
        success(operation, resolved);
      },
      std::move(failure));
}

std::shared_ptr<TVQGameCardAPI> TVQGameCardAPI::manager() {
  static base::SingletonSlot<TVQGameCardAPI> slot;
  return slot.get([] {
    // The card client accepts application/x-javascript where kWideTypes has
    // application/javascript.
    return makeClient<TVQGameCardAPI>(serviceBase("card"), {"text/json", "application/json", "text/plain", "text/html",
                                                            "application/x-javascript"});
  });
}

std::shared_ptr<TVQGameLotteryAPI> TVQGameLotteryAPI::manager() {
  static base::SingletonSlot<TVQGameLotteryAPI> slot;
  return slot.get([] {
    return makeClient<TVQGameLotteryAPI>(serviceBase("lottery"), {"text/json", "application/json", "text/plain", "text/html"});
  });
}

std::shared_ptr<TVQGameDornellAPI> TVQGameDornellAPI::manager() {
  static base::SingletonSlot<TVQGameDornellAPI> slot;
  return slot.get([] {
    // The activity client sits at the path "app" below the configured activity address.
    return makeClient<TVQGameDornellAPI>(serviceBase("activity", "app"),
                                         {"text/json", "application/json", "text/plain", "text/html"});
  });
}

std::optional<std::string> TVQGameDornellAPI::encryptParametersToString(const nlohmann::json& parameters) {
  return DealKey::encryptFile(parameters);
}

std::optional<nlohmann::json> TVQGameDornellAPI::encryptParameters(const nlohmann::json& parameters) {
  auto cipher = DealKey::encryptFile(parameters);
  // The cipher text is wrapped as {"data": cipher}, the shape decryptParameters reads back.
  if (!cipher) return std::nullopt;
  return nlohmann::json{{"data", *cipher}};
}

std::optional<nlohmann::json> TVQGameDornellAPI::decryptParameters(const nlohmann::json& reply) {
  auto data = NSDictionaryTVQUtilities::parseStringForKey(reply, "data");
  // A missing "data" string or a failed decryption gives nullopt; otherwise the plain text is
  // parsed as a JSON dictionary.
  if (!data) return std::nullopt;
  auto plain = DealKey::decryptFile(*data);
  if (!plain) return std::nullopt;
  return NSDictionaryTVQUtilities::dictionaryWithJSONString(*plain);
}

void NetworkingHelper::setupNetworkingManager() {
  // The status bar's spinner follows the HTTP operations in flight.
  auto& manager = net::NetworkActivityIndicatorManager::shared();
  manager.setVisibilityHandler([](bool visible) { ui::Application::shared()->setNetworkActivityIndicatorVisible(visible); });
  manager.setEnabled(true);
}

bool NetworkingHelper::isNetworkActivityIndicatorEnabled() {
  return net::NetworkActivityIndicatorManager::shared().isEnabled();
}

bool NetworkingHelper::isNetworkActivityIndicatorVisible() {
  return net::NetworkActivityIndicatorManager::shared().isNetworkActivityIndicatorVisible();
}

bool NetworkingHelper::isNetWorkAvailable() {
  auto status = net::Reachability::probeConfiguredHost();
  // Only Wi-Fi or WWAN reachability counts; any other status of the configured host gives false.
  return status == net::ReachabilityStatus::ViaWiFi || status == net::ReachabilityStatus::ViaWWAN;
}
