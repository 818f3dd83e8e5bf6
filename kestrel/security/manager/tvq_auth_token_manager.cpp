// The token half of TVQAuthTokenManager: loading, provisioning, sharing and the clock.
#include "kestrel/security/manager/tvq_auth_token_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/shared_token_store.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"

std::shared_ptr<TVQAuthTokenManager> TVQAuthTokenManager::sharedManager() {
  static base::SingletonSlot<TVQAuthTokenManager> slot;
  return slot.get();
}

TVQAuthTokenManager::TVQAuthTokenManager() {
  reloadCurrentSesstionID();
  loadToken();
  // A correction measured before the widget could read it is shared once.
  if (!SharedTokenStore::sharedTimeFix() && base::UserDefaults::standard()->contains(AuthToken::kTimeFixKey)) {
    SharedTokenStore::publishTimeFix(AuthToken::timeFix());
  }
}

std::shared_ptr<AuthToken> TVQAuthTokenManager::token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

void TVQAuthTokenManager::setToken(std::shared_ptr<AuthToken> token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

bool TVQAuthTokenManager::downLoading() const {
  std::lock_guard lock(mutex_);
  return downLoading_;
}

void TVQAuthTokenManager::setDownLoading(bool downLoading) {
  std::lock_guard lock(mutex_);
  downLoading_ = downLoading;
}

void TVQAuthTokenManager::loadToken() {
  auto legacyReference = base::UserDefaults::standard()->dataForKey(kLegacyTokenRefKey).value_or(AuthToken::Bytes{});
  if (!legacyReference.empty()) {
    if (auto legacy = AuthToken::getToken(legacyReference)) {
      setToken(std::move(legacy));
      SharedTokenStore::setCompatibleWithV1_5(true);
      return;
    }
    // The reference finds no item: the shared token serves, as it does for the widget.
    SharedTokenStore::setCompatibleWithV1_5(false);
  }
  auto sn = SharedTokenStore::loadSerial();
  auto key = SharedTokenStore::loadKey();
  if (!sn || !key) return;
  setToken(adoptStoredToken(*sn, *key, legacyReference));
}

std::shared_ptr<AuthToken> TVQAuthTokenManager::adoptStoredToken(const std::string& sn, const AuthToken::Bytes& key,
                                                                  const AuthToken::Bytes& legacyReference) {
  // Already in the memory: nothing to read or write.
  if (auto held = token(); held && held->SN == sn && held->Key == key && held->isInKeychain() &&
                           held->TokenRef != legacyReference) {
    return held;
  }
  std::shared_ptr<AuthToken> kept;
  for (const auto& reference : AuthToken::getAllTokenRefInKeychain().value_or(std::vector<AuthToken::Bytes>{})) {
    if (reference == legacyReference) continue;
    auto item = AuthToken::getToken(reference);
    if (!item || item->AppCodename != kCodeName) continue;
    if (!kept && item->SN == sn && item->Key == key) {
      kept = item;
    } else {
      // Superseded by a newer token, or a second copy of this one.
      item->removeFromKeychain();
    }
  }
  if (kept) {
    if (kept->TokenName != kTokenName || kept->timeSlice != kPeriod) {
      kept->TokenName = kTokenName;
      kept->timeSlice = kPeriod;
      kept->saveTokenKeychain();
    }
  } else {
    kept = AuthToken::newToken(kTokenName, sn, kCodeName, key, kPeriod);
  }
  SharedTokenStore::saveTokenRef(kept ? kept->TokenRef : AuthToken::Bytes{});
  return kept;
}

void TVQAuthTokenManager::saveTokenWithSN(const std::string& sn, const AuthToken::Bytes& key) {
  SharedTokenStore::save(sn, key);
  loadToken();
}

void TVQAuthTokenManager::saveToken(const AuthToken::Bytes& reference) {
  SharedTokenStore::saveTokenRef(reference);
  loadToken();
}

void TVQAuthTokenManager::downLoadToken(TokenCompletion completion) {
  if (auto held = token()) {
    if (completion) completion(held);
    return;
  }
  // Asked by a caller of the download that just failed (a page going on to its next request):
  // it hears that failure rather than waiting for the next asking again.
  if (answeringFailure_) {
    if (completion) completion(nullptr);
    return;
  }
  download_.join(std::move(completion));
  if (!provisioning_) {
    std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
    provisioning_ = std::make_shared<FetchAgain>(kTokenFetch, [weak](FetchAgain::Done done) {
      if (auto self = weak.lock()) self->sendDownload(std::move(done));
    });
  }
  // Had once, then lost (a legacy item gone): asked anew.
  if (provisioning_->had()) provisioning_->forget();
  provisioning_->need();
}

void TVQAuthTokenManager::sendDownload(FetchAgain::Done done) {
  setDownLoading(true);
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  AuthToken::downloadToken(AuthApp::passportAppKey(), kCodeName,
                           [weak, done](std::optional<AuthToken::DownloadedKey> downloaded, std::optional<base::Error>) {
                             if (auto self = weak.lock()) self->finishDownload(downloaded, done);
                           });
}

void TVQAuthTokenManager::finishDownload(const std::optional<AuthToken::DownloadedKey>& downloaded,
                                         const FetchAgain::Done& done) {
  if (SharedTokenStore::isAcceptableDownload(downloaded)) {
    saveTokenWithSN(*downloaded->sn, *downloaded->key);
  }
  setDownLoading(false);
  auto held = token();
  // The waiters first, then the announcement to every screen that shows the token.
  answeringFailure_ = !held;
  download_.finish(held);
  answeringFailure_ = false;
  if (done) done(held != nullptr);
}

std::shared_ptr<AuthToken> TVQAuthTokenManager::heldOrAsked(std::function<void()> again, std::function<void()> none) {
  if (auto held = token()) return held;
  std::weak_ptr<TVQAuthTokenManager> weak = weak_from_this();
  downLoadToken([weak, again = std::move(again), none = std::move(none)](const std::shared_ptr<AuthToken>& came) {
    auto self = weak.lock();
    // A download that brought a token the manager does not hold (a legacy item gone) goes no
    // further: asking again would only download again.
    if (self && came && self->token()) {
      if (again) again();
    } else if (none) {
      none();
    }
  });
  return nullptr;
}

void TVQAuthTokenManager::getNetTimeAndFix(StatusCompletion completion) {
  auto held = heldOrAsked([weak = weak_from_this(), completion] {
    if (auto self = weak.lock()) self->getNetTimeAndFix(completion);
  }, [completion] {
    if (completion) completion(2, kNetworkFailureText);
  });
  if (!held) return;
  held->getNetTimeAndFix([completion](std::optional<base::Error> error) {
    if (!error) SharedTokenStore::publishTimeFix(AuthToken::timeFix());
    if (!completion) return;
    if (error) {
      completion(2, failureText(*error));
    } else {
      completion(0, std::nullopt);
    }
  });
}

void TVQAuthTokenManager::enqueueBlockOnMainQueue(std::function<void()> block) {
  if (block) base::RunLoop::main().async(std::move(block));
}

std::string TVQAuthTokenManager::loadAccount() const {
  return AccountSession::currentAccountName().value_or("");
}
