#pragma once
// AuthToken: the mobile one-time-password token. A secret key and a serial issued by the
// token service, kept as one keychain item, from which a six-digit password is computed
// for every period of the token's corrected clock. The same class carries the passport
// client (auth_token_passport.cpp), the clock measurement and the key download by app
// (auth_app.cpp).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

class AuthToken : public std::enable_shared_from_this<AuthToken> {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Keychain service of every token item.
  static constexpr const char* kKeychainService = "com.ambel.PassTumbler";
  // Standard user-defaults key of the clock correction, in seconds.
  static constexpr const char* kTimeFixKey = "TimeFix";
  // Error domain of the passport client.
  static constexpr const char* kPassportErrorDomain = "ATDDomain";
  // Error domain of the key download by app.
  static constexpr const char* kAppErrorDomain = "PTDomain";

  // The secret key as issued (raw bytes).
  Bytes Key;
  // Name of the keychain item and of the stored description.
  std::optional<std::string> TokenName;
  // Code name of the token's entry in the app list (AppName() gives its display name).
  std::optional<std::string> AppCodename;
  // Serial number as issued.
  std::optional<std::string> SN;
  // Length of one password period in seconds.
  static constexpr std::int64_t kDefaultTimeSlice = 60;
  std::int64_t timeSlice = kDefaultTimeSlice;
  // The keychain's persistent reference of the stored item; empty until stored or read.
  Bytes TokenRef;
  // The keychain item's creation date (seconds since 1970), set only when read back.
  std::optional<double> creationDate;

  AuthToken() = default;

  // ---- Creation and storage ----

  // Creates a token with these values and stores it; null when the store fails (a token
  // without key bytes is never stored).
  static std::shared_ptr<AuthToken> newToken(std::optional<std::string> tokenName, std::optional<std::string> sn,
                                             std::optional<std::string> appName, const Bytes& key,
                                             std::int64_t timeSlice = kDefaultTimeSlice);
  // Stores a new item, or updates the description of the item TokenRef names.
  bool saveTokenKeychain();
  bool isInKeychain() const { return !TokenRef.empty(); }
  // Deletes the item TokenRef names and clears TokenRef.
  bool removeFromKeychain();
  // The token stored under a persistent reference, or null.
  static std::shared_ptr<AuthToken> getToken(const Bytes& persistentRef);
  static bool removeToken(const Bytes& persistentRef);
  // The persistent references of every token item, or nothing when there are none.
  static std::optional<std::vector<Bytes>> getAllTokenRefInKeychain();
  // The stored description: compact JSON of TokenName, AppName, SN, TimeSlice, ending at
  // the first missing value.
  std::string tokenDescription() const;

  // ---- Clock ----

  // The device clock in seconds since 1970 (microsecond resolution).
  static double my_c_time();
  // The device clock plus the stored correction.
  double my_fixed_c_time() const;
  double time() const { return my_c_time(); }
  double fixedTime() const { return my_fixed_c_time(); }
  // Whole seconds of the device clock, rounded down, as decimal text.
  static std::string timestamp();
  // Replaces the stored correction.
  void saveTimeFix(double seconds);
  // Adds to the stored correction.
  void saveTimeFixRel(double seconds);
  // The stored correction (0 when absent).
  static double timeFix();

  // ---- Password ----

  // The six-digit password of the current period and, when asked, the seconds left in it
  // (from timeSlice down to 1).
  std::string genOTPWithLeftSeconds(std::int32_t* leftSeconds) const;
  std::string genOTP() const { return genOTPWithLeftSeconds(nullptr); }
  // One digit per byte (byte mod 10) for the first min(length, otpLength) bytes.
  static std::string digest_to_otp(const std::uint8_t* digest, std::uint32_t length, std::int32_t otpLength);

  // ---- App list, clock measurement and key download by app ----

  using ErrorBlock = std::function<void(std::optional<base::Error>)>;
  // A serial and key as downloaded; the key is present only with the serial.
  struct DownloadedKey {
    std::optional<std::string> sn;
    std::optional<Bytes> key;
  };
  using KeyBlock = std::function<void(std::optional<DownloadedKey>, std::optional<base::Error>)>;

