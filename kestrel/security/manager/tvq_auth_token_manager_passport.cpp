// The passport half of TVQAuthTokenManager: the session gate and the management operations.
//
// Each operation reads the reply's success code from "ok" in one of three ways, fixed per
// operation: as a number only, as a text only, or whatever its type.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/token/auth_app.h"
#include "platform/store/keychain.h"

namespace {

// The operation `op` with its arguments again, once a token came (`heldOrAsked`).
template <class... Args>
std::function<void()> askAgain(std::weak_ptr<TVQAuthTokenManager> manager,
                               void (TVQAuthTokenManager::*op)(Args...), std::decay_t<Args>... args) {
  // The retry holds a weak pointer and copies of the arguments, so it does nothing once the
  // manager is gone. When a token has come, it calls the same operation again with the same
  // completion, and `heldOrAsked` then returns the held token instead of asking a second time.
  return [manager, op, args...] {
    if (auto self = manager.lock()) ((*self).*op)(args...);
  };
}

// These are success values for "ok" and its sibling fields. Several share a value, such as 60012,
// but each constant is compared only within its own operation, so they cannot be confused with one
// another.
constexpr long long kVerified = 12012;
constexpr long long kBound = 60012;
constexpr long long kUnbound = 50012;
constexpr long long kQueryBound = 40012;
constexpr long long kBoundGames = 60012;
constexpr long long kTradeLockSet = 150012;
constexpr long long kStatusRead = 140012;
constexpr long long kGameLinked = 60012;
constexpr long long kGameUnlinked = 70012;
constexpr long long kPassportLocked = 80012;
constexpr long long kPassportUnlocked = 13012;
constexpr long long kTradeProtected = 140011;
constexpr long long kLockedStatus = 140005;
constexpr long long kLockUnavailable = 140008;
// These two codes are compared as text against the "code" entry of an error's userInfo, not
// against the reply.
constexpr const char* kWaitCode = "10005";
constexpr const char* kTradeUnboundCode = "150001";

// Fixed messages for replies that came back without an error but did not carry the expected code.
constexpr const char* kTradeUnboundMessage = "请先绑定琉光密保锁";
constexpr const char* kTradeFailedMessage = "更新失败";
constexpr const char* kStatusFailedMessage = "获取琉光密保状态失败";
// A success reply that does not do what was asked.
constexpr const char* kBindFailedMessage = "绑定失败";
constexpr const char* kUnbindFailedMessage = "解绑失败";
// A verification that opens no session.
constexpr const char* kNoSessionMessage = "系统返回错误，请稍候重试。";

// Session ids live in the keychain, one item per account, named by the session key.
std::optional<std::string> loadSession(const std::string& key) {
  // An item that is missing, or that holds a non-string value, reads as no session.
  auto value = TVQKeychain::load(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

void removeAllSessions() {
  // The query matches every item the standard keychain will list. If the search fails, nothing is
  // deleted here, although the caller still clears the id held in memory.
  store::KeychainQuery query;
  query.matchAll = true;
  std::vector<store::KeychainItem> items;
  if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess) return;
  // Session keys are built as account + "_" + kSessionSuffix, so the sweep matches on that ending.
  // For example, "abc_TVQGameSecret1SubTitleKey" is removed. The size check keeps `compare` in
  // range when an account name is shorter than the suffix.
  const std::string suffix = std::string("_") + TVQAuthTokenManager::kSessionSuffix;
  for (const auto& item : items) {
    if (item.account.size() >= suffix.size() &&
        item.account.compare(item.account.size() - suffix.size(), suffix.size(), suffix) == 0) {
      TVQKeychain::deleteItem(item.account);
    }
  }
}

// This returns a pointer into the reply, or null when the reply is not an object or lacks the key.
// The pointer is valid only while the reply lives.
const nlohmann::json* okValue(const nlohmann::json& reply, const char* key = "ok") {
  if (!reply.is_object()) return nullptr;
  auto it = reply.find(key);
  return it == reply.end() ? nullptr : &*it;
}

// "ok" only when it is a number, as a 32-bit integer.
long long okAsNumber(const nlohmann::json& reply, const char* key = "ok") {
  // A text "ok" such as "60012" reads as 0 here. Since every success constant is nonzero, such a
  // reply never counts as success in the operations that use this reader.
  auto value = okValue(reply, key);
  if (!value || !value->is_number()) return 0;
  // The value is narrowed to 32 bits before it is compared, so only the low 32 bits of a large
  // number take part in the comparison.
  return static_cast<std::int32_t>(ModelValue::fromJSON(*value).longLongValue());
}

// "ok" only when it is a text.
long long okAsText(const nlohmann::json& reply, const char* key = "ok") {
  auto value = okValue(reply, key);
  // A numeric "ok" reads as 0 here, so it matches no success code in this file. What a non-numeric
  // text gives depends on `textIntegerValue`.
  if (!value || !value->is_string()) return 0;
  return textIntegerValue(value->get_ref<const std::string&>());
}

// "ok" whatever its type.
long long okAsAny(const nlohmann::json& reply, const char* key = "ok") {
  auto value = okValue(reply, key);
  // This is used where the server may send the code either as a number or as text.
  return value ? ModelValue::fromJSON(*value).longLongValue() : 0;
}

std::string errorCode(const base::Error& error) {
  // A missing "code" yields "", which matches neither kWaitCode nor kTradeUnboundCode.
  auto it = error.userInfo.find("code");
  return it == error.userInfo.end() ? std::string() : it->second;
}

// The message of a failed management call: "%d秒后才可操作" with the seconds left in the
// token's password period for code 10005, else the error's own.
std::string managementMessage(const base::Error& error, const AuthToken& token) {
  if (errorCode(error) != kWaitCode) return failureText(error);
  // `left` starts at 0, so the text shows 0 unless the token's call sets it. For example, 17
  // seconds left gives "17秒后才可操作".
  std::int32_t left = 0;
  token.genOTPWithLeftSeconds(&left);
  // 64 bytes is enough for any int plus the six three-byte UTF-8 characters and the terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%d秒后才可操作", left);
  return text;
}

}  // namespace

// ---- Session ----

std::optional<std::string> TVQAuthTokenManager::sesstionID() const {
  // The account is read before the lock is taken, because `loadAccount` goes to the session store
  // and does not need this mutex.
  std::string account = loadAccount();
  {
    std::lock_guard lock(mutex_);
    // An id held for the current account is returned even when it is empty or absent. Only an
    // account mismatch falls through to the keychain.
    if (sessionAccount_ == account) return sesstionID_;
  }
  // The held id is another account's (the current user changed): it never serves this one.
  return loadSession(loadSesstionIDCacheKeyWithAccount(account));
}

void TVQAuthTokenManager::setSesstionID(std::optional<std::string> sessionID) {
  // The id is tied to the account that is current when it is set, not the one that was current
  // when the id was obtained.
  std::string account = loadAccount();
  std::lock_guard lock(mutex_);
  sesstionID_ = std::move(sessionID);
  sessionAccount_ = account;
}

bool TVQAuthTokenManager::shouldDownloadSessionIDed() const {
  auto id = sesstionID();
  // Both a missing id and an empty string require the SMS gate.
  return !id || id->empty();
}

std::string TVQAuthTokenManager::loadSesstionIDCacheKeyWithAccount(const std::string& account) {
  // With nobody logged in, the account is "" and the key becomes "_" + kSessionSuffix.
  return account + "_" + kSessionSuffix;
}

std::string TVQAuthTokenManager::loadSesstionCacheKey() const { return loadSesstionIDCacheKeyWithAccount(loadAccount()); }

void TVQAuthTokenManager::reloadCurrentSesstionID() {
  std::string account = loadAccount();
  // The keychain is read outside the lock. The memory id is then replaced even by nothing, so a
  // previous account's id never lingers.
  auto stored = loadSession(loadSesstionIDCacheKeyWithAccount(account));
  std::lock_guard lock(mutex_);
  sesstionID_ = std::move(stored);
  sessionAccount_ = account;
}

void TVQAuthTokenManager::removeSesstionIDWithAccount(const std::string& account) {
  TVQKeychain::deleteItem(loadSesstionIDCacheKeyWithAccount(account));
  std::lock_guard lock(mutex_);
  // The memory copy is dropped only when it belongs to the removed account. Another account's held
  // id is left in place.
  if (sessionAccount_ == account) sesstionID_.reset();
}

void TVQAuthTokenManager::removeAllSestionID() {
  removeAllSessions();
  std::lock_guard lock(mutex_);
  // The memory id is cleared whatever its account, and it is cleared even when the keychain sweep
  // found nothing.
  sesstionID_.reset();
}

void TVQAuthTokenManager::storeSession(const std::string& account, const std::string& sessionID) {
  // The keychain always gets the id under the account it was opened for. Memory is updated only if
  // that account is still current, so a user switch during verification never leaves another
  // account's id held.
  TVQKeychain::save(loadSesstionIDCacheKeyWithAccount(account), sessionID);
  if (loadAccount() != account) return;
  std::lock_guard lock(mutex_);
  sesstionID_ = sessionID;
  sessionAccount_ = account;
}

void TVQAuthTokenManager::loginAuthCompletion(StatusCompletion completion) {
  // Every operation begins the same way: use the held token, or ask for one and rerun once it
  // comes. When the download brings none, the operation fails with the network text.
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::loginAuthCompletion, completion),
                          [completion] {
                            if (completion) completion(2, kNetworkFailureText);
                          });
  if (!held) return;
  // The status is 0 on success and 2 on any error. No reply fields are read.
  held->login(AuthApp::passportAppKey(), loadAccount(), [completion](std::optional<base::Error> error) {
    if (!completion) return;
    if (error) {
      completion(2, failureText(*error));
    } else {
      completion(0, std::nullopt);
    }
  });
}

