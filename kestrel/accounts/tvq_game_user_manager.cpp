/*
 * Implements the account-server client state: the uuid (in a file cache and in memory), the
 * per-account login tokens mirrored into the protected store, the parameter builders, signing and
 * device naming. requestUUID joins callers to a SingleFlight and drives a FetchAgain whose fetch
 * sends "/api/init". finishUUIDRequest stores a good uuid and releases the waiting callers. Tokens
 * are keyed by the lower-cased account. Each change copies the map under the mutex and writes the
 * copy outside it. Parameter builders layer appId, an optional uuid, the account and call-specific
 * fields, which prepareParams signs and encodes.
 */
#include "kestrel/accounts/tvq_game_user_manager.h"

#include <sys/utsname.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/store/object_cache.h"

std::shared_ptr<TVQGameUserManager> TVQGameUserManager::shareUserManager() {
  static base::SingletonSlot<TVQGameUserManager> slot;
  return slot.get();
}

TVQGameUserManager::TVQGameUserManager() {
  // A stored value that is not a string is ignored and leaves the uuid unknown. Entries of the
  // token map that are not strings are skipped.
  if (auto stored = uuidCache() ? uuidCache()->jsonForKey(kUUIDCacheKey) : std::nullopt;
      stored && stored->is_string()) {
    uuid_ = stored->get<std::string>();
  }
  if (auto map = TVQKeychain::load(kTokensForAccountKey); map && map->is_object()) {
    for (auto& [account, token] : map->items()) {
      if (token.is_string()) tokensForAccountDictionary_[account] = token.get<std::string>();
    }
  }
}

// ---- State ----

std::shared_ptr<store::ObjectCache> TVQGameUserManager::uuidCache() {
  std::lock_guard lock(mutex_);
  // Created on first use under the lock. Returning the shared pointer lets callers use the cache
  // after the lock is released.
  if (!uuidCache_) uuidCache_ = store::ObjectCache::withPath(base::files::join(base::Sandbox::library(), "uuidCache"));
  return uuidCache_;
}

std::optional<std::string> TVQGameUserManager::loadUUID() const {
  std::lock_guard lock(mutex_);
  return uuid_;
}

void TVQGameUserManager::requestUUID(UUIDBlock block) {
  // A known uuid is answered at once, without joining the shared request.
  if (auto known = loadUUID()) {
    if (block) block(known);
    return;
  }
  // Joined before need(), so a fetch that finishes at once still finds this block waiting.
  uuidRequest_.join(std::move(block));
  if (!uuidFetch_) {
    std::weak_ptr<TVQGameUserManager> weak = weak_from_this();
    uuidFetch_ = std::make_shared<FetchAgain>("uuid", [weak](FetchAgain::Done done) {
      if (auto self = weak.lock()) self->sendUUIDRequest(std::move(done));
    });
  }
  // Had once, then dropped (reloadUUID): asked anew.
  if (uuidFetch_->had()) uuidFetch_->forget();
  uuidFetch_->need();
}

void TVQGameUserManager::sendUUIDRequest(FetchAgain::Done done) {
  std::weak_ptr<TVQGameUserManager> weak = weak_from_this();
  // Asks without a uuid, since this is the call that issues one.
  sendGET("/api/init", initialzerParametersShouldNeedUUID(false), "init", [weak, done](const nlohmann::json* reply) {
    auto self = weak.lock();
    if (!self) return;
    std::optional<std::string> uuid;
    // Only a success reply with a non-empty string at data.uuid counts. Anything else, including
    // no reply, ends as a failure with no uuid.
    if (reply && accountReplyOutcome(reply, AccountSpecialCodes::None).status == kAccountStatusSuccess) {
      auto data = reply->find("data");
      if (data != reply->end() && data->is_object()) {
        auto value = data->find("uuid");
        if (value != data->end() && value->is_string() && !value->get<std::string>().empty()) {
          uuid = value->get<std::string>();
        }
      }
    }
    // Waiting callers are answered before FetchAgain learns the result. done(false) lets
    // FetchAgain schedule another try.
    self->finishUUIDRequest(uuid);
    done(uuid.has_value());
  });
}

void TVQGameUserManager::finishUUIDRequest(const std::optional<std::string>& uuid) {
  if (uuid) {
    // Outside the lock: uuidCache() takes mutex_ itself, and std::mutex would deadlock if it were
    // already held. The cache is written before memory. A failure leaves the stored uuid untouched
    // and hands the waiters nothing.
    if (auto cache = uuidCache()) cache->setJSON(*uuid, kUUIDCacheKey);
    std::lock_guard lock(mutex_);
    uuid_ = uuid;
  }
  uuidRequest_.finish(uuid);
}

