#pragma once
// The chat's default object store and its two small managers.
//
// The default store is the file "Library/Application Support/Chat/chat.store" of the
// sandbox, schema version kChatStoreSchemaVersion. An older file is migrated in place; one
// that cannot be opened or migrated is moved aside (and the log says where), never deleted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "platform/store/object_store.h"

inline constexpr std::uint64_t kChatStoreSchemaVersion = 1;

// The configuration of the chat store at a path (every stored class, the version, the
// migration from older versions).
store::ObjectStoreConfiguration chatStoreConfiguration(const std::string& path);
// The default store's path in the sandbox.
std::string chatStoreDefaultPath();

class BHDBManager {
 public:
  // The default store, opened on first use (null only when no store can be made at all).
  static std::shared_ptr<store::ObjectStore> defaultDB();
  // What opening the default store did (migration, a file moved aside).
  static store::ObjectStoreOpenReport defaultDBOpenReport();

  // Appends the message to the first stored conversation with its conversationId, in one
  // write transaction. Without such a conversation nothing is stored, a warning is logged
  // and false is answered.
  static bool addMessage(const std::shared_ptr<BHMessage>& message);
  static bool addConversasion(const std::shared_ptr<BHConversation>& conversation);
  // Stores the channel with its unstored conversations; stored ones stay the same objects.
  static bool addGameChannel(const std::shared_ptr<BHGameChannel>& channel);
  static void clearUnreadMsgCountWithConversations(const std::vector<std::shared_ptr<BHConversation>>& conversations);

  // Every stored conversation, in the store's order.
  store::Results<BHConversation> allConversations() const;
  store::NotificationToken notificationToken;
};

class TVQGameChatDBManager {
 public:
  static std::shared_ptr<store::ObjectStore> defaultDB();
  // The first stored role, or null.
  static std::shared_ptr<TVQGameRoleRealmItem> currentRole();
  // Deletes every stored role, then stores this one: afterwards it is the only stored role.
  static void setCurrentRole(const std::shared_ptr<TVQGameRoleRealmItem>& role);
  static void addFriendToCurrentRole(const std::shared_ptr<TVQGameFriendRealmItem>& friendItem);
  static void DelFriendToCurrentRole(const std::shared_ptr<TVQGameFriendRealmItem>& friendItem);
};