void TVQAuthTokenManager::verifyPhoneMessge(const std::string& code, SessionCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::verifyPhoneMessge, code, completion),
                          [completion] {
                            if (completion) completion(std::nullopt, 2, kNetworkFailureText);
                          });
  if (!held) return;
  // The passport is captured now, so the session is stored under the account that was verified,
  // even if the current user changes before the reply arrives.
  std::string passport = loadAccount();
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  held->verify(AuthApp::passportAppKey(), passport, code, held->SN.value_or(""),
               [weak, passport, completion](const nlohmann::json& reply, std::optional<base::Error> error) {
                 std::optional<std::string> sessionID;
                 // Status stays 2 unless a session id is found. An error gives its text; a wrong
                 // text "ok" gives status 2 with no message.
                 std::int32_t status = 2;
                 Message message;
                 if (error) {
                   message = failureText(*error);
                 } else if (okAsText(reply) == kVerified) {
                   auto value = okValue(reply, "sessionid");
                   if (value && !value->is_null()) {
                     // The id may arrive as a number or as text, and `description` turns either
                     // into a string. Null or empty means no session, which yields
                     // kNoSessionMessage.
                     auto text = ModelValue::fromJSON(*value).description();
                     if (!text.empty()) sessionID = text;
                   }
                   if (sessionID) {
                     // The session belongs to the passport it was opened for.
                     if (auto self = weak.lock()) self->storeSession(passport, *sessionID);
                     status = 0;
                   } else {
                     message = kNoSessionMessage;
                   }
                 }
                 if (completion) completion(sessionID, status, message);
               });
}

