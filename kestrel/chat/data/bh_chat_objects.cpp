/*
 * Builds the stored schema of each chat class and holds the few factories and the one write helper
 * the classes own. Each schema() builds its ObjectSchema once, in a function-local static, and
 * returns that same reference afterwards. objectSchema() in the header forwards to it, and
 * chatStoreConfiguration in the manager collects them all. The file bodies share one builder
 * helper, so image, video and voice bodies each list the file fields again and are stored as
 * classes of their own. The factories fill only a few fields and store nothing; insertMessage is
 * the only method here that writes to the store.
 */
#include "kestrel/chat/data/bh_chat_objects.h"

#include <cmath>

#include "kestrel/chat/data/bh_db_manager.h"
#include "platform/base/clock.h"

using store::ObjectSchemaBuilder;

const store::ObjectSchema& BHTextMessageBody::schema() {
  // The static is initialised once, on the first call, even when several threads call at the same
  // time; later calls return that schema. The strings are the stored property names, so changing
  // one changes the stored schema.
  static const auto s = ObjectSchemaBuilder<BHTextMessageBody>("BHTextMessageBody").add("text", &BHTextMessageBody::text).build();
  return s;
}

// Only the text is set; the new body is not added to any store.
std::shared_ptr<BHTextMessageBody> BHTextMessageBody::initWithText(const std::string& text) {
  auto body = std::make_shared<BHTextMessageBody>();
  body->text = text;
  return body;
}

namespace {
// The file fields; a subclass carries them as a stored class of its own.
template <class C>
ObjectSchemaBuilder<C> chatFileBodyBuilder(const char* name) {
  // The members are named through BHFileMessageBody but the builder is typed on C, so each
  // subclass gets these six fields in its own class. The builder is returned by value so the
  // caller can add more fields and then build.
  ObjectSchemaBuilder<C> builder(name);
  builder.add("displayName", &BHFileMessageBody::displayName)
      .add("localPath", &BHFileMessageBody::localPath)
      .add("remotePath", &BHFileMessageBody::remotePath)
      .add("secretKey", &BHFileMessageBody::secretKey)
      .add("fileLength", &BHFileMessageBody::fileLength)
      .add("downloadStatus", &BHFileMessageBody::downloadStatus);
  return builder;
}
}  // namespace

const store::ObjectSchema& BHFileMessageBody::schema() {
  static const auto s = chatFileBodyBuilder<BHFileMessageBody>("BHFileMessageBody").build();
  return s;
}

const store::ObjectSchema& BHImageMessageBody::schema() {
  // After the six file fields, the image body adds its size, its compression ratio and a full set
  // of thumbnail fields.
  static const auto s = chatFileBodyBuilder<BHImageMessageBody>("BHImageMessageBody")
                            .add("width", &BHImageMessageBody::width)
                            .add("height", &BHImageMessageBody::height)
                            .add("compressRatio", &BHImageMessageBody::compressRatio)
                            .add("thumbnailDisplayName", &BHImageMessageBody::thumbnailDisplayName)
                            .add("thumbnailLocalPath", &BHImageMessageBody::thumbnailLocalPath)
                            .add("thumbnailRemotePath", &BHImageMessageBody::thumbnailRemotePath)
                            .add("thumbnailSecretKey", &BHImageMessageBody::thumbnailSecretKey)
                            .add("thumbnailWidth", &BHImageMessageBody::thumbnailWidth)
                            .add("thumbnailHeight", &BHImageMessageBody::thumbnailHeight)
                            .add("thumbnailFileLength", &BHImageMessageBody::thumbnailFileLength)
                            .add("thumbnailDownloadStatus", &BHImageMessageBody::thumbnailDownloadStatus)
                            .build();
  return s;
}

const store::ObjectSchema& BHVideoMessageBody::schema() {
  // Unlike the image body, the video body stores no thumbnail display name and no thumbnail file
  // length.
  static const auto s = chatFileBodyBuilder<BHVideoMessageBody>("BHVideoMessageBody")
                            .add("duration", &BHVideoMessageBody::duration)
                            .add("thumbnailLocalPath", &BHVideoMessageBody::thumbnailLocalPath)
                            .add("thumbnailRemotePath", &BHVideoMessageBody::thumbnailRemotePath)
                            .add("thumbnailSecretKey", &BHVideoMessageBody::thumbnailSecretKey)
                            .add("thumbnailWidth", &BHVideoMessageBody::thumbnailWidth)
                            .add("thumbnailHeight", &BHVideoMessageBody::thumbnailHeight)
                            .add("thumbnailDownloadStatus", &BHVideoMessageBody::thumbnailDownloadStatus)
                            .build();
  return s;
}

const store::ObjectSchema& BHVoiceMessageBody::schema() {
  static const auto s =
      chatFileBodyBuilder<BHVoiceMessageBody>("BHVoiceMessageBody").add("duration", &BHVoiceMessageBody::duration).build();
  return s;
}

const store::ObjectSchema& BHLocationMessageBody::schema() {
  static const auto s = ObjectSchemaBuilder<BHLocationMessageBody>("BHLocationMessageBody")
                            .add("latitude", &BHLocationMessageBody::latitude)
                            .add("longitude", &BHLocationMessageBody::longitude)
                            .add("address", &BHLocationMessageBody::address)
                            .build();
  return s;
}