  // The display name of the token's app-list entry.
  std::optional<std::string> AppName() const;
  // Measures the server's clock against the device clock and stores the correction.
  // The completion runs once on the main queue.
  void getNetTimeAndFix(ErrorBlock then);
  // Downloads a serial and key from the app's "URL" pattern (errors of kAppErrorDomain).
  static void downloadKey(const std::string& requestValue, const std::string& appCodename, KeyBlock then);

  // ---- Passport client ----
  //
  // Every call is a signed GET under the token service; completions run once on the main
  // queue. `reply` is the reply object, or null when there is none.

  using ReplyBlock = std::function<void(const nlohmann::json& reply, std::optional<base::Error> error)>;

  void login(const std::string& appKey, const std::string& passport, ErrorBlock then);
  void verify(const std::string& appKey, const std::string& passport, const std::string& sms, const std::string& sn,
              ReplyBlock then);
  void gameListWithPassport(const std::string& passport, const std::string& appKey, ReplyBlock then);
  void locksListWithPassport(const std::string& passport, const std::string& appKey, ReplyBlock then);
  void queryBind(const std::string& appKey, const std::string& passport, ReplyBlock then);
  void getBindGames(const std::string& appKey, const std::string& passport, ReplyBlock then);
  // Hands the reply only on success.
  void getPassportStatus(const std::string& appKey, const std::string& passport, ReplyBlock then);
  void bind(const std::string& appKey, const std::string& passport, const std::string& sessionID, ReplyBlock then);
  void unbind(const std::string& appKey, const std::string& passport, const std::string& sessionID, ReplyBlock then);
  void loginlock(const std::string& appKey, const std::string& passport, const std::string& sessionID, bool setLock,
                 ReplyBlock then);
  void tradelock(const std::string& appKey, const std::string& passport, const std::string& sessionID, bool setLock,
                 ReplyBlock then);
  void bindGame(const std::string& gameCode, const std::string& appKey, const std::string& passport,
                const std::string& sessionID, ReplyBlock then);
  void unbindGame(const std::string& gameCode, const std::string& appKey, const std::string& passport,
                  const std::string& sessionID, ReplyBlock then);
  void lock(const std::string& appKey, const std::string& passport, const std::string& sessionID, ReplyBlock then);
  void unlock(const std::string& appKey, const std::string& passport, const std::string& sessionID, ReplyBlock then);
  // Issues a new token: the serial from the reply's "sn" header, the key from its hex body.
  static void downloadToken(const std::string& appKey, const std::string& fromApp, KeyBlock then);
  void link(const std::string& appKey, const std::string& passport, ErrorBlock then);
  void unlink(const std::string& appKey, const std::string& passport, ErrorBlock then);
  static void downloadPassports(const std::string& value, const std::string& sn, const std::string& fromApp,
                                ReplyBlock then);
  void downloadPassports(const std::string& value, ReplyBlock then);

  // The common builder of bind, unbind, loginlock and tradelock: corrected time, the key
  // digest over passport, serial, password, time and app key.
  void apiWithPassportAndSnAndOtp(const std::string& appKey, const std::string& passport, const std::string& pattern,
                                  const std::string& sessionID, ReplyBlock then);

  // Lower-case hex MD5 of the text's UTF-8 bytes.
  static std::string digestMD5(const std::string& text);
  // Seconds since 1970 of a date, to the nearest second.
  static std::string timeString(double date);
  // The reply of a transfer as JSON, or null after calling whenError with the failure.
  static nlohmann::json parseResponse(const std::string& body, const std::optional<base::Error>& transferError,
                                      const ErrorBlock& whenError);
  // Success (nothing) when the reply holds "ok", else the error of its "failed" code.
  static void processResponse(const nlohmann::json& reply, const ErrorBlock& then);
  static base::Error networkError();
  static base::Error getUrlPatternError();

  // ---- Passport error table ----

  static std::map<std::string, std::string> descriptionCodeMapping();
  // The message of a reply's "failed" value; only text values match the table.
  static std::string descriptionForCode(const nlohmann::json& code);
};
