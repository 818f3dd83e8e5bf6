#pragma once
// The chat's stored classes: game channels, conversations, messages with their typed
// bodies, and the game roles with their friends. Class and property names are those of the
// stored schema (the store file outlives a run), spelled as stored: `gameCnversationList`,
// `channeldescription` and `goup` included.
//
// Strings are optional (nil by default); numbers default to 0, booleans to false, links to
// null and lists to empty. No class has a primary key, so adding an object twice stores two.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/object_store.h"

class TVQGameRoleItem;
class BHMessage;
class BHConversation;
class TVQGameRoleRealmItem;

using BHString = std::optional<std::string>;

// ---- Message bodies ---------------------------------------------------------------------

class BHTextMessageBody : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  static std::shared_ptr<BHTextMessageBody> initWithText(const std::string& text);

  BHString text;
};

class BHFileMessageBody : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  BHString displayName, localPath, remotePath, secretKey;
  std::int64_t fileLength = 0;  // bytes
  std::int32_t downloadStatus = 0;
};

class BHImageMessageBody : public BHFileMessageBody {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  float width = 0, height = 0, compressRatio = 0;
  BHString thumbnailDisplayName, thumbnailLocalPath, thumbnailRemotePath, thumbnailSecretKey;
  float thumbnailWidth = 0, thumbnailHeight = 0;
  std::int64_t thumbnailFileLength = 0;
  std::int32_t thumbnailDownloadStatus = 0;
};

class BHVideoMessageBody : public BHFileMessageBody {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  std::int32_t duration = 0;
  BHString thumbnailLocalPath, thumbnailRemotePath, thumbnailSecretKey;
  float thumbnailWidth = 0, thumbnailHeight = 0;
  std::int32_t thumbnailDownloadStatus = 0;
};

class BHVoiceMessageBody : public BHFileMessageBody {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  std::int32_t duration = 0;  // whole seconds
};

class BHLocationMessageBody : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  double latitude = 0, longitude = 0;
  BHString address;
};

// The typed content of a message: `type` says which link is set.
class BHMessageBody : public store::Object {
 public:
  enum Type : std::int32_t { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5, File = 6 };

  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  // A text body (type 1) linking a new BHTextMessageBody.
  static std::shared_ptr<BHMessageBody> initWithText(const std::string& text);

  std::int32_t type = 0;
  std::shared_ptr<BHTextMessageBody> textBody;
  std::shared_ptr<BHVoiceMessageBody> voiceBody;
  std::shared_ptr<BHImageMessageBody> imageBody;
  std::shared_ptr<BHLocationMessageBody> locationBody;
  std::shared_ptr<BHVideoMessageBody> videoBody;
};

// ---- Messages, conversations, channels --------------------------------------------------

class BHMessage : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  // A message the player writes: direction 0 (sent), `timestamp` now in whole milliseconds
  // since 1970 (the wall clock's).
  static std::shared_ptr<BHMessage> initWithConversationID(const BHString& conversationId, const BHString& from,
                                                           const BHString& to, std::shared_ptr<BHMessageBody> body);

  BHString messageId;
  BHString conversationId;
  std::int32_t direction = 0;  // 0 sent by the player, 1 received
  BHString from, to;
  std::int64_t timestamp = 0;  // milliseconds since 1970
  std::int32_t chatType = 0;
  std::int32_t status = 0;
  bool isReadAcked = false, isDeliverAcked = false, isRead = false;
  std::shared_ptr<BHMessageBody> body;
};

class BHConversation : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  store::List<BHMessage> messages;  // oldest first when appended by BHDBManager
  BHString conversationId;
  BHString conversationName;
  BHString conversationDescription;
  std::int32_t type = 0;
  std::int32_t unreadMessagesCount = 0;

  // Not stored; always null.
  std::shared_ptr<BHMessage> latestMessage() const { return nullptr; }
  // Inserts the message at index 0 of `messages` in one write transaction of the default
  // store (the conversation must be stored there); true when it committed.
  bool insertMessage(const std::shared_ptr<BHMessage>& message);
};

class BHGameChannel : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  BHString channelId;
  BHString channelName;
  BHString channeldescription;
  store::List<BHConversation> gameCnversationList;

  // The sum of the conversations' unreadMessagesCount (0 without conversations).
  std::int64_t getUnreadConvasationCount() const;
};

// ---- Roles and friends ------------------------------------------------------------------

class TVQGameFriendRealmItem : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }

  BHString name, game, goup, serverid;
  // Every role whose friendsItemArray holds this friend.
  store::LinkingObjects<TVQGameRoleRealmItem> owners;
};

class TVQGameRoleRealmItem : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  // Copies the role's roleName into name and its roleId into roleId.
  static std::shared_ptr<TVQGameRoleRealmItem> initWithRoleItem(const TVQGameRoleItem& role);

  BHString name;
  BHString roleId;
  store::List<TVQGameFriendRealmItem> friendsItemArray;
};