const store::ObjectSchema& BHMessageBody::schema() {
  // Each typed body is a link of its own. The stored type is only an integer, and nothing here
  // checks that it agrees with the link that is set.
  static const auto s = ObjectSchemaBuilder<BHMessageBody>("BHMessageBody")
                            .add("type", &BHMessageBody::type)
                            .add("textBody", &BHMessageBody::textBody)
                            .add("voiceBody", &BHMessageBody::voiceBody)
                            .add("imageBody", &BHMessageBody::imageBody)
                            .add("locationBody", &BHMessageBody::locationBody)
                            .add("videoBody", &BHMessageBody::videoBody)
                            .build();
  return s;
}

std::shared_ptr<BHMessageBody> BHMessageBody::initWithText(const std::string& text) {
  auto body = std::make_shared<BHMessageBody>();
  body->textBody = BHTextMessageBody::initWithText(text);
  // Text is 1 in the Type enum; the other four links stay null.
  body->type = Text;
  return body;
}

const store::ObjectSchema& BHMessage::schema() {
  static const auto s = ObjectSchemaBuilder<BHMessage>("BHMessage")
                            .add("messageId", &BHMessage::messageId)
                            .add("conversationId", &BHMessage::conversationId)
                            .add("direction", &BHMessage::direction)
                            .add("from", &BHMessage::from)
                            .add("to", &BHMessage::to)
                            .add("timestamp", &BHMessage::timestamp)
                            .add("chatType", &BHMessage::chatType)
                            .add("status", &BHMessage::status)
                            .add("isReadAcked", &BHMessage::isReadAcked)
                            .add("isDeliverAcked", &BHMessage::isDeliverAcked)
                            .add("isRead", &BHMessage::isRead)
                            .add("body", &BHMessage::body)
                            .build();
  return s;
}

std::shared_ptr<BHMessage> BHMessage::initWithConversationID(const BHString& conversationId, const BHString& from,
                                                             const BHString& to, std::shared_ptr<BHMessageBody> body) {
  // messageId, chatType and status keep their defaults (nil and 0), and the message is not stored.
  auto message = std::make_shared<BHMessage>();
  message->conversationId = conversationId;
  message->from = from;
  message->to = to;
  message->body = std::move(body);
  // Written by the player on this device: always the sent side.
  message->direction = 0;
  // Clock::now() is read as seconds. Times 1000, then truncated toward zero, gives whole
  // milliseconds: 12.3456 s becomes 12345.
  message->timestamp = static_cast<std::int64_t>(std::trunc(base::Clock::now() * 1000));
  return message;
}

const store::ObjectSchema& BHConversation::schema() {
  static const auto s = ObjectSchemaBuilder<BHConversation>("BHConversation")
                            .add("messages", &BHConversation::messages)
                            .add("conversationId", &BHConversation::conversationId)
                            .add("conversationName", &BHConversation::conversationName)
                            .add("conversationDescription", &BHConversation::conversationDescription)
                            .add("type", &BHConversation::type)
                            .add("unreadMessagesCount", &BHConversation::unreadMessagesCount)
                            .build();
  return s;
}

bool BHConversation::insertMessage(const std::shared_ptr<BHMessage>& message) {
  auto db = BHDBManager::defaultDB();
  // Without a default store nothing is written and false is returned.
  if (!db) return false;
  // write answers an error on failure, so its negation is true only when the transaction
  // committed. The list is changed inside the lambda so that the change belongs to the
  // transaction. Index 0 puts the new message before all older ones, the opposite end from
  // BHDBManager::addMessage, which appends.
  return !db->write([&] { return messages.insert(0, message); });
}

const store::ObjectSchema& BHGameChannel::schema() {
  static const auto s = ObjectSchemaBuilder<BHGameChannel>("BHGameChannel")
                            .add("channelId", &BHGameChannel::channelId)
                            .add("channelName", &BHGameChannel::channelName)
                            .add("channeldescription", &BHGameChannel::channeldescription)
                            .add("gameCnversationList", &BHGameChannel::gameCnversationList)
                            .build();
  return s;
}

std::int64_t BHGameChannel::getUnreadConvasationCount() const {
  std::int64_t sum = 0;
  // Each 32-bit count is widened to 64 bits before it is added. all() walks every linked
  // conversation.
  for (const auto& conversation : gameCnversationList.all()) sum += conversation->unreadMessagesCount;
  return sum;
}

const store::ObjectSchema& TVQGameFriendRealmItem::schema() {
  static const auto s = ObjectSchemaBuilder<TVQGameFriendRealmItem>("TVQGameFriendRealmItem")
                            .add("name", &TVQGameFriendRealmItem::name)
                            .add("game", &TVQGameFriendRealmItem::game)
                            .add("goup", &TVQGameFriendRealmItem::goup)
                            .add("serverid", &TVQGameFriendRealmItem::serverid)
                            .linkingObjects("owners", &TVQGameFriendRealmItem::owners, "friendsItemArray")
                            .build();
  return s;
}

const store::ObjectSchema& TVQGameRoleRealmItem::schema() {
  static const auto s = ObjectSchemaBuilder<TVQGameRoleRealmItem>("TVQGameRoleRealmItem")
                            .add("name", &TVQGameRoleRealmItem::name)
                            .add("roleId", &TVQGameRoleRealmItem::roleId)
                            .add("friendsItemArray", &TVQGameRoleRealmItem::friendsItemArray)
                            .build();
  return s;
}
