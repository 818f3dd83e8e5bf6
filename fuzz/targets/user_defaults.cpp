// A settings file read back: the first byte picks the app's own settings or the app group's
// (shared with the widget); the rest is written as that domain's JSON file and re-read, then
// every key is read in every typed way and the app's own readers take their values (the
// clock correction, the skin, the chat role; the group's serial, key reference, correction).
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/shared_token_store.h"
#include "platform/base/files.h"
#include "platform/base/user_defaults.h"

KESTREL_FUZZ_TARGET(user_defaults) {
  fuzz::environment();
  registerCoreModels();
  fuzz::Input input(data, size);
  const bool group = input.byte() & 1;
  auto defaults = group ? SharedTokenStore::groupDefaults() : base::UserDefaults::standard();
  base::files::writeAtomic(defaults->path(), std::string(input.rest()), 0600);
  if (!defaults->synchronize()) return 0;
  auto file = base::files::read(defaults->path());
  auto values = nlohmann::json::parse(file.value_or(""), nullptr, false);
  if (values.is_object()) {
    for (const auto& [key, value] : values.items()) {
      (void)defaults->stringForKey(key);
      (void)defaults->integerForKey(key);
      (void)defaults->doubleForKey(key);
      (void)defaults->boolForKey(key);
      (void)defaults->dataForKey(key);
    }
  }
  if (group) {
    (void)SharedTokenStore::loadSerial();
    (void)SharedTokenStore::loadTokenRef();
    (void)SharedTokenStore::sharedTimeFix();
    (void)SharedTokenStore::isCompatibleWithV1_5();
  } else {
    (void)AuthToken::timeFix();
    (void)currentSkinName();
    (void)TVQGameChatManager::manager()->currentRole();
  }
  return 0;
}