// ---- Operations ----

void TVQAuthTokenManager::bindAccount(BindCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::bindAccount, completion),
                          [completion] {
                            if (completion) completion(false, false, 2, kNetworkFailureText);
                          });
  if (!held) return;
  const std::string account = loadAccount();
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  // An empty session id is sent when none is held. Whether the gate has run is checked by the
  // caller through `shouldDownloadSessionIDed`.
  held->bind(AuthApp::passportAppKey(), account, sesstionID().value_or(""),
             [held, completion, weak, account](const nlohmann::json& reply, std::optional<base::Error> error) {
               if (error) {
                 // For error code 10005 the message is the seconds left in the token's period.
                 if (completion) completion(false, false, 2, managementMessage(*error, *held));
                 return;
               }
               // "ok" and "stpgames" are read only as numbers for this operation.
               bool bound = okAsNumber(reply) == kBound;
               bool trade = okAsNumber(reply, "stpgames") == kTradeProtected;
               if (bound) {
                 if (auto self = weak.lock()) {
                   // Only a successful bind updates the stored flags. Lock fields keep whatever
                   // was last read for this account.
                   self->noteStatus(account, [trade](PassportStatus& status) {
                     status.bound = true;
                     status.tradeProtected = trade;
                   });
                 }
                 if (!completion) return;
                 completion(true, trade, 0, std::nullopt);
               } else if (completion) {
                 // The trade flag is passed even on failure, taken from whatever "stpgames" held.
                 completion(false, trade, 2, kBindFailedMessage);
               }
             });
}

void TVQAuthTokenManager::unBindAccount(FlagCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::unBindAccount, completion),
                          [completion] {
                            if (completion) completion(false, 2, kNetworkFailureText);
                          });
  if (!held) return;
  const std::string account = loadAccount();
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  held->unbind(AuthApp::passportAppKey(), account, sesstionID().value_or(""),
               [held, completion, weak, account](const nlohmann::json& reply, std::optional<base::Error> error) {
                 if (error) {
                   if (completion) completion(false, 2, managementMessage(*error, *held));
                   return;
                 }
                 // Any text other than the unbound code, including a missing or numeric "ok",
                 // counts as still bound.
                 bool stillBound = okAsText(reply) != kUnbound;
                 if (!stillBound) {
                   // A confirmed unbind resets the record to defaults: not bound, not protected,
                   // not locked, lock enabled.
                   if (auto self = weak.lock()) self->noteStatus(account, [](PassportStatus& status) { status = PassportStatus(); });
                 }
                 if (!completion) return;
                 if (stillBound) {
                   completion(true, 2, kUnbindFailedMessage);
                 } else {
                   completion(false, 0, std::nullopt);
                 }
               });
}

