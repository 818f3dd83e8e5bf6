#pragma once
// One process-wide HTTP client per publisher service, each bound to the base address that
// the configuration gives for it ("service.<name>" settings, written by kestrel-services or
// the app's configuration file): community, account, cms, card, lottery, activity.
//
// The scheme is part of the configured address: the embedded services are reached over
// HTTPS unless a configuration names plain HTTP. Replies come back on the main queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "platform/net/http_manager.h"

// The template of the service clients: its own instance has no base address, so only
// absolute addresses work through it.
class BaseHttpClient : public net::HTTPManager {
 public:
  using net::HTTPManager::HTTPManager;
  using net::HTTPManager::GET;
  using net::HTTPManager::POST;
  static std::shared_ptr<BaseHttpClient> manager();
};

class TVQGameCommunityAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  using net::HTTPManager::POST;
  static std::shared_ptr<TVQGameCommunityAPI> manager();

  // Requests of the community API. A 2xx reply with an empty body is no JSON: it fails like
  // an unparsable one (kErrorCannotParseResponse), so its callers give the no-network result.
  std::shared_ptr<net::HTTPOperation> GET(const std::string& path, const nlohmann::json& parameters, Success success,
                                          Failure failure);
  std::shared_ptr<net::HTTPOperation> POST(const std::string& path, const nlohmann::json& parameters, Success success,
                                           Failure failure);

  // A GET whose reply goes through the list handling without models; a failure gives the
  // no-network list result.
  std::shared_ptr<net::HTTPOperation> GET(const std::string& path, const nlohmann::json& parameters,
                                          TVQGameResponseHandleManager::ListCompletion arrayRequestCompletion);

  // The body of a community act: the common parameters (with "_token" when `tokenNeeded` and
  // someone is logged in) or nothing, the given ones over them, and "_sign" over all of them
  // for the method, URL-encoded when `urlEncoded`.
  static nlohmann::json signedParametersWithParas(const nlohmann::json& paras, const std::string& method,
                                                  bool tokenNeeded, bool urlEncoded = false);
};

class DunMarshAccountAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  static std::shared_ptr<DunMarshAccountAPI> manager();
};

// The content-management client: requests time out after 10 seconds. Its replies reach the
// caller with every address they carry made whole against the content server: a relative one
// ("/media/video-1.mp4", "news/1.html") is resolved against the client's base address; a whole
// address, or one of another scheme, stays as it came.
class TVQGameCMSAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  static std::shared_ptr<TVQGameCMSAPI> manager();

  // The addresses are the text values, at any depth, of the keys that name addresses in the
  // content server's replies ("url", "litPic", "thumb", "gameIcon", ...), but for a game's tabs
  // ("gameTab"), whose "url" is read by the tab's kind.
  std::shared_ptr<net::HTTPOperation> GET(const std::string& path, const nlohmann::json& parameters, Success success,
                                          Failure failure);
};

// The gift-card and zone client.
class TVQGameCardAPI : public net::HTTPManager {
 public:
  using net::HTTPManager::HTTPManager;
  static std::shared_ptr<TVQGameCardAPI> manager();
};

class TVQGameLotteryAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  static std::shared_ptr<TVQGameLotteryAPI> manager();
};

// The activity server, below the path "/app"; its parameters travel enciphered.
class TVQGameDornellAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
  static std::shared_ptr<TVQGameDornellAPI> manager();

  // The Base64 cipher of the dictionary's JSON text; nothing on failure.
  static std::optional<std::string> encryptParametersToString(const nlohmann::json& parameters);
  // {"data": cipher}; nothing on failure.
  static std::optional<nlohmann::json> encryptParameters(const nlohmann::json& parameters);
  // The reply's "data" deciphered and parsed; nothing when any step fails.
  static std::optional<nlohmann::json> decryptParameters(const nlohmann::json& reply);
};

class NetworkingHelper {
 public:
  // Turns on the network activity indicator (the status-bar spinner follows requests).
  static void setupNetworkingManager();
  static bool isNetworkActivityIndicatorEnabled();
  // Whether the spinner shows: turned on and an HTTP request running (it goes a moment after
  // the last one ends; net::NetworkActivityIndicatorManager counts the requests).
  static bool isNetworkActivityIndicatorVisible();
  // Whether the configured public host is reachable now, through Wi-Fi or the mobile network.
  static bool isNetWorkAvailable();
};
