// The chat's object store read back: a store holding a channel, a conversation with a message
// of every body type, and a role with a friend is written as the chat writes one, then its
// rows are rewritten as a damaged or older file could hold them, and the store is opened again
// and everything is read as the chat screens read it (the message models too). The input's
// parts, separated by a line "--", each name a table and a column by their first two bytes
// (counted among the store's tables and that table's columns) and give the value (fuzz/rows.h)
// that every row of the column gets.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/rows.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/data/bh_message_model.h"
#include "platform/base/files.h"
#include "platform/store/sqlite.h"

namespace fuzz_object_store {

void fill(store::ObjectStore& chat) {
  auto channel = std::make_shared<BHGameChannel>();
  channel->channelId = "c1";
  channel->channelName = "九渊";
  auto conversation = std::make_shared<BHConversation>();
  conversation->conversationId = "v1";
  conversation->conversationName = "好友";
  conversation->unreadMessagesCount = 2;
  std::vector<std::shared_ptr<BHMessageBody>> bodies = {BHMessageBody::initWithText("你好 [微笑]")};
  auto image = std::make_shared<BHMessageBody>();
  image->type = BHMessageBody::Image;
  image->imageBody = std::make_shared<BHImageMessageBody>();
  image->imageBody->width = 120;
  image->imageBody->height = 80;
  image->imageBody->fileLength = 2048;
  bodies.push_back(image);
  auto voice = std::make_shared<BHMessageBody>();
  voice->type = BHMessageBody::Voice;
  voice->voiceBody = std::make_shared<BHVoiceMessageBody>();
  voice->voiceBody->duration = 3;
  bodies.push_back(voice);
  auto place = std::make_shared<BHMessageBody>();
  place->type = BHMessageBody::Location;
  place->locationBody = std::make_shared<BHLocationMessageBody>();
  place->locationBody->latitude = 30.5;
  place->locationBody->address = "长安";
  bodies.push_back(place);
  auto video = std::make_shared<BHMessageBody>();
  video->type = BHMessageBody::Video;
  video->videoBody = std::make_shared<BHVideoMessageBody>();
  video->videoBody->duration = 9;
  bodies.push_back(video);
  for (const auto& body : bodies) {
    auto message = BHMessage::initWithConversationID(std::string("v1"), std::string("a"), std::string("b"), body);
    message->messageId = "m" + std::to_string(conversation->messages.size());
    conversation->messages.insertObject(conversation->messages.size(), message);
  }
  channel->gameCnversationList.insertObject(0, conversation);
  auto role = std::make_shared<TVQGameRoleRealmItem>();
  role->name = "剑客";
  role->roleId = "r1";
  auto friendItem = std::make_shared<TVQGameFriendRealmItem>();
  friendItem->name = "友人";
  role->friendsItemArray.insertObject(0, friendItem);
  (void)chat.write([&]() -> std::optional<base::Error> {
    if (auto error = chat.add(channel)) return error;
    return chat.add(role);
  });
}

void readAll(store::ObjectStore& chat) {
  for (const auto& channel : chat.objects<BHGameChannel>().all()) {
    if (channel) (void)channel->getUnreadConvasationCount();
  }
  for (const auto& conversation : chat.objects<BHConversation>().all()) {
    if (!conversation) continue;
    for (std::size_t m = 0; m < conversation->messages.size(); ++m) {
      if (auto message = conversation->messages.at(m)) {
        auto model = BHMessageModel::initWithMessage(message);
        (void)BHMessageModel::timeTextForTimestamp(message->timestamp);
      }
    }
  }
  for (const auto& role : chat.objects<TVQGameRoleRealmItem>().all()) {
    if (!role) continue;
    for (std::size_t f = 0; f < role->friendsItemArray.size(); ++f) {
      if (auto friendItem = role->friendsItemArray.at(f)) (void)friendItem->owners.size();
    }
  }
}

}  // namespace fuzz_object_store

KESTREL_FUZZ_TARGET(object_store) {
  const std::string path = fuzz::environment() + "/chat.store";
  {
    auto opened = store::ObjectStore::open(chatStoreConfiguration(path));
    if (!opened.value) return 0;
    fuzz_object_store::fill(**opened.value);
  }
  {
    store::SqliteConnection file;
    if (file.open(path)) return 0;
    std::vector<std::string> tables;
    if (auto rows = file.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); rows.value) {
      for (const auto& row : *rows.value) tables.push_back(row.at("name").asText());
    }
    for (std::string_view part : fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size), "\n--\n")) {
      if (tables.empty() || part.size() < 2) continue;
      const std::string& table = tables[static_cast<unsigned char>(part[0]) % tables.size()];
      auto columns = file.query("SELECT name FROM pragma_table_info(?)", {table});
      if (!columns.value || columns.value->empty()) continue;
      const std::string column =
          (*columns.value)[static_cast<unsigned char>(part[1]) % columns.value->size()].at("name").asText();
      (void)file.execute("UPDATE \"" + table + "\" SET \"" + column + "\" = ?", {fuzz::sqlValueOf(part.substr(2))});
    }
  }
  {
    auto reopened = store::ObjectStore::open(chatStoreConfiguration(path));
    if (reopened.value) fuzz_object_store::readAll(**reopened.value);
  }
  for (const auto& file : base::files::list(fuzz::environment())) {
    if (file.rfind("chat.store", 0) == 0) base::files::remove(base::files::join(fuzz::environment(), file));
  }
  fuzz::settle();
  return 0;
}