void TVQAuthTokenManager::queryBindAccount(FlagCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::queryBindAccount, completion),
                          [completion] {
                            if (completion) completion(false, 2, kNetworkFailureText);
                          });
  if (!held) return;
  // No session id is sent for this query, and the cached flags are not updated.
  held->queryBind(AuthApp::passportAppKey(), loadAccount(),
                  [completion](const nlohmann::json& reply, std::optional<base::Error> error) {
                    if (!completion) return;
                    if (error) {
                      completion(false, 2, failureText(*error));
                    } else {
                      // Status is 0 even when the flag is false. Only an error gives 2.
                      completion(okAsText(reply) == kQueryBound, 0, std::nullopt);
                    }
                  });
}

void TVQAuthTokenManager::getBindedGamesCompletion(ReplyCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::getBindedGamesCompletion, completion),
                          [completion] {
                            if (completion) completion(nullptr, kNetworkFailureText);
                          });
  if (!held) return;
  held->getBindGames(AuthApp::passportAppKey(), loadAccount(),
                     [completion](const nlohmann::json& reply, std::optional<base::Error> error) {
                       if (!completion) return;
                       if (error) {
                         completion(nullptr, failureText(*error));
                       } else if (okAsText(reply) == kBoundGames) {
                         completion(reply, std::nullopt);
                       } else {
                         // A wrong code gives neither reply nor message, so callers must handle a
                         // null reply with no text.
                         completion(nullptr, std::nullopt);
                       }
                     });
}

void TVQAuthTokenManager::setAccountTradeLock(bool on, StatusCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::setAccountTradeLock, on, completion),
                          [completion] {
                            if (completion) completion(2, kNetworkFailureText);
                          });
  if (!held) return;
  held->tradelock(AuthApp::passportAppKey(), loadAccount(), sesstionID().value_or(""), on,
                  [held, completion](const nlohmann::json& reply, std::optional<base::Error> error) {
                    if (!completion) return;
                    if (error) {
                      // An unbound passport gets a fixed prompt instead of the server's text.
                      // Other errors, including 10005, follow `managementMessage`.
                      if (errorCode(*error) == kTradeUnboundCode) {
                        completion(2, kTradeUnboundMessage);
                      } else {
                        completion(2, managementMessage(*error, *held));
                      }
                    } else if (okAsText(reply) == kTradeLockSet) {
                      completion(0, std::nullopt);
                    } else {
                      completion(2, kTradeFailedMessage);
                    }
                  });
}

void TVQAuthTokenManager::getGameListCompletion(GameListCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::getGameListCompletion, completion),
                          [completion] {
                            // The network failure is shaped as a passport-domain error with code
                            // 2, matching the form of a server error. The reply and error are
                            // otherwise passed through unread.
                            if (completion) completion(nullptr, base::Error(AuthToken::kPassportErrorDomain, 2, kNetworkFailureText));
                          });
  if (!held) return;
  held->gameListWithPassport(loadAccount(), AuthApp::passportAppKey(),
                             [completion](const nlohmann::json& reply, std::optional<base::Error> error) {
                               if (completion) completion(reply, error);
                             });
}

