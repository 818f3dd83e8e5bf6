/*
 * Tests the file-backed keychain. Items are added, found, updated and removed either by persistent
 * reference or by attributes, and each call reports a status for success, duplicates, missing
 * items, bad parameters or undecodable data. Secrets are stored encrypted in a SQLite store with a
 * key file beside it, and every file there is readable by its owner only. An access group places
 * an item in the app-group container, so two keychains with different roots share it. An update
 * that would create a duplicate changes no item at all.
 */
#include "platform/store/keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/store/sqlite.h"
#include "tests/support/fixture.h"

namespace {

using store::Keychain;
using store::KeychainChanges;
using store::KeychainClass;
using store::KeychainItem;
using store::KeychainQuery;

constexpr const char* kService = "com.example.tokens";
// Searched for in the raw store files to check that it never appears unencrypted there.
constexpr const char* kSecret = "s3cr3t-key-bytes-0123456789";

class KeychainTest : public test::KestrelTest {
 protected:
  // Builds a generic-password item whose generic field is a JSON text naming the account. An empty
  // group keeps the item in the keychain's own store.
  static KeychainItem item(const std::string& account, const std::string& data, const std::string& group = {}) {
    KeychainItem it;
    it.service = kService;
    it.account = account;
    it.generic = R"({"TokenName":")" + account + R"("})";
    it.data = data;
    it.accessGroup = group;
    return it;
  }
  // A query by persistent reference alone. Setting returnData to false asks for the attributes
  // without the secret.
  static KeychainQuery byRef(const std::string& ref, bool data = true) {
    KeychainQuery q;
    q.persistentRef = ref;
    q.returnData = data;
    return q;
  }
  // Returns the first match, or an empty item if there is none, and fails the test unless find
  // reports success.
  static KeychainItem findOne(Keychain& keychain, const KeychainQuery& query) {
    std::vector<KeychainItem> items;
    EXPECT_EQ(keychain.find(query, &items), store::kKeychainSuccess);
    return items.empty() ? KeychainItem{} : items.front();
  }
};

TEST_F(KeychainTest, AddsFindsUpdatesAndDeletesByPersistentReference) {
  auto keychain = Keychain::standard();
  std::string ref;
  ASSERT_EQ(keychain->add(item("alice", kSecret), &ref), store::kKeychainSuccess);
  // On success, add fills in a non-empty reference.
  ASSERT_FALSE(ref.empty());

  auto found = findOne(*keychain, byRef(ref));
  EXPECT_EQ(found.service, kService);
  EXPECT_EQ(found.account, "alice");
  EXPECT_EQ(found.generic, R"({"TokenName":"alice"})");
  EXPECT_EQ(found.data, kSecret);
  EXPECT_EQ(found.persistentRef, ref);
  // The creation time is the fixture clock's start time.
  EXPECT_DOUBLE_EQ(found.creationDate, kStartTime);
  // Without returnData, the item comes back with its data unset.
  EXPECT_FALSE(findOne(*keychain, byRef(ref, false)).data.has_value());

  advance(60);
  KeychainChanges changes;
  changes.generic = "{}";
  changes.data = "new-secret";
  // Only the fields set in changes are replaced. The account stays, and the modification time
  // moves by 60 seconds while the creation time stays put.
  ASSERT_EQ(keychain->update(byRef(ref), changes), store::kKeychainSuccess);
  found = findOne(*keychain, byRef(ref));
  EXPECT_EQ(found.generic, "{}");
  EXPECT_EQ(found.data, "new-secret");
  EXPECT_EQ(found.account, "alice");
  EXPECT_DOUBLE_EQ(found.creationDate, kStartTime);
  EXPECT_DOUBLE_EQ(found.modificationDate, kStartTime + 60);

  ASSERT_EQ(keychain->remove(byRef(ref)), store::kKeychainSuccess);
  std::vector<KeychainItem> items;
  // After removal, find reports not found and leaves the output empty, and remove and update
  // report not found as well.
  EXPECT_EQ(keychain->find(byRef(ref), &items), store::kKeychainItemNotFound);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(keychain->remove(byRef(ref)), store::kKeychainItemNotFound);
  EXPECT_EQ(keychain->update(byRef(ref), changes), store::kKeychainItemNotFound);
}

TEST_F(KeychainTest, DuplicatesAreRefusedAndUpdatesAreAllOrNothing) {
  auto keychain = Keychain::standard();
  std::string first, second;
  ASSERT_EQ(keychain->add(item("alice", "a"), &first), store::kKeychainSuccess);
  advance(1);
  ASSERT_EQ(keychain->add(item("bob", "b"), &second), store::kKeychainSuccess);
  std::string untouched = "unchanged";
  // The same service and account make a duplicate, and the reference argument is left as it was.
  EXPECT_EQ(keychain->add(item("alice", "other"), &untouched), store::kKeychainDuplicateItem);
  EXPECT_EQ(untouched, "unchanged");
  auto internet = item("alice", "c");
  internet.itemClass = KeychainClass::InternetPassword;
  // An internet password with the same service and account is not a duplicate of the generic one.
  EXPECT_EQ(keychain->add(internet), store::kKeychainSuccess);

  KeychainQuery all;
  all.service = kService;
  all.matchAll = true;
  all.returnData = true;
  std::vector<KeychainItem> items;
  ASSERT_EQ(keychain->find(all, &items), store::kKeychainSuccess);
  ASSERT_EQ(items.size(), 2u);  // generic passwords only, oldest first
  EXPECT_EQ(items[0].persistentRef, first);
  EXPECT_EQ(items[1].persistentRef, second);
  all.matchAll = false;
  ASSERT_EQ(keychain->find(all, &items), store::kKeychainSuccess);
  // Without matchAll, find returns just one item.
  EXPECT_EQ(items.size(), 1u);

  // Renaming both items to one account clashes on the second: neither changes.
  KeychainChanges rename;
  rename.account = "carol";
  // The data changes together with the account, so the checks below show that no part of the
  // update was applied.
  rename.data = "lost?";
  KeychainQuery both;
  both.service = kService;
  // A query by service alone matches both items, and renaming both to carol would leave two alike.
  EXPECT_EQ(keychain->update(both, rename), store::kKeychainDuplicateItem);
  EXPECT_EQ(findOne(*keychain, byRef(first)).account, "alice");
  EXPECT_EQ(findOne(*keychain, byRef(first)).data, "a");

  // An update by attributes.
  KeychainQuery bob;
  bob.service = kService;
  bob.account = "bob";
  // With only one item matched, there is no clash.
  ASSERT_EQ(keychain->update(bob, rename), store::kKeychainSuccess);
  EXPECT_EQ(findOne(*keychain, byRef(second)).account, "carol");
  EXPECT_EQ(findOne(*keychain, byRef(second)).data, "lost?");

  ASSERT_EQ(keychain->remove(both), store::kKeychainSuccess);
  EXPECT_EQ(keychain->find(both, &items), store::kKeychainItemNotFound);
}

TEST_F(KeychainTest, BadReferencesAndGroupsAreRefused) {
  auto keychain = Keychain::standard();
  std::string ref;
  ASSERT_EQ(keychain->add(item("alice", "a"), &ref), store::kKeychainSuccess);
  std::string unknown = ref;
  // Changing one byte leaves a reference that is still accepted but names no stored item, hence
  // not found rather than bad parameter.
  unknown[5] = static_cast<char>(unknown[5] ^ 0x5a);

  struct Case {
    const char* name;
    std::string ref;
    store::KeychainStatus status;
  };
  // Empty, truncated and path-bearing references are refused as bad parameters, while a
  // well-formed reference to nothing is not found. find and remove agree on every case.
  for (const auto& c : std::vector<Case>{{"empty", "", store::kKeychainBadParameter},
                                         {"short", ref.substr(0, 8), store::kKeychainBadParameter},
                                         {"path in group", ref.substr(0, 17) + "../../etc", store::kKeychainBadParameter},
                                         {"unknown item", unknown, store::kKeychainItemNotFound}}) {
    std::vector<KeychainItem> items;
    EXPECT_EQ(keychain->find(byRef(c.ref), &items), c.status) << c.name;
    EXPECT_EQ(keychain->remove(byRef(c.ref)), c.status) << c.name;
  }
  // Group names that climb out of the groups folder or nest inside it are refused, and no folder
  // is created for them.
  for (const char* group : {"..", "a/b", "../groups"}) {
    EXPECT_EQ(keychain->add(item("x", "y", group)), store::kKeychainBadParameter) << group;
  }
  EXPECT_FALSE(base::files::exists(root() + "/groups/a"));
}

TEST_F(KeychainTest, SecretIsEncryptedAtRestInOwnerOnlyFiles) {
  auto keychain = Keychain::standard();
  std::string ref;
  ASSERT_EQ(keychain->add(item("alice", kSecret), &ref), store::kKeychainSuccess);

  // Checks every file under the keychain folder: none may hold the secret in plain form, and none
  // may grant group or other permissions.
  auto folder = base::Sandbox::library() + "/Keychains";
  EXPECT_EQ(keychain->storePath(), folder + "/keychain.sqlite");
  for (const auto& entry : base::files::walk(folder)) {
    auto path = folder + "/" + entry.relativePath;
    auto bytes = base::files::read(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find(kSecret), std::string::npos) << path;
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 077 keeps the group and other permission bits, which must all be clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << path;
  }
  EXPECT_TRUE(base::files::exists(folder + "/keychain.key"));

  // A new launch reads the item back with the key file beside the store.
  relaunch();
  keychain = Keychain::standard();
  // The item still decrypts after the relaunch, so the key persisted in its file.
  EXPECT_EQ(findOne(*keychain, byRef(ref)).data, kSecret);

  // Altered ciphertext is reported, never returned.
  {
    store::SqliteConnection db;
    ASSERT_FALSE(db.open(keychain->storePath()));
    // Replaces byte 21 of the stored data with a zero byte while keeping its length, since
    // SQLite's substr counts from 1.
    ASSERT_FALSE(db.execute("UPDATE items SET data = substr(data, 1, 20) || x'00' || substr(data, 22)"));
  }
  std::vector<KeychainItem> items;
  // Reading the altered data fails with a decode error, yet a query that skips the data still
  // succeeds.
  EXPECT_EQ(keychain->find(byRef(ref), &items), store::kKeychainDecodeError);
  EXPECT_EQ(keychain->find(byRef(ref, false), &items), store::kKeychainSuccess);
}

TEST_F(KeychainTest, AppAndWidgetShareItemsOfTheirAppGroup) {
  // Two deliverables: two sandboxes with their own keychains, one app-group root.
  Keychain app(root() + "/app/Library/Keychains");
  Keychain widget(root() + "/widget/Library/Keychains");
  const std::string group = "group.vesko";

  std::string sharedRef, privateRef;
  ASSERT_EQ(app.add(item("shared", kSecret, group), &sharedRef), store::kKeychainSuccess);
  ASSERT_EQ(app.add(item("private", "mine"), &privateRef), store::kKeychainSuccess);
  EXPECT_EQ(app.storePath(group), base::Sandbox::appGroupContainer(group) + "/Library/Keychains/keychain.sqlite");

  // The widget finds the app's group item by its reference, but not the app's private one.
  auto seen = findOne(widget, byRef(sharedRef));
  EXPECT_EQ(seen.data, kSecret);
  EXPECT_EQ(seen.accessGroup, group);
  KeychainQuery inGroup;
  inGroup.service = kService;
  inGroup.accessGroup = group;
  inGroup.matchAll = true;
  std::vector<KeychainItem> items;
  ASSERT_EQ(widget.find(inGroup, &items), store::kKeychainSuccess);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(widget.find(byRef(privateRef), &items), store::kKeychainItemNotFound);

  // The widget's change is what the app reads next; both refuse the same duplicate.
  KeychainChanges changes;
  changes.data = "rotated";
  ASSERT_EQ(widget.update(byRef(sharedRef), changes), store::kKeychainSuccess);
  EXPECT_EQ(findOne(app, byRef(sharedRef)).data, "rotated");
  // The same group account is a duplicate for the widget too. The same private account is not,
  // because each keychain keeps its own private store.
  EXPECT_EQ(widget.add(item("shared", "again", group)), store::kKeychainDuplicateItem);
  EXPECT_EQ(widget.add(item("private", "theirs")), store::kKeychainSuccess);
}

}  // namespace