void TVQGameUserManager::reloadUUID() {
  {
    std::lock_guard lock(mutex_);
    uuid_.reset();
    tokensForAccountDictionary_.clear();
  }
  // Called after the locked block ends, for the same reason as in finishUUIDRequest.
  if (auto cache = uuidCache()) cache->removeObjectForKey(kUUIDCacheKey);
  TVQKeychain::deleteItem(kTokensForAccountKey);
  // No waiter is passed. With the uuid now unknown, this starts a fresh request.
  requestUUID(nullptr);
}

std::optional<std::string> TVQGameUserManager::loadToekn() const {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // Only an account held as text can have a token.
  if (!user || !user->account.isText()) return std::nullopt;
  return loadTokenWithAccount(user->account.string());
}

std::optional<std::string> TVQGameUserManager::loadTokenWithAccount(const std::string& account) const {
  std::lock_guard lock(mutex_);
  // Lookups ignore case. Example: "Abc" and "abc" find the same token.
  auto it = tokensForAccountDictionary_.find(lowercaseAccount(account));
  if (it == tokensForAccountDictionary_.end()) return std::nullopt;
  return it->second;
}

void TVQGameUserManager::setupToken(const std::string& token, const std::string& account) {
  if (token.empty() || account.empty()) return;
  std::map<std::string, std::string> tokens;
  {
    std::lock_guard lock(mutex_);
    tokensForAccountDictionary_[lowercaseAccount(account)] = token;
    // A copy is written outside the lock, so the store write never holds mutex_.
    tokens = tokensForAccountDictionary_;
  }
  saveTokens(tokens);
}

void TVQGameUserManager::removeTokenWithAccount(const std::string& account) {
  std::map<std::string, std::string> tokens;
  {
    std::lock_guard lock(mutex_);
    // An account without a token writes nothing.
    if (!tokensForAccountDictionary_.erase(lowercaseAccount(account))) return;
    tokens = tokensForAccountDictionary_;
  }
  saveTokens(tokens);
}

void TVQGameUserManager::saveTokens(const std::map<std::string, std::string>& tokens) {
  // The whole map replaces the stored object.
  TVQKeychain::save(kTokensForAccountKey, nlohmann::json(tokens));
}

// ---- Parameters ----

nlohmann::json TVQGameUserManager::initialzerParametersShouldNeedUUID(bool needUUID) const {
  // appId is always present. The uuid is added only when asked for and known.
  nlohmann::json parameters = {{"appId", kAppId}};
  if (needUUID) {
    if (auto uuid = loadUUID()) parameters["uuid"] = *uuid;
  }
  return parameters;
}

nlohmann::json TVQGameUserManager::accountParameters(const std::string& account, bool needUUID) const {
  auto parameters = initialzerParametersShouldNeedUUID(needUUID);
  parameters["account"] = account;
  return parameters;
}

nlohmann::json TVQGameUserManager::initialzerParametersWtihAccountPasswordShouldNeedUUID(const std::string& account,
                                                                                         const std::string& password,
                                                                                         bool needUUID) const {
  auto parameters = accountParameters(account, needUUID);
  // The password goes out as base64 of its MD5; an empty password stays empty (see SignEncode).
  parameters["password"] = encodeSignWtihText(password);
  return parameters;
}

nlohmann::json TVQGameUserManager::initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken(
    const std::string& account, bool needUUID, bool needToken) const {
  auto parameters = accountParameters(account, needUUID);
  if (needToken) {
    if (auto token = loadToekn()) parameters["token"] = *token;
  }
  return parameters;
}

nlohmann::json TVQGameUserManager::initialzerParametersWtihAccountPhonecodeShouldNeedUUID(const std::string& account,
                                                                                          const std::string& phonecode,
                                                                                          bool /*needUUID*/) const {
  auto parameters = accountParameters(account, true);
  parameters["phonecode"] = phonecode;
  return parameters;
}

nlohmann::json TVQGameUserManager::initialzerParametersWtihAccountPhoneId_numShouldNeedUUID(const std::string& account,
                                                                                            const std::string& phone,
                                                                                            const std::string& idNum,
                                                                                            bool /*needUUID*/) const {
  auto parameters = accountParameters(account, true);
  parameters["phone"] = phone;
  parameters["id_num"] = idNum;
  return parameters;
}

nlohmann::json TVQGameUserManager::initialzerParametersWtihAccountPhonePhonecodeShouldNeedUUID(
    const std::string& account, const std::string& phone, const std::string& phonecode, bool /*needUUID*/) const {
  auto parameters = accountParameters(account, true);
  parameters["phone"] = phone;
  parameters["phonecode"] = phonecode;
  return parameters;
}

// ---- Signing and encoding ----

