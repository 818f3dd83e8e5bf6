/*
 * Keeps login tokens in memory, keyed by lower-cased account name. setupToken writes and
 * loadTokenWithAccount reads under mutex_, and both lower-case the account, so "Abc" and "abc"
 * share one token. loadToekn takes the current user from TVQGameUserAccountManager and looks up
 * that user's account.
 */
#include "kestrel/shell/accounts/tvq_game_user_manager.h"

#include <cctype>

#include "kestrel/core/models/community_models.h"
#include "kestrel/shell/accounts/tvq_game_user_account_manager.h"
#include "platform/base/process_state.h"

namespace {

std::string lowerCased(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char keeps negative char values away from std::tolower, where they are
  // undefined behaviour.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::shared_ptr<TVQGameUserManager> TVQGameUserManager::shareUserManager() {
  static base::SingletonSlot<TVQGameUserManager> slot;
  return slot.get();
}

std::optional<std::string> TVQGameUserManager::loadToekn() const {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // A user whose account is not text yields nothing, the same as nobody being logged in.
  if (!user || !user->account.isText()) return std::nullopt;
  return loadTokenWithAccount(user->account.string());
}

std::optional<std::string> TVQGameUserManager::loadTokenWithAccount(const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto it = tokensForAccountDictionary_.find(lowerCased(account));
  if (it == tokensForAccountDictionary_.end()) return std::nullopt;
  return it->second;
}

void TVQGameUserManager::setupToken(const std::string& token, const std::string& account) {
  if (token.empty() || account.empty()) return;
  std::lock_guard lock(mutex_);
  // A later token for the same account, in any letter case, replaces the earlier one.
  tokensForAccountDictionary_[lowerCased(account)] = token;
}
