// The account-server calls of TVQGameUserManager: each builds its parameters, signs them,
// sends them through DunMarshAccountAPI and reports (status, message) once on the main queue.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/models/tvq_data.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

namespace {

// The system version the account server is told ("iOS %@"): the stand-in device's.
constexpr const char* kSystemVersion = "9.0";

// Gives the reply's top-level `key` only when it holds a string. A missing key, a number such as
// 123 or a null all give nullopt, so callers never store a token or phone that is not text.
std::optional<std::string> topLevelText(const nlohmann::json& reply, const char* key) {
  auto it = reply.find(key);
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Points into `reply` itself, so the pointer is good only while that reply lives, which here is
// one handler call. A `data` that is an array, or is absent, gives nullptr.
const nlohmann::json* dataObject(const nlohmann::json& reply) {
  auto it = reply.find("data");
  return it != reply.end() && it->is_object() ? &*it : nullptr;
}

// A reply without a `data` object yields no record rather than an empty one.
std::shared_ptr<TVQAccountInfoData> recordFrom(const nlohmann::json& reply) {
  auto data = dataObject(reply);
  return data ? TVQData::initWithDataDic<TVQAccountInfoData>(*data) : nullptr;
}

}  // namespace

// The handler gets a pointer to the reply on success and nullptr on any transport error, so each
// caller's accountReplyOutcome sees both cases through one argument. The pointer is valid only
// during that call.
void TVQGameUserManager::sendGET(const std::string& path, const nlohmann::json& parameters, const std::string& method,
                                 ReplyHandler handler) {
  // The query is in the path already: nothing more is added to it.
  DunMarshAccountAPI::manager()->GET(
      path + "?" + prepareParams(parameters, method), nlohmann::json(),
      [handler](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) { handler(&reply); },
      [handler](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { handler(nullptr); });
}

// Takes the parameters by value so the signature can be added to this copy. The sign is computed
// from the parameters as they stand before `sign` is added, and an empty signature leaves the key
// out.
void TVQGameUserManager::sendPOST(const std::string& path, nlohmann::json parameters, const std::string& method,
                                  ReplyHandler handler) {
  auto sign = TVQGameParametersManager::signDunMarshParameters(parameters, method, true);
  if (!sign.empty()) parameters["sign"] = sign;
  DunMarshAccountAPI::manager()->POST(
      path, parameters,
      [handler](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) { handler(&reply); },
      [handler](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { handler(nullptr); });
}

// Sends the credentials together with an OS line and the device name. On success it stores the
// returned token for `account` and hands back the `data` record carrying that token; otherwise the
// record is null and the outcome is reported.
void TVQGameUserManager::bindAccount(const std::string& account, const std::string& password,
                                     const std::optional<long long>& isLogin, RecordBlock block) {
  auto parameters = initialzerParametersWtihAccountPasswordShouldNeedUUID(account, password, true);
  // isLogin is sent only when given; an empty optional leaves the field out rather than sending 0.
  if (isLogin) parameters["isLogin"] = *isLogin;
  parameters["os"] = std::string("iOS ") + kSystemVersion;
  parameters["model"] = deviceName();
  // The reply may arrive after the manager is gone: the weak pointer then skips storing the token,
  // while the block is still called.
  std::weak_ptr<TVQGameUserManager> weak = weak_from_this();
  sendPOST("/api/bind", std::move(parameters), "bind", [weak, account, block](const nlohmann::json* reply) {
    auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::Bind);
    std::shared_ptr<TVQAccountInfoData> record;
    // The reply is dereferenced only on success, which relies on accountReplyOutcome never
    // reporting success for the null that a failed request passes.
    if (outcome.status == kAccountStatusSuccess) {
      auto token = topLevelText(*reply, "token");
      if (auto self = weak.lock(); self && token) self->setupToken(*token, account);
      record = recordFrom(*reply);
      // A reply with no string token leaves the record's token empty instead of keeping whatever
      // the data held.
      if (record) record->token = token ? ModelValue(*token) : ModelValue();
    }
    if (block) block(record, outcome.status, outcome.message);
  });
}

void TVQGameUserManager::requestBindInfo(const std::string& account, const std::string& password, RecordBlock block) {
  auto parameters = initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken(account, true, true);
  parameters["password"] = password;
  sendGET("/api/account_info", parameters, "account_info", [block](const nlohmann::json* reply) {
    auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::None);
    // Only a success with a `data` object yields a record; a failed request gives nullptr with the
    // outcome's status and message.
    auto record = outcome.status == kAccountStatusSuccess ? recordFrom(*reply) : nullptr;
    if (block) block(record, outcome.status, outcome.message);
  });
}

void TVQGameUserManager::unBindAccount(const std::string& account, StatusBlock block) {
  {
    // Unbinds of one account coalesce: the first call creates the account's waiting list and sends
    // the request, and later calls only join the list. E.g. two calls for "a" before the reply:
    // the first inserts the entry (first is true) and goes on, the second appends its block and
    // returns, and the one reply answers both.
    std::lock_guard lock(mutex_);
    auto [waiting, first] = unbindsOut_.try_emplace(account);
    waiting->second.push_back(std::move(block));
    // The lock's scope closes before the request goes out, so take(), which locks mutex_ again,
    // never runs while it is held, even if the completion comes back at once.
    if (!first) return;
  }
  // The waiters go with the request's end, or with its completion dropped unanswered.
  struct Out {
    std::weak_ptr<TVQGameUserManager> manager;
    std::string account;
    // Moves the account's waiters out and erases its entry under the lock, so the next unbind for
    // that account sends a new request. It gives nothing when the manager is gone or the entry was
    // already taken.
    std::vector<StatusBlock> take() {
      std::vector<StatusBlock> waiting;
      if (auto self = manager.lock()) {
        std::lock_guard lock(self->mutex_);
        if (auto found = self->unbindsOut_.find(account); found != self->unbindsOut_.end()) {
          waiting = std::move(found->second);
          self->unbindsOut_.erase(found);
        }
      }
      return waiting;
    }
    // Runs when the last copy of the completion goes. After a delivered reply the entry is already
    // gone and this finds nothing. If the completion is dropped without running, it clears the
    // entry and the waiters are discarded uncalled.
    ~Out() { take(); }
  };
  // Shared, so every copy of the completion holds the same Out and its destructor runs once.
  auto out = std::make_shared<Out>();
  out->manager = weak_from_this();
  out->account = account;
  auto parameters = initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken(account, true, false);
  // The token is read once here, and the same value is compared after the reply to decide whether
  // to remove it.
  auto token = loadTokenWithAccount(account);
  if (token) parameters["token"] = *token;
  std::weak_ptr<TVQGameUserManager> weak = weak_from_this();
  sendGET("/api/unbind", parameters, "unbind", [weak, account, token, out](const nlohmann::json* reply) {
    auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::None);
    // Once the server confirmed the unbind, the token it was sent is of no further use; a
    // refusal keeps it, and so does a newer token stored for the account meanwhile.
    if (auto self = weak.lock(); self && outcome.status == kAccountStatusSuccess && token &&
                                 self->loadTokenWithAccount(account) == token) {
      self->removeTokenWithAccount(account);
    }
    // The blocks run outside the lock, since take() has already released it.
    for (const auto& block : out->take()) {
      if (block) block(outcome.status, outcome.message);
    }
  });
}

