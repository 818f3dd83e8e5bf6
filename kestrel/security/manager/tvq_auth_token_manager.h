#pragma once
// TVQAuthTokenManager: the app's one token manager. It holds the one-time-password token,
// provisions one from the token service when none is stored (one download at a time; every
// caller gets the token that is kept), shares its serial, key and clock correction with the
// widget (SharedTokenStore), honours a token that version 1.5 left behind, and wraps the
// passport operations of the security pages behind the SMS-confirmed passport session.
//
// Used on the main thread; every completion runs there, once. The token is fetched once and
// kept: a download that failed is asked again on the schedule of FetchAgain and whenever
// anything needs the token, and each token that comes is announced under kTokenFetch
// (FetchAgain::observe), so every screen that shows it takes it in without a restart. Without a
// token, every operation first asks for one and goes on once it comes; when none comes it
// completes with the failure "网络不给力". Session ids are kept per account in the protected
// store ("AccountSesstion" items of the keychain), never in a cache.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/helpers/single_flight.h"
#include "kestrel/security/token/auth_token.h"

class TVQAuthTokenManager : public std::enable_shared_from_this<TVQAuthTokenManager> {
 public:
  using Message = std::optional<std::string>;
  using TokenCompletion = std::function<void(const std::shared_ptr<AuthToken>& token)>;
  using StatusCompletion = std::function<void(std::int32_t status, const Message& message)>;
  using SessionCompletion =
      std::function<void(const std::optional<std::string>& sessionID, std::int32_t status, const Message& message)>;
  using BindCompletion =
      std::function<void(bool bound, bool tradeProtected, std::int32_t status, const Message& message)>;
  using FlagCompletion = std::function<void(bool flag, std::int32_t status, const Message& message)>;
  using ReplyCompletion = std::function<void(const nlohmann::json& reply, const Message& message)>;
  using GameListCompletion = std::function<void(const nlohmann::json& reply, const std::optional<base::Error>& error)>;
  using StatusFlagsCompletion = std::function<void(bool bound, bool tradeProtected, bool locked, bool lockEnabled,
                                                   std::int32_t status, const Message& message)>;

  static constexpr const char* kTokenName = "玄石令牌";
  static constexpr const char* kCodeName = "dunmarsh";
  static constexpr std::int64_t kPeriod = 30;
  // The standard user-defaults key of a token that version 1.5 stored.
  static constexpr const char* kLegacyTokenRefKey = "tokenRef";
  static constexpr const char* kSessionSuffix = "TVQGameSecret1SubTitleKey";
  // The name the token's arrivals are announced under (FetchAgain::observe).
  static constexpr const char* kTokenFetch = "token";

  static std::shared_ptr<TVQAuthTokenManager> sharedManager();
  // Reloads the current account's session id, then loads the stored token.
  TVQAuthTokenManager();

  // ---- Token, storage and clock ----

  std::shared_ptr<AuthToken> token() const;
  void setToken(std::shared_ptr<AuthToken> token);
  bool downLoading() const;
  void setDownLoading(bool downLoading);

  // Sets the token from storage: the legacy token while its reference finds it, else the
  // shared serial and key, kept as one keychain item that is reused and updated in place.
  void loadToken();
  // Shares a serial and key with the widget, then loads the token.
  void saveTokenWithSN(const std::string& sn, const AuthToken::Bytes& key);
  // Records the persistent reference of the app's token item, then loads the token.
  void saveToken(const AuthToken::Bytes& reference);
  // The held token at once, else the provisioned one (nothing when provisioning failed).
  void downLoadToken(TokenCompletion completion);
  // Corrects the token's clock against the server and shares the correction.
  void getNetTimeAndFix(StatusCompletion completion);
  void enqueueBlockOnMainQueue(std::function<void()> block);
  // The current user's account, or "".
  std::string loadAccount() const;

  // ---- Passport session ----

  // The session id of the current account, or nothing.
  std::optional<std::string> sesstionID() const;
  void setSesstionID(std::optional<std::string> sessionID);
  // Whether the SMS gate must run before a management operation.
  bool shouldDownloadSessionIDed() const;
  void loginAuthCompletion(StatusCompletion completion);
  void verifyPhoneMessge(const std::string& code, SessionCompletion completion);
  void reloadCurrentSesstionID();
  void removeSesstionIDWithAccount(const std::string& account);
  void removeAllSestionID();
  std::string loadSesstionCacheKey() const;
  static std::string loadSesstionIDCacheKeyWithAccount(const std::string& account);

  // ---- Passport operations (the current account is the passport) ----

  void bindAccount(BindCompletion completion);
  // The flag: still bound.
  void unBindAccount(FlagCompletion completion);
  // The flag: bound.
  void queryBindAccount(FlagCompletion completion);
  // The reply on success, null otherwise.
  void getBindedGamesCompletion(ReplyCompletion completion);
  void setAccountTradeLock(bool on, StatusCompletion completion);
  void getGameListCompletion(GameListCompletion completion);
  // The passport's flags read for its account. A read that fails changes nothing: the screens
  // show what was last read for the current account, or that nothing is known.
  void checkAccountStatus(StatusFlagsCompletion completion);
  struct PassportStatus {
    bool bound = false, tradeProtected = false, locked = false, lockEnabled = true;
  };
  // What was last read (or changed by this app's own bind and unbind) of the current account's
  // passport this run; nothing when it never was, or nobody is logged in.
  std::optional<PassportStatus> lastReadStatus() const;
  void bindGameWithGameCode(const std::string& gameCode, StatusCompletion completion);
  void unBindGameWithGameCode(const std::string& gameCode, StatusCompletion completion);
  // YES locks the passport, NO unlocks it.
  void loginLockWithLockStatus(bool lock, StatusCompletion completion);
  void listTest();

 private:
  std::shared_ptr<AuthToken> adoptStoredToken(const std::string& sn, const AuthToken::Bytes& key,
                                               const AuthToken::Bytes& legacyReference);
  void sendDownload(FetchAgain::Done done);
  void finishDownload(const std::optional<AuthToken::DownloadedKey>& downloaded, const FetchAgain::Done& done);
  // The held token; without one, nothing, after asking for one: `again` runs once a token came,
  // `none` once the download brought none.
  std::shared_ptr<AuthToken> heldOrAsked(std::function<void()> again, std::function<void()> none);
  void storeSession(const std::string& account, const std::string& sessionID);
  // Keeps what a reply said of the account's passport.
  void noteStatus(const std::string& account, const std::function<void(PassportStatus&)>& change);

  mutable std::mutex mutex_;
  std::shared_ptr<AuthToken> token_;
  bool downLoading_ = false;
  SingleFlight<std::shared_ptr<AuthToken>> download_;
  std::shared_ptr<FetchAgain> provisioning_;
  // While the waiters of a failed download hear of it.
  bool answeringFailure_ = false;
  // The session id held in memory and the account it belongs to.
  std::optional<std::string> sesstionID_;
  std::string sessionAccount_;
  // The passport flags last read, by account.
  std::map<std::string, PassportStatus> readStatus_;
};
