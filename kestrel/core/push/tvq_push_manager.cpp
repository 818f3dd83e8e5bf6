/*
 * Connects the app to the push SDK: starting it, registering the device token, and keeping the
 * account's alias and server-reminder tags set. Registration runs through a FetchAgain that is
 * rebuilt only for a new token, and otherwise asked to run again with need(). setupAlias sends the
 * hash of the current account name as the alias, skipping the one that last succeeded. It limits
 * requests through aliasesOut_ and retries on the SDK's retry code up to kMaxAliasRetries. Server
 * reminders are tags whose topic is also saved in the keychain, so it can be cleared later.
 */
#include "kestrel/core/push/tvq_push_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/push.h"

std::shared_ptr<TVQPushManager> TVQPushManager::sharedManager() {
  static base::SingletonSlot<TVQPushManager> slot;
  return slot.get();
}

void TVQPushManager::setupPushServiceWithLaunchOptions(const nlohmann::json& /*launchOptions*/) {
  // The SDK finds the notification the app was launched from by itself.
  sdk::PushService::shared()->start(kPushAppKey, true);
}

void TVQPushManager::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
  sharedManager()->registerDevice(deviceToken);
  // Setting the alias is delayed on the main loop until after registration has been started.
  base::RunLoop::main().after(3, [] { setupAlias(); });
}

void TVQPushManager::registerDevice(const std::string& deviceToken) {
  // The same token with an existing registration only asks it to run again, instead of replacing
  // it.
  if (registration_ && deviceToken == deviceToken_) {
    registration_->need();
    return;
  }
  deviceToken_ = deviceToken;
  std::weak_ptr<TVQPushManager> weak = weak_from_this();
  // The fetch holds the manager weakly, so a pending registration does nothing once the manager is
  // gone.
  registration_ = std::make_shared<FetchAgain>(kRegistrationFetch, [weak](FetchAgain::Done done) {
    auto self = weak.lock();
    if (!self) return;
    sdk::PushService::shared()->registerDeviceToken(self->deviceToken_,
                                                    [done](int code) { done(code == sdk::kPushResultSuccess); });
  });
  registration_->need();
}

void TVQPushManager::didReceiveRemoteNotification(const nlohmann::json& payload) {
  sdk::PushService::shared()->handleRemoteNotification(payload);
}

std::string TVQPushManager::md5AliasWithString(const std::string& text) { return NSStringAdditions::MD5Hash(text); }

namespace {

// The push service takes an account's alias only with the account's login token.
sdk::AliasProof currentProof() {
  return {AccountSession::currentAccountName().value_or(""), AccountSession::currentLoginToken().value_or("")};
}

}  // namespace

void TVQPushManager::setupAlias() {
  // With no account, the alias is the hash of an empty name.
  auto alias = md5AliasWithString(AccountSession::currentAccountName().value_or(""));
  auto self = sharedManager();
  if (self->registration_) self->registration_->need();
  // An alias that already succeeded is not sent again.
  if (alias == self->lastAlias_) return;
  auto pass = self->aliasesOut_.enter(alias);
  // When aliasesOut_ gives no pass for this alias, no request is sent.
  if (!pass) return;
  std::weak_ptr<TVQPushManager> weak = self;
  sdk::PushService::shared()->setAlias(
      alias, currentProof(), [weak, pass](int code, const std::set<std::string>& tags, const std::string& alias) {
        // The pass is released before handling the reply, so a retry from tagsAliasCallback can
        // enter again.
        pass.release();
        if (auto manager = weak.lock()) manager->tagsAliasCallback(code, tags, alias);
      });
}

void TVQPushManager::tagsAliasCallback(int code, const std::set<std::string>& /*tags*/, const std::string& alias) {
  if (code == sdk::kPushResultSuccess) {
    lastAlias_ = alias;
  } else if (code == sdk::kPushResultRetry && retries_ < kMaxAliasRetries) {
    ++retries_;
    // A retry recomputes the alias from the current account, not from the alias in the reply.
    setupAlias();
  }
}

void TVQPushManager::subscribeServerRemind(const std::string& gameCode, const std::string& gameServer) {
  // Game "g1" on server "s2" gives the topic "gameserver_g1_s2".
  std::string topic = "gameserver_" + gameCode + "_" + gameServer;
  setupTags({topic}, topic);
}

void TVQPushManager::unsubscribeServerRemind() {
  auto saved = TVQKeychain::load(kServerTopicItem);
  // Without a saved topic, the tags are cleared with an empty topic.
  std::string topic = saved && saved->is_string() ? saved->get<std::string>() : std::string();
  setupTags({}, topic);
}

void TVQPushManager::setupTags(const std::set<std::string>& tags, const std::string& topic) {
  // The running work's account: a reply's tags are the account's it was asked for.
  const AskedAccount asked;
  const auto& account = asked.account();
  // Without an account, nothing is sent and the keychain stays unchanged.
  if (!account || account->empty()) return;
  sdk::PushService::shared()->setTags(tags, md5AliasWithString(*account), {*account, asked.loginToken().value_or("")},
                                      [](int, const std::set<std::string>&, const std::string&) {});
  // The keychain is updated without waiting for the SDK's reply, whose outcome is ignored.
  if (!tags.empty()) {
    TVQKeychain::save(kServerTopicItem, topic);
  } else {
    TVQKeychain::deleteItem(kServerTopicItem);
  }
}