void TVQGameUserManager::getPhoneCode(const std::string& account, PhoneBlock block) {
  // The phone is returned only on success and only as a string; otherwise it is nullopt, with the
  // outcome.
  sendPOST("/api/get_phonecode", accountParameters(account, true), "get_phonecode",
           [block](const nlohmann::json* reply) {
             auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::None);
             std::optional<std::string> phone;
             if (outcome.status == kAccountStatusSuccess) phone = topLevelText(*reply, "phone");
             if (block) block(phone, outcome.status, outcome.message);
           });
}

// Builds the completion shared by accountValid and accountPwdValid. On success a string token in
// the reply is stored for `account`, and the block always gets the status and message. `specials`
// is passed straight through to accountReplyOutcome.
TVQGameUserManager::ReplyHandler TVQGameUserManager::storingToken(const std::string& account,
                                                                  AccountSpecialCodes specials, StatusBlock block) {
  std::weak_ptr<TVQGameUserManager> weak = weak_from_this();
  return [weak, account, specials, block](const nlohmann::json* reply) {
    auto outcome = accountReplyOutcome(reply, specials);
    if (outcome.status == kAccountStatusSuccess) {
      auto token = topLevelText(*reply, "token");
      if (auto self = weak.lock(); self && token) self->setupToken(*token, account);
    }
    if (block) block(outcome.status, outcome.message);
  };
}

// Uses the LoginSmsCheck code set, where accountPwdValid uses None.
void TVQGameUserManager::accountValid(const std::string& account, const std::string& phoneCode, StatusBlock block) {
  sendPOST("/api/account_valid", initialzerParametersWtihAccountPhonecodeShouldNeedUUID(account, phoneCode, true),
           "account_valid", storingToken(account, AccountSpecialCodes::LoginSmsCheck, std::move(block)));
}

