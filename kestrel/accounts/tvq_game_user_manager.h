#pragma once
// The app's client of the account server: the device uuid that the server issues to this
// installation, the login token of each bound game account (keyed by the lower-cased
// account name), the request parameters and signatures, and the account calls.
//
// The uuid is kept in the named cache "uuidCache" (rooted in Library); the token map is
// kept in the protected store, never in a cache that clearing caches empties. Every call
// reports once, on the main queue, through a block with a status and a ready-to-show
// message (kestrel/accounts/account_reply.h). Nothing here logs a password, token,
// code or query.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/accounts/account_reply.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/helpers/single_flight.h"

class TVQAccountInfoData;
class TVQAccountListData;
class TVQGameChannelUserProfileChannelUserInfoModel;
namespace store {
class ObjectCache;
}

class TVQGameUserManager : public std::enable_shared_from_this<TVQGameUserManager> {
 public:
  using Message = std::optional<std::string>;
  using UUIDBlock = std::function<void(const std::optional<std::string>& uuid)>;
  using StatusBlock = std::function<void(int status, const Message& message)>;
  using RecordBlock =
      std::function<void(const std::shared_ptr<TVQAccountInfoData>& record, int status, const Message& message)>;
  using PhoneBlock = std::function<void(const std::optional<std::string>& phone, int status, const Message& message)>;
  using ListBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<TVQAccountListData>>>& list,
                                       const Message& message)>;
  using UserBlock = std::function<void(const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user,
                                       int status, const Message& message)>;

  static constexpr const char* kAppId = "newtvqapp";
  static constexpr const char* kUUIDCacheKey = "TVQGameUUIDCacheKey";
  static constexpr const char* kTokensForAccountKey = "TVQGameTokensForAccountKey";

  static std::shared_ptr<TVQGameUserManager> shareUserManager();
  // Reads the stored uuid and token map.
  TVQGameUserManager();

  // ---- State ----

  std::shared_ptr<store::ObjectCache> uuidCache();
  std::optional<std::string> loadUUID() const;
  // The block gets the known uuid at once, else the one "/api/init" issues (nothing when it
  // fails). One request at a time: callers during a request join it. A failed request is asked
  // again on FetchAgain's schedule until a uuid comes.
  void requestUUID(UUIDBlock block);
  // Forgets the uuid and every login token, then asks for a new uuid.
  void reloadUUID();

  // The token of the current user's account, or nothing.
  std::optional<std::string> loadToekn() const;
  std::optional<std::string> loadTokenWithAccount(const std::string& account) const;
  // Stores a token for an account; nothing unless both are present.
  void setupToken(const std::string& token, const std::string& account);
  // Drops the token of one account (after the server unbound it).
  void removeTokenWithAccount(const std::string& account);

  // ---- Parameters (each a new JSON object; a missing value adds no key) ----

  nlohmann::json initialzerParametersShouldNeedUUID(bool needUUID) const;
  nlohmann::json initialzerParametersWtihAccountPasswordShouldNeedUUID(const std::string& account,
                                                                       const std::string& password,
                                                                       bool needUUID) const;
  // "token" is the current account's token when asked for.
  nlohmann::json initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken(const std::string& account,
                                                                              bool needUUID,
                                                                              bool needToken) const;
  // The last three always add the uuid when one is known.
  nlohmann::json initialzerParametersWtihAccountPhonecodeShouldNeedUUID(const std::string& account,
                                                                        const std::string& phonecode,
                                                                        bool needUUID) const;
  nlohmann::json initialzerParametersWtihAccountPhoneId_numShouldNeedUUID(const std::string& account,
                                                                          const std::string& phone,
                                                                          const std::string& idNum,
                                                                          bool needUUID) const;
  nlohmann::json initialzerParametersWtihAccountPhonePhonecodeShouldNeedUUID(const std::string& account,
                                                                             const std::string& phone,
                                                                             const std::string& phonecode,
                                                                             bool needUUID) const;

  // ---- Signing and encoding ----

  // The signed query of a GET call: the sorted pairs of the raw values, each key and value
  // percent-escaped for transport, then "&sign=" and the escaped signature. The signature
  // covers the raw pairs, ":", the method, ":" and the account signing key.
  static std::string prepareParams(const nlohmann::json& parameters, const std::string& method);
  // Base64 of the MD5 of the text's UTF-8 bytes; an empty text is returned unchanged.
  static std::string SignEncode(const std::string& text);
  static std::string encodeSignWtihText(const std::string& text);
  // Percent-escaping in UTF-8 of everything but ASCII letters and digits.
  static std::string urlEncodedString(const std::string& text);
  // The device's model name from its machine identifier.
  static std::string deviceName();
  static std::string deviceNameForMachine(const std::string& machine);
  // The platform's lower-casing of a whole account name.
  static std::string lowercaseAccount(const std::string& account);

  // ---- Account calls ----

  void bindAccount(const std::string& account, const std::string& password, const std::optional<long long>& isLogin,
                   RecordBlock block);
  void requestBindInfo(const std::string& account, const std::string& password, RecordBlock block);
  // Sends the account's own login token; once the server answers, that token is dropped. An
  // unbind of an account whose unbind is out joins it: one request, every caller hears its answer.
  void unBindAccount(const std::string& account, StatusBlock block);
  void getPhoneCode(const std::string& account, PhoneBlock block);
  void accountValid(const std::string& account, const std::string& phoneCode, StatusBlock block);
  void getPwdPhoneCode(const std::string& account, const std::string& idNum, const std::string& phoneNum,
                       StatusBlock block);
  void accountPwdValid(const std::string& account, const std::string& phoneNum, const std::string& phoneCode,
                       StatusBlock block);
  void verifyTokenWithAccountName(const std::string& account, const std::string& token, StatusBlock block);
  void requestBindAccountList(ListBlock block);
  void getUserInfoWithAccount(const std::string& account, UserBlock block);
  // 0 when no entry has the account (exact comparison), 1 when the first that has it is
  // valid ("1"), else 2.
  static int accountStatus(const std::string& account, const std::vector<std::shared_ptr<TVQAccountListData>>& list);

 private:
  using ReplyHandler = std::function<void(const nlohmann::json* reply)>;
  void sendGET(const std::string& path, const nlohmann::json& parameters, const std::string& method,
               ReplyHandler handler);
  void sendPOST(const std::string& path, nlohmann::json parameters, const std::string& method, ReplyHandler handler);
  void sendUUIDRequest(FetchAgain::Done done);
  void finishUUIDRequest(const std::optional<std::string>& uuid);
  // The reply handler of the calls that log an account in: the top-level "token" of a
  // success is stored for the account.
  ReplyHandler storingToken(const std::string& account, AccountSpecialCodes specials, StatusBlock block);
  void saveTokens(const std::map<std::string, std::string>& tokens);
  nlohmann::json accountParameters(const std::string& account, bool needUUID) const;

  mutable std::mutex mutex_;
  std::optional<std::string> uuid_;
  std::map<std::string, std::string> tokensForAccountDictionary_;
  std::shared_ptr<store::ObjectCache> uuidCache_;
  SingleFlight<std::optional<std::string>> uuidRequest_;
  std::shared_ptr<FetchAgain> uuidFetch_;
  // The callers waiting for each account's unbind that is out.
  std::map<std::string, std::vector<StatusBlock>> unbindsOut_;
};

// The login-road cipher of a password with a random text; nothing in the app calls it.
class LoginCryptModel {
 public:
  std::optional<std::string> md5PasswordString;
  // Base64 of the byte-wise XOR of the two lower-case hex MD5 texts over the shorter
  // length, followed by the rest of the longer one.
  static std::string dealWithPassword(const std::string& password, const std::string& random);
};
