/*
 * Opens the chat's default object store on first use and routes the managers' reads and writes
 * through it. chatDefaultStore keeps the opened store and its open report together, so defaultDB
 * and defaultDBOpenReport describe the same opening. Writes go through chatStoreWrite, which runs
 * the caller's change in one write transaction and turns a missing store or a failed commit into
 * false, logging only the failure. The configuration lists every stored class and plugs in
 * migrateChatStore, which the store runs when it opens an older file.
 */
#include "kestrel/chat/data/bh_db_manager.h"

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"

namespace {

const char* const kChatStoreLogTag = "ChatStore";

struct ChatDefaultStore {
  std::shared_ptr<store::ObjectStore> db;
  store::ObjectStoreOpenReport report;
};

std::shared_ptr<ChatDefaultStore> chatDefaultStore() {
  static base::SingletonSlot<ChatDefaultStore> slot;
  // The factory opens the store at the default path with the full chat configuration. On failure
  // db stays null and the error is logged, so defaultDB then answers null.
  return slot.get([] {
    auto state = std::make_shared<ChatDefaultStore>();
    auto opened = store::ObjectStore::open(chatStoreConfiguration(chatStoreDefaultPath()), &state->report);
    if (opened) {
      state->db = *opened.value;
    } else {
      base::log::error(kChatStoreLogTag, "no chat store could be made: " + opened.error->debugDescription());
    }
    return state;
  });
}

// Version 0 is the store of builds that kept no version. Their messages written on the
// device were given a random side; every message stored there was written by the player
// (sender "0"), so those become sent messages again.
std::optional<base::Error> migrateChatStore(store::Migration& migration) {
  // Files at version 1 or later skip this step. An SQL error is returned to the store's migration.
  // Example: a version-0 row with from "0" and direction 1 ends with direction 0, while rows from
  // other senders keep their direction.
  if (migration.oldSchemaVersion < 1) {
    if (auto error = migration.connection.execute("UPDATE \"BHMessage\" SET \"direction\" = 0 WHERE \"from\" = ?",
                                                  {store::SqlValue("0")})) {
      return error;
    }
  }
  return std::nullopt;
}

}  // namespace

store::ObjectStoreConfiguration chatStoreConfiguration(const std::string& path) {
  store::ObjectStoreConfiguration config;
  config.path = path;
  config.schemaVersion = kChatStoreSchemaVersion;
  // The list holds all twelve schemas defined in bh_chat_objects, each once.
  config.classes = {&BHTextMessageBody::schema(),   &BHFileMessageBody::schema(),  &BHImageMessageBody::schema(),
                    &BHVideoMessageBody::schema(),  &BHVoiceMessageBody::schema(), &BHLocationMessageBody::schema(),
                    &BHMessageBody::schema(),       &BHMessage::schema(),          &BHConversation::schema(),
                    &BHGameChannel::schema(),       &TVQGameFriendRealmItem::schema(), &TVQGameRoleRealmItem::schema()};
  config.migration = migrateChatStore;
  return config;
}

std::string chatStoreDefaultPath() {
  return base::files::join(base::files::join(base::Sandbox::applicationSupport(), "Chat"), "chat.store");
}

std::shared_ptr<store::ObjectStore> BHDBManager::defaultDB() { return chatDefaultStore()->db; }

store::ObjectStoreOpenReport BHDBManager::defaultDBOpenReport() { return chatDefaultStore()->report; }

namespace {
// Answers false without a store, with no log, or when the write returns an error, with a warning
// naming `what`. It answers true only when the body's change committed.
bool chatStoreWrite(const char* what, const std::function<std::optional<base::Error>(store::ObjectStore&)>& body) {
  auto db = BHDBManager::defaultDB();
  if (!db) return false;
  if (auto error = db->write([&] { return body(*db); })) {
    base::log::warning(kChatStoreLogTag, std::string(what) + " failed: " + error->debugDescription());
    return false;
  }
  return true;
}
}  // namespace

bool BHDBManager::addMessage(const std::shared_ptr<BHMessage>& message) {
  auto db = defaultDB();
  if (!db || !message) return false;
  // Only the first conversation with an equal conversationId is used. The lookup runs outside the
  // transaction.
  auto conversation =
      db->objects<BHConversation>().whereEqual("conversationId", store::schema_detail::toSql(message->conversationId)).first();
  if (!conversation) {
    base::log::warning(kChatStoreLogTag, "a message for conversation \"" + message->conversationId.value_or("") +
                                             "\" was not stored: no such conversation");
    return false;
  }
  // The append runs inside the transaction and puts the message at the end of the list.
  return chatStoreWrite("storing a message", [&](store::ObjectStore&) { return conversation->messages.append(message); });
}

bool BHDBManager::addConversasion(const std::shared_ptr<BHConversation>& conversation) {
  return chatStoreWrite("storing a conversation", [&](store::ObjectStore& db) { return db.add(conversation); });
}

bool BHDBManager::addGameChannel(const std::shared_ptr<BHGameChannel>& channel) {
  return chatStoreWrite("storing a channel", [&](store::ObjectStore& db) { return db.add(channel); });
}

void BHDBManager::clearUnreadMsgCountWithConversations(const std::vector<std::shared_ptr<BHConversation>>&) {}

store::Results<BHConversation> BHDBManager::allConversations() const {
  auto db = defaultDB();
  // Without a store an empty result is returned.
  if (!db) return {};
  return db->objects<BHConversation>();
}

std::shared_ptr<store::ObjectStore> TVQGameChatDBManager::defaultDB() { return BHDBManager::defaultDB(); }

std::shared_ptr<TVQGameRoleRealmItem> TVQGameChatDBManager::currentRole() {
  auto db = defaultDB();
  if (!db) return nullptr;
  // setCurrentRole keeps at most one role stored, so the first one is the current one.
  return db->objects<TVQGameRoleRealmItem>().first();
}

void TVQGameChatDBManager::setCurrentRole(const std::shared_ptr<TVQGameRoleRealmItem>& role) {
  auto db = defaultDB();
  if (!db) return;
  // The removal and the add are two separate transactions, so if the add fails no role stays
  // stored. A null role only clears the stored roles.
  if (db->objects<TVQGameRoleRealmItem>().count() > 0) {
    chatStoreWrite("removing the roles", [](store::ObjectStore& store) { return store.removeAll("TVQGameRoleRealmItem"); });
  }
  if (role) chatStoreWrite("storing the role", [&](store::ObjectStore& store) { return store.add(role); });
}

void TVQGameChatDBManager::addFriendToCurrentRole(const std::shared_ptr<TVQGameFriendRealmItem>&) {}

void TVQGameChatDBManager::DelFriendToCurrentRole(const std::shared_ptr<TVQGameFriendRealmItem>&) {}