void TVQGameUserManager::getPwdPhoneCode(const std::string& account, const std::string& idNum,
                                         const std::string& phoneNum, StatusBlock block) {
  // Only the status and message reach the block; nothing else in the reply is read.
  sendPOST("/api/get_pwd_phonecode",
           initialzerParametersWtihAccountPhoneId_numShouldNeedUUID(account, phoneNum, idNum, true),
           "get_pwd_phonecode", [block](const nlohmann::json* reply) {
             auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::None);
             if (block) block(outcome.status, outcome.message);
           });
}

void TVQGameUserManager::accountPwdValid(const std::string& account, const std::string& phoneNum,
                                         const std::string& phoneCode, StatusBlock block) {
  sendPOST("/api/account_pwd_valid",
           initialzerParametersWtihAccountPhonePhonecodeShouldNeedUUID(account, phoneNum, phoneCode, true),
           "account_pwd_valid", storingToken(account, AccountSpecialCodes::None, std::move(block)));
}

void TVQGameUserManager::verifyTokenWithAccountName(const std::string& account, const std::string& token,
                                                    StatusBlock block) {
  // Goes to the API directly rather than through sendGET: the parameters are handed over as an
  // object with no prepareParams step. Both handlers are mapped through accountReplyOutcome, with
  // nullptr for a failure, just as sendGET's callers do.
  auto parameters = initialzerParametersShouldNeedUUID(true);
  parameters["accountName"] = account;
  parameters["token"] = token;
  DunMarshAccountAPI::manager()->GET(
      "/pbkit/xuanshi/verify_token", parameters,
      [block](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto outcome = accountReplyOutcome(&reply, AccountSpecialCodes::None);
        if (block) block(outcome.status, outcome.message);
      },
      [block](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        auto outcome = accountReplyOutcome(nullptr, AccountSpecialCodes::None);
        if (block) block(outcome.status, outcome.message);
      });
}

void TVQGameUserManager::requestBindAccountList(ListBlock block) {
  auto parameters = initialzerParametersShouldNeedUUID(true);
  // The stored token is added only when one is loaded.
  if (auto token = loadToekn()) parameters["token"] = *token;
  sendGET("/api/account_list", parameters, "account_list", [block](const nlohmann::json* reply) {
    // With no block, the reply is not evaluated at all.
    if (!block) return;
    auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::None);
    if (outcome.status != kAccountStatusSuccess) {
      block(std::nullopt, outcome.message);
      return;
    }
    // On success the message passed on is the reply's own `msg`, not outcome.message.
    std::optional<std::string> message = topLevelText(*reply, "msg");
    std::vector<std::shared_ptr<TVQAccountListData>> entries;
    if (auto data = dataObject(*reply)) {
      auto list = data->find("list");
      if (list != data->end() && list->is_array()) {
        for (const auto& element : *list) {
          // Elements that are not objects are skipped.
          if (element.is_object()) entries.push_back(TVQData::initWithDataDic<TVQAccountListData>(element));
        }
      }
    }
    // An empty or missing list is reported as nullopt, told apart from a failure only by the
    // message. E.g. {"data":{"list":[]}} and {"data":{}} both give nullopt.
    if (entries.empty()) {
      block(std::nullopt, message);
    } else {
      block(entries, message);
    }
  });
}

void TVQGameUserManager::getUserInfoWithAccount(const std::string& account, UserBlock block) {
  sendGET("/api/get_detail_info", initialzerParametersWtihAccountShouldNeedUUIDShouldNeedToken(account, true, true),
          "get_detail_info", [block, account](const nlohmann::json* reply) {
            auto outcome = accountReplyOutcome(reply, AccountSpecialCodes::DetailInfo);
            std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user;
            if (outcome.status == kAccountStatusSuccess) {
              if (auto data = dataObject(*reply)) {
                // Registers the core models before the translator looks the class up by its name.
                registerCoreModels();
                user = TranslatorHelper::translateModelFromJSON<TVQGameChannelUserProfileChannelUserInfoModel>(
                    *data, "TVQGameChannelUserProfileChannelUserInfoModel");
              }
              // The detail of `account` refreshes only that account, while it is current.
              auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
              if (user && accounts->isCurrentAccount(account)) accounts->updateCurrentUser(user);
            }
            if (block) block(user, outcome.status, outcome.message);
          });
}

// Gives 0 when `account` has no entry, 1 when its first matching entry's valid_status is "1", and
// 2 for any other value. Null entries are skipped. E.g. entries (a,"0") then (a,"1") give 2 for a,
// since the first match decides.
int TVQGameUserManager::accountStatus(const std::string& account,
                                      const std::vector<std::shared_ptr<TVQAccountListData>>& list) {
  for (const auto& entry : list) {
    if (!entry || !(entry->account == std::string_view(account))) continue;
    return entry->valid_status == "1" ? 1 : 2;
  }
  return 0;
}