std::string TVQGameUserManager::prepareParams(const nlohmann::json& parameters, const std::string& method) {
  std::string signText;
  std::string query;
  // A non-object value contributes no pairs. The result is then just "&sign=" with the signature
  // of ":", the method, ":" and the key.
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending byte order, the order the signature needs.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
      // Null values are left out of both the signature and the query.
      if (it.value().is_null()) continue;
      std::string value = TVQGameParametersManager::parameterText(it.value());
      if (!signText.empty()) {
        signText += '&';
        query += '&';
      }
      // The signature takes the raw text; the query takes the escaped text. Example: {"account":"a
      // b","appId":"x"} signs "account=a b&appId=x:…" but sends "account=a%20b&appId=x".
      signText += it.key() + "=" + value;
      query += urlEncodedString(it.key()) + "=" + urlEncodedString(value);
    }
  }
  // The signing key goes into the signature only, never into the query.
  signText += ":" + method + ":" + TVQGameParametersManager::accountSignKey();
  query += "&sign=" + urlEncodedString(SignEncode(signText));
  return query;
}

std::string TVQGameUserManager::SignEncode(const std::string& text) {
  // An empty text returns empty, not the digest of zero bytes.
  if (text.empty()) return text;
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

std::string TVQGameUserManager::encodeSignWtihText(const std::string& text) { return SignEncode(text); }

std::string TVQGameUserManager::urlEncodedString(const std::string& text) {
  return base::codec::percentEncode(text, "");
}

std::string TVQGameUserManager::deviceName() {
  struct utsname name {};
  // If uname fails, the empty machine falls through to "Unknown".
  std::string machine = ::uname(&name) == 0 ? name.machine : "";
  return deviceNameForMachine(machine);
}

std::string TVQGameUserManager::deviceNameForMachine(const std::string& machine) {
  // Built once, on first call.
  static const std::unordered_map<std::string, std::string> table = [] {
    std::unordered_map<std::string, std::string> t;
    auto add = [&t](std::initializer_list<const char*> ids, const char* name) {
      for (const char* id : ids) t.emplace(id, name);
    };
    add({"i386", "x86_64"}, "Simulator");
    add({"iPod1,1", "iPod2,1", "iPod3,1", "iPod4,1", "iPod7,1"}, "iPod Touch");
    add({"iPhone1,1", "iPhone1,2", "iPhone2,1"}, "iPhone");
    add({"iPhone3,1", "iPhone3,3"}, "iPhone 4");
    add({"iPhone4,1"}, "iPhone 4S");
    add({"iPhone5,1", "iPhone5,2"}, "iPhone 5");
    add({"iPhone5,3", "iPhone5,4"}, "iPhone 5c");
    add({"iPhone6,1", "iPhone6,2"}, "iPhone 5s");
    add({"iPhone7,1"}, "iPhone 6 Plus");
    add({"iPhone7,2"}, "iPhone 6");
    add({"iPhone8,1"}, "iPhone 6S");
    add({"iPhone8,2"}, "iPhone 6S Plus");
    add({"iPhone8,4"}, "iPhone SE");
    add({"iPad1,1", "iPad3,1", "iPad3,4"}, "iPad");
    add({"iPad2,1"}, "iPad 2");
    add({"iPad2,5", "iPad4,4", "iPad4,5", "iPad4,7"}, "iPad Mini");
    add({"iPad4,1", "iPad4,2"}, "iPad Air");
    return t;
  }();
  // Exact identifiers first, then the substring fallbacks in this order. Example: "iPhone9,1" is
  // not in the table and yields "iPhone"; "iPad6,3" yields "iPad".
  if (auto it = table.find(machine); it != table.end()) return it->second;
  if (machine.find("iPod") != std::string::npos) return "iPod Touch";
  if (machine.find("iPad") != std::string::npos) return "iPad";
  if (machine.find("iPhone") != std::string::npos) return "iPhone";
  return "Unknown";
}

std::string TVQGameUserManager::lowercaseAccount(const std::string& account) {
  std::string lowered;
  // The root locale applies no language-specific casing rules, such as Turkish dotted i, so the
  // same name always maps to the same key.
  icu::UnicodeString::fromUTF8(account).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

// ---- LoginCryptModel ----

std::string LoginCryptModel::dealWithPassword(const std::string& password, const std::string& random) {
  std::string a = NSDataAdditions::MD5HexDigest(password);
  std::string b = NSDataAdditions::MD5HexDigest(random);
  // Both hex digests are 32 characters, so in practice all positions are XORed and nothing of the
  // longer one is left over.
  const std::string& longer = a.size() >= b.size() ? a : b;
  const std::string& shorter = a.size() >= b.size() ? b : a;
  std::string mixed = longer;
  for (size_t i = 0; i < shorter.size(); ++i) mixed[i] = static_cast<char>(a[i] ^ b[i]);
  // XORed characters can be zero or unprintable; base64 makes the result text.
  return NSDataAdditions::base64String(mixed);
}
