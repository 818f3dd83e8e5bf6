#pragma once
// The push wrapper: starts the push SDK, hands it the device token and payloads, and keeps
// the push alias (MD5 of the current account) and the server-reminder tags.
// The device's registration with the push service is fetched once and kept: one that failed is
// asked again on FetchAgain's schedule and each time the personal tab shows (setupAlias); the
// SDK holds the alias and tags asked before it succeeded and sends them once it does.
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/helpers/request_gate.h"

class FetchAgain;

class TVQPushManager : public std::enable_shared_from_this<TVQPushManager> {
 public:
  static constexpr const char* kPushAppKey = "d80e3c71b5f96a04e2c8d137";
  // The keychain item holding the subscribed server-reminder topic.
  static constexpr const char* kServerTopicItem = "com.velmorin.tvqgame.mipushgameserver";
  // Retries of an alias the service could not take, over the whole process.
  static constexpr int kMaxAliasRetries = 10;
  // The name the device's registration is announced under (FetchAgain::observe).
  static constexpr const char* kRegistrationFetch = "push registration";

  static std::shared_ptr<TVQPushManager> sharedManager();

  static void setupPushServiceWithLaunchOptions(const nlohmann::json& launchOptions);
  // Registers the token through the SDK (asked again until the service knows the device) and
  // sets the alias 3 seconds later.
  static void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  static void didReceiveRemoteNotification(const nlohmann::json& payload);

  // Sends the alias of the current account (of "" when logged out) unless it is the last
  // one confirmed or the same alias is already on its way; asks for a failed registration
  // again first.
  static void setupAlias();
  static void subscribeServerRemind(const std::string& gameCode, const std::string& gameServer);
  static void unsubscribeServerRemind();
  static void setupTags(const std::set<std::string>& tags, const std::string& topic);
  static std::string md5AliasWithString(const std::string& text);

  void tagsAliasCallback(int code, const std::set<std::string>& tags, const std::string& alias);

  const std::string& lastAlias() const { return lastAlias_; }
  int aliasRetryCount() const { return retries_; }
  // The device's registration, once a device token came.
  const std::shared_ptr<FetchAgain>& registration() const { return registration_; }

 private:
  void registerDevice(const std::string& deviceToken);

  std::string deviceToken_;
  std::shared_ptr<FetchAgain> registration_;
  std::string lastAlias_;
  int retries_ = 0;
  RequestGates aliasesOut_;
};