void TVQAuthTokenManager::checkAccountStatus(StatusFlagsCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::checkAccountStatus, completion),
                          [completion] {
                            if (completion) completion(false, false, false, true, 2, kNetworkFailureText);
                          });
  if (!held) return;
  const std::string account = loadAccount();
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  held->getPassportStatus(
      AuthApp::passportAppKey(), account,
      [held, completion, weak, account](const nlohmann::json& reply, std::optional<base::Error> error) {
        if (error) {
          if (completion) completion(false, false, false, true, 2, failureText(*error));
          return;
        }
        // Both failure paths return before `noteStatus`, so the last read flags survive a failed
        // read.
        if (okAsText(reply) != kStatusRead) {
          if (completion) completion(false, false, false, true, 2, kStatusFailedMessage);
          return;
        }
        std::string bindStatus;
        if (auto value = okValue(reply, "bindstatus"); value && value->is_string()) bindStatus = value->get<std::string>();
        PassportStatus read;
        // The passport counts as bound to this device only when "bindstatus" is "sn-" followed by
        // the held token's serial. For example, serial "X1" with "sn-X1" is bound, while "sn-X2",
        // a missing field, or a token without a serial is not.
        read.bound = held->SN && bindStatus.rfind("sn-", 0) == 0 && bindStatus.substr(3) == *held->SN;
        // When not bound, the other flags keep their defaults: not protected, not locked, lock
        // enabled.
        if (read.bound) {
          // "lockstatus" is accepted as either number or text, while "stpgames" is read only as a
          // number.
          long long lockStatus = okAsAny(reply, "lockstatus");
          read.tradeProtected = okAsNumber(reply, "stpgames") == kTradeProtected;
          read.locked = lockStatus == kLockedStatus;
          read.lockEnabled = lockStatus != kLockUnavailable;
        }
        // A successful read replaces the whole record for the account that was asked, not the
        // account that is current when the reply lands.
        if (auto self = weak.lock()) self->noteStatus(account, [read](PassportStatus& status) { status = read; });
        if (completion) completion(read.bound, read.tradeProtected, read.locked, read.lockEnabled, 0, std::nullopt);
      });
}

void TVQAuthTokenManager::noteStatus(const std::string& account, const std::function<void(PassportStatus&)>& change) {
  // Without an account nothing is kept, which matches `lastReadStatus` returning nothing when
  // nobody is logged in.
  if (account.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // `operator[]` creates a default record first, so a partial change such as a bind starts from
  // the defaults: lock enabled, not locked.
  change(readStatus_[account]);
}

std::optional<TVQAuthTokenManager::PassportStatus> TVQAuthTokenManager::lastReadStatus() const {
  const std::string account = loadAccount();
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = readStatus_.find(account);
  // A missing entry and an empty account both mean that nothing is known.
  if (account.empty() || found == readStatus_.end()) return std::nullopt;
  return found->second;
}

namespace {

// The completion of the game link and passport lock operations: 1 for every failure.
AuthToken::ReplyBlock linkCompletion(long long success, TVQAuthTokenManager::StatusCompletion completion) {
  // The success code is read from "ok" whatever its type. A mismatch gives status 1 with no
  // message, while an error gives 1 with its text.
  return [success, completion](const nlohmann::json& reply, std::optional<base::Error> error) {
    if (!completion) return;
    if (error) {
      completion(1, failureText(*error));
    } else if (okAsAny(reply) == success) {
      completion(0, std::nullopt);
    } else {
      completion(1, std::nullopt);
    }
  };
}

}  // namespace

void TVQAuthTokenManager::bindGameWithGameCode(const std::string& gameCode, StatusCompletion completion) {
  // Game link failures, including a failed token download, use status 1, unlike the status 2 used
  // by the account operations.
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::bindGameWithGameCode, gameCode, completion),
                          [completion] {
                            if (completion) completion(1, kNetworkFailureText);
                          });
  if (!held) return;
  held->bindGame(gameCode, AuthApp::passportAppKey(), loadAccount(), sesstionID().value_or(""),
                 linkCompletion(kGameLinked, std::move(completion)));
}

void TVQAuthTokenManager::unBindGameWithGameCode(const std::string& gameCode, StatusCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::unBindGameWithGameCode, gameCode, completion),
                          [completion] {
                            if (completion) completion(1, kNetworkFailureText);
                          });
  if (!held) return;
  held->unbindGame(gameCode, AuthApp::passportAppKey(), loadAccount(), sesstionID().value_or(""),
                   linkCompletion(kGameUnlinked, std::move(completion)));
}

void TVQAuthTokenManager::loginLockWithLockStatus(bool lock, StatusCompletion completion) {
  auto held = heldOrAsked(askAgain(weak_from_this(), &TVQAuthTokenManager::loginLockWithLockStatus, lock, completion),
                          [completion] {
                            if (completion) completion(1, kNetworkFailureText);
                          });
  if (!held) return;
  // Locking and unlocking are separate calls, each checked against its own success code.
  if (lock) {
    held->lock(AuthApp::passportAppKey(), loadAccount(), sesstionID().value_or(""),
               linkCompletion(kPassportLocked, std::move(completion)));
  } else {
    held->unlock(AuthApp::passportAppKey(), loadAccount(), sesstionID().value_or(""),
                 linkCompletion(kPassportUnlocked, std::move(completion)));
  }
}

void TVQAuthTokenManager::listTest() {
  // This runs only with a held token. It never asks for a download, and the reply is discarded.
  if (auto held = token()) {
    held->locksListWithPassport(loadAccount(), AuthApp::passportAppKey(), [](const nlohmann::json&, auto) {});
  }
}
