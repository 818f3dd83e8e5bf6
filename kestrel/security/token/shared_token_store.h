#pragma once
// The token that the app and the widget share through the app group "group.vesko": the
// serial in the group's settings ("SN"), the secret key in the group's keychain access
// group (never in a settings file), and the clock correction in the group's settings, so
// that both show the same password. Whichever side provisions the token first saves it
// here and the other reads it.
#include <optional>
#include <string>

#include "kestrel/security/token/auth_token.h"

namespace base {
class UserDefaults;
}

class SharedTokenStore {
 public:
  static constexpr const char* kAppGroup = "group.vesko";
  static constexpr const char* kSerialKey = "SN";
  // Where older versions kept the raw key in the group's settings; a key found there moves
  // into the keychain and leaves the settings.
  static constexpr const char* kPlainKeyKey = "tokenKey";
  static constexpr const char* kTokenRefKey = "tokenRef";
  static constexpr const char* kCompatibleKey = "isCompatibleWithV_1_5";
  static constexpr const char* kTimeFixKey = "TimeFix";
  // The keychain item of the shared key (access group kAppGroup).
  static constexpr const char* kKeychainService = "com.tvqgame.vesko.token";
  static constexpr const char* kKeychainAccount = "tokenKey";

  // The longest key accepted, in bytes (keys come as hex digits, two per byte; services
  // issue 16- and 20-byte keys).
  static constexpr std::size_t kMaxKeyLength = 64;
  // Whether a download gave a usable token: a non-empty serial and a non-empty key of at
  // most kMaxKeyLength bytes (the reply's hex text already decoded whole, so an odd or
  // non-hex text gives no key). Anything else is a failed download and must not replace
  // what is stored.
  static bool isAcceptableDownload(const std::optional<AuthToken::DownloadedKey>& downloaded);

  // The group's settings, opened afresh (so that what the other side wrote is seen).
  static std::shared_ptr<base::UserDefaults> groupDefaults();

  static std::optional<std::string> loadSerial();
  static std::optional<AuthToken::Bytes> loadKey();
  // The key into the keychain first, then the serial; false when the key was not kept (the
  // serial is then not written either).
  static bool save(const std::string& serial, const AuthToken::Bytes& key);

  // The persistent reference of the app's token item ("tokenRef"); an empty one removes it.
  static void saveTokenRef(const AuthToken::Bytes& reference);
  static std::optional<AuthToken::Bytes> loadTokenRef();

  // Whether the app runs on a token that version 1.5 stored (the widget then shows a notice).
  static void setCompatibleWithV1_5(bool compatible);
  static bool isCompatibleWithV1_5();

  // The clock correction in seconds, as the last measurement on either side stored it.
  static void publishTimeFix(double seconds);
  static std::optional<double> sharedTimeFix();
};
