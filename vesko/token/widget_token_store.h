#pragma once
// Where the widget finds its token and keeps what it downloads.
//
// The token is shared with the app through the app group (SharedTokenStore): the serial in
// the group's settings, the key in the group's keychain access group, the clock correction
// in the group's settings. The widget keeps its own copy of a token it downloaded itself:
// the serial under "local_SN" in its settings and the token's one item in its own keychain
// (which holds the key), so that it still shows the password when the group lost it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/security/token/auth_token.h"

class WidgetTokenStore {
 public:
  static constexpr const char* kTokenName = "玄石令牌";
  static constexpr const char* kCodeName = "dunmarsh";
  static constexpr std::int64_t kTimeSlice = 30;

  // The widget's own settings.
  static constexpr const char* kLocalSerialKey = "local_SN";
  // Where older versions kept the raw key in the widget's settings; a key found there
  // moves into the widget's keychain and leaves the settings.
  static constexpr const char* kLocalPlainKeyKey = "local_tokenKey";
  static constexpr const char* kHasGetTokenKey = "vesko_hasGetToken";
  // The app group's banner hand-over.
  static constexpr const char* kBannerKey = "vesko_data";

  struct Stored {
    std::string serial;
    AuthToken::Bytes key;
  };

  // The shared serial and key, else the widget's own copy; nothing when neither is whole.
  static std::optional<Stored> load();
  static std::optional<Stored> loadShared();
  static std::optional<Stored> loadLocal();

  // Shares a downloaded serial and key with the app and keeps the widget's own copy.
  // False when the key could not be kept.
  static bool save(const std::string& serial, const AuthToken::Bytes& key);

  // The token of this serial and key as one item of the widget's keychain: the existing
  // item is reused (and every other item of the code name removed), else one is added.
  // `held` is returned as it is when it already is that token. Null when the keychain fails.
  static std::shared_ptr<AuthToken> keychainToken(const Stored& stored, const std::shared_ptr<AuthToken>& held);

  // Makes the widget's passwords follow the clock correction the app shares.
  static void applySharedClockCorrection();
};
