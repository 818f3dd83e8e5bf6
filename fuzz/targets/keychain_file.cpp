// The keychain's file read back by the token library: a token is stored as the app stores it,
// then its row is rewritten as a damaged or altered file could hold it — the input's parts,
// separated by a line "--", replace in turn the columns generic (the token's description),
// data (a part starting "s" is sealed with the keychain's own key, so the key bytes inside are
// reached), created, modified, class, service, account and id — and the library lists its
// tokens, reads each and computes its password.
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/rows.h"
#include "kestrel/security/token/auth_token.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/store/keychain.h"
#include "platform/store/secret_box.h"
#include "platform/store/sqlite.h"

KESTREL_FUZZ_TARGET(keychain_file) {
  fuzz::environment();
  auto token = AuthToken::newToken(std::string("玄石令牌"), std::string("20240001"), std::string("dunmarsh"),
                                   AuthToken::Bytes{1, 2, 3, 4}, 30);
  if (!token) return 0;
  const std::string folder = base::files::join(base::Sandbox::home(), "Library/Keychains");
  store::SqliteConnection file;
  if (file.open(base::files::join(folder, "keychain.sqlite"))) return 0;
  auto ids = file.query("SELECT id FROM items");
  std::string id = ids.value && !ids.value->empty() ? ids.value->front().at("id").asText() : std::string();
  static const char* const kColumns[] = {"generic", "data", "created", "modified", "class", "service", "account", "id"};
  size_t column = 0;
  for (std::string_view part : fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size), "\n--\n")) {
    if (column == std::size(kColumns)) break;
    store::SqlValue value = fuzz::sqlValueOf(part);
    if (column == 1 && part.starts_with("s")) {
      auto box = store::SecretBox::openKeyFile(base::files::join(folder, "keychain.key"));
      if (box.value) {
        if (auto sealed = box.value->seal(std::string(part.substr(1)), "keychain-item:" + id)) {
          value = store::Blob{*sealed};
        }
      }
    }
    (void)file.execute(std::string("UPDATE items SET ") + kColumns[column] + " = ?", {value});
    ++column;
  }
  if (auto references = AuthToken::getAllTokenRefInKeychain()) {
    for (const auto& reference : *references) {
      if (auto stored = AuthToken::getToken(reference)) (void)stored->genOTP();
    }
  }
  store::KeychainQuery everything;
  everything.matchAll = true;
  everything.returnData = true;
  std::vector<store::KeychainItem> items;
  (void)store::Keychain::standard()->find(everything, &items);
  (void)file.execute("DELETE FROM items");
  return 0;
}
