/*
 * Finds the widget's token serial and key, preferring the app group's shared copy over the
 * widget's own settings and keychain, and saves a download to both. keychainToken turns a serial
 * and key into the single keychain item of the widget's code name and removes every other.
 * loadLocal uses it to move an old plain-settings key into the keychain.
 * applySharedClockCorrection copies the app's clock correction into the widget's settings.
 */
#include "vesko/token/widget_token_store.h"

#include <cmath>
#include <vector>

#include "kestrel/security/token/shared_token_store.h"
#include "platform/base/user_defaults.h"

namespace {

// A reference that cannot be read is skipped, and a failed listing gives an empty list.
std::vector<std::shared_ptr<AuthToken>> widgetTokenItems() {
  std::vector<std::shared_ptr<AuthToken>> items;
  for (const auto& reference : AuthToken::getAllTokenRefInKeychain().value_or(std::vector<AuthToken::Bytes>{})) {
    auto item = AuthToken::getToken(reference);
    if (item && item->AppCodename == WidgetTokenStore::kCodeName) items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

std::optional<WidgetTokenStore::Stored> WidgetTokenStore::load() {
  if (auto shared = loadShared()) return shared;
  return loadLocal();
}

std::optional<WidgetTokenStore::Stored> WidgetTokenStore::loadShared() {
  auto serial = SharedTokenStore::loadSerial();
  // An empty serial or key counts as missing, so a half-written shared copy falls through to the
  // local one.
  if (!serial || serial->empty()) return std::nullopt;
  auto key = SharedTokenStore::loadKey();
  if (!key || key->empty()) return std::nullopt;
  return Stored{*serial, *key};
}

std::optional<WidgetTokenStore::Stored> WidgetTokenStore::loadLocal() {
  auto defaults = base::UserDefaults::standard();
  auto serial = defaults->stringForKey(kLocalSerialKey);
  if (!serial || serial->empty()) return std::nullopt;
  if (auto plain = defaults->dataForKey(kLocalPlainKeyKey)) {
    // A key an older version left in the plain settings moves into the keychain.
    Stored moved{*serial, *plain};
    // The plain key is removed only once the keychain holds it; otherwise the search below still
    // runs and the plain entry stays for the next attempt.
    if (!plain->empty() && keychainToken(moved, nullptr)) {
      defaults->remove(kLocalPlainKeyKey);
      return moved;
    }
  }
  for (const auto& item : widgetTokenItems()) {
    if (item->SN == *serial && !item->Key.empty()) return Stored{*serial, item->Key};
  }
  return std::nullopt;
}

bool WidgetTokenStore::save(const std::string& serial, const AuthToken::Bytes& key) {
  // The shared copy is written first; when that fails, nothing local is written.
  if (!SharedTokenStore::save(serial, key)) return false;
  auto defaults = base::UserDefaults::standard();
  defaults->setString(kLocalSerialKey, serial);
  defaults->remove(kLocalPlainKeyKey);
  return true;
}

std::shared_ptr<AuthToken> WidgetTokenStore::keychainToken(const Stored& stored,
                                                           const std::shared_ptr<AuthToken>& held) {
  // Reusing `held` skips the keychain scan when it already is the stored token.
  if (held && held->SN == stored.serial && held->Key == stored.key && held->isInKeychain()) return held;
  std::shared_ptr<AuthToken> kept;
  for (auto& item : widgetTokenItems()) {
    // Only the first matching item is kept.
    if (!kept && item->SN == stored.serial && item->Key == stored.key) {
      kept = item;
    } else {
      // A token that was replaced, or a second copy of this one.
      item->removeFromKeychain();
    }
  }
  // With no matching item, a new token is made with the widget's name, code name and 30-second
  // slice.
  if (!kept) return AuthToken::newToken(kTokenName, stored.serial, kCodeName, stored.key, kTimeSlice);
  // An item with an outdated name or slice is rewritten in place, so its passwords follow the
  // 30-second period.
  if (kept->TokenName != kTokenName || kept->timeSlice != kTimeSlice) {
    kept->TokenName = kTokenName;
    kept->timeSlice = kTimeSlice;
    kept->saveTokenKeychain();
  }
  return kept;
}

void WidgetTokenStore::applySharedClockCorrection() {
  auto defaults = base::UserDefaults::standard();
  auto shared = SharedTokenStore::sharedTimeFix();
  // A missing or non-finite shared correction also removes the widget's own, so no stale
  // correction remains.
  if (!shared || !std::isfinite(*shared)) {
    if (defaults->contains(AuthToken::kTimeFixKey)) defaults->remove(AuthToken::kTimeFixKey);
    return;
  }
  // Writes only when the stored value differs, which avoids a settings write on every call.
  if (defaults->contains(AuthToken::kTimeFixKey) && AuthToken::timeFix() == *shared) return;
  AuthToken().saveTimeFix(*shared);
}
