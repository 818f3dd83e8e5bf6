/*
 * Declares how the tool menu, game info, gift bag, shake lottery, server, zone, role and friend
 * models map their properties to JSON keys, and adds a hand-written reader for server lists. Each
 * modelSchema builds its schema on the first call into a function-local static, so the chain of
 * builder calls runs once per class and later calls return the same object. Where a third argument
 * follows the member pointer, it names the JSON key the property is read under when that key
 * differs from the property name, as "id" does for several identifiers. TVQGameServerListItem is
 * built either through its schema or through initWithDictionary.
 */
#include "kestrel/core/models/tool_models.h"

#include <nlohmann/json.hpp>

const ModelSchema& TVQGameToolItem::modelSchema() {
  using T = TVQGameToolItem;
  // Every tool property, including type, state and targetIndex, is kept as a ModelValue, so a
  // number or a text in the reply survives as sent. Readers choose the form they need with
  // longLongValue or string.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameToolItem")
                                        .value("type", &T::type)
                                        .value("state", &T::state)
                                        .value("name", &T::name)
                                        .value("iconNormal", &T::iconNormal)
                                        .value("iconDisabled", &T::iconDisabled)
                                        .value("targetIndex", &T::targetIndex)
                                        .value("targetUrl", &T::targetUrl)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameMenuItem::modelSchema() {
  using T = TVQGameMenuItem;
  // gameId is bound with integer and lands in a long long, while lineCount stays a ModelValue.
  // toolList elements are built by the name TVQGameToolItem, the name registerCoreModels registers
  // that class under.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameMenuItem")
          .value("lineCount", &T::lineCount)
          .integer("gameId", &T::gameId)
          .modelList("toolList", &T::toolList, "toolList", "TVQGameToolItem", ListTransformer::ByName)
          .build();
  return schema;
}

const ModelSchema& TVQGameToolGameInfoItem::modelSchema() {
  using T = TVQGameToolGameInfoItem;
  // The keys gamecode and gameId map onto the members gamecode_ and gameId_ through member
  // pointers taken inside the class. The three flags are plain bools.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameToolGameInfoItem")
                                        .value("gameName", &T::gameName)
                                        .value("gamecode", &T::gamecode_)
                                        .value("link", &T::link)
                                        .value("logo", &T::logo)
                                        .value("gameId", &T::gameId_)
                                        .value("gameIcon", &T::gameIcon)
                                        .value("gameBanner", &T::gameBanner)
                                        .boolean("selected", &T::selected)
                                        .boolean("binded", &T::binded)
                                        .boolean("tradeEnable", &T::tradeEnable)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameGameGiftBagItem::modelSchema() {
  using T = TVQGameGameGiftBagItem;
  // giftBagId is read under the key id. The list form here and the detail form below share most
  // keys but are separate schemas, so a key added to one does not reach the other.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameGiftBagItem")
                                        .value("giftBagId", &T::giftBagId, "id")
                                        .value("type", &T::type)
                                        .value("game_type", &T::game_type)
                                        .value("title", &T::title)
                                        .value("img_url", &T::img_url)
                                        .value("order_id", &T::order_id)
                                        .value("start_time", &T::start_time)
                                        .value("stop_time", &T::stop_time)
                                        .value("total", &T::total)
                                        .value("count", &T::count)
                                        .value("card_status", &T::card_status)
                                        .boolean("user_get", &T::user_get)
                                        .value("content", &T::content)
                                        .value("code", &T::code)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameGameGiftBagDetailItem::modelSchema() {
  using T = TVQGameGameGiftBagDetailItem;
  // The detail form also carries exchange_time, usage, status, created, modified, commend, the
  // game name and links, and game_download_url. user_get is its only boolean; every other field
  // stays a ModelValue.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGameGiftBagDetailItem")
                                        .value("giftBagId", &T::giftBagId, "id")
                                        .value("type", &T::type)
                                        .value("game_type", &T::game_type)
                                        .value("img_url", &T::img_url)
                                        .value("total", &T::total)
                                        .value("count", &T::count)
                                        .value("title", &T::title)
                                        .value("content", &T::content)
                                        .value("exchange_time", &T::exchange_time)
                                        .value("usage", &T::usage)
                                        .value("status", &T::status)
                                        .value("created", &T::created)
                                        .value("modified", &T::modified)
                                        .value("start_time", &T::start_time)
                                        .value("stop_time", &T::stop_time)
                                        .value("order_id", &T::order_id)
                                        .value("commend", &T::commend)
                                        .value("card_status", &T::card_status)
                                        .value("game_name", &T::game_name)
                                        .value("game_url", &T::game_url)
                                        .value("code", &T::code)
                                        .boolean("user_get", &T::user_get)
                                        .value("game_download_url", &T::game_download_url)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameGiftBagUserInfoItem::modelSchema() {
  using T = TVQGameGiftBagUserInfoItem;
  // activateId is read under the key id; the other fields use their own names as keys.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameGiftBagUserInfoItem")
                                        .value("activateId", &T::activateId, "id")
                                        .value("card_id", &T::card_id)
                                        .value("code", &T::code)
                                        .value("get_time", &T::get_time)
                                        .value("title", &T::title)
                                        .value("game_name", &T::game_name)
                                        .value("game_url", &T::game_url)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameShakeLotteryInfoItem::modelSchema() {
  using T = TVQGameShakeLotteryInfoItem;
  // is_win is the only field turned into a bool. lottery_status and stage keep whatever JSON type
  // arrives.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameShakeLotteryInfoItem")
                                        .value("account", &T::account)
                                        .boolean("is_win", &T::is_win)
                                        .value("lottery_status", &T::lottery_status)
                                        .value("stage", &T::stage)
                                        .value("sub_url", &T::sub_url)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameServerItem::modelSchema() {
  using T = TVQGameServerItem;
  // All seven fields are ModelValues, so an id such as game_id may arrive as either a number or a
  // text.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameServerItem")
                                        .value("game", &T::game)
                                        .value("created", &T::created)
                                        .value("game_id", &T::game_id)
                                        .value("server", &T::server)
                                        .value("status", &T::status)
                                        .value("zone", &T::zone)
                                        .value("zone_id", &T::zone_id)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameZoneServerItem::modelSchema() {
  using T = TVQGameZoneServerItem;
  // Holds only game_id, zone and zone_id, with the same keys the server item uses for them.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameZoneServerItem")
                                        .value("game_id", &T::game_id)
                                        .value("zone", &T::zone)
                                        .value("zone_id", &T::zone_id)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameNoticeStatus::modelSchema() {
  // status is read from the reply key data, so a reply of {"data": 1} gives status the integer 1.
  static const ModelSchema schema =
      SchemaBuilder<TVQGameNoticeStatus>("TVQGameNoticeStatus").value("status", &TVQGameNoticeStatus::status, "data").build();
  return schema;
}

const ModelSchema& TVQGameUserServerItem::modelSchema() {
  using T = TVQGameUserServerItem;
  // userServerItemID takes the reply key id. The other keys match TVQGameServerItem, plus
  // modified.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameUserServerItem")
                                        .value("created", &T::created)
                                        .value("game", &T::game)
                                        .value("game_id", &T::game_id)
                                        .value("userServerItemID", &T::userServerItemID, "id")
                                        .value("modified", &T::modified)
                                        .value("server", &T::server)
                                        .value("status", &T::status)
                                        .value("zone", &T::zone)
                                        .value("zone_id", &T::zone_id)
                                        .build();
  return schema;
}

const ModelSchema& TVQGameRoleItem::modelSchema() {
  using T = TVQGameRoleItem;
  // roleName is read from role_name and roleId from id.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameRoleItem")
                                        .value("roleName", &T::roleName, "role_name")
                                        .value("roleId", &T::roleId, "id")
                                        .build();
  return schema;
}

const ModelSchema& TVQGameServerListItem::modelSchema() {
  using T = TVQGameServerListItem;
  // roleList is built element by element as TVQGameRoleItem from role_list. roleDictionaries is
  // added with archivedOnly and gets no reply key in this call.
  static const ModelSchema schema =
      SchemaBuilder<T>("TVQGameServerListItem")
          .modelList("roleList", &T::roleList, "role_list", "TVQGameRoleItem", ListTransformer::ByClass)
          .value("serverId", &T::serverId, "server_id")
          .value("serverName", &T::serverName, "server_name")
          .archivedOnly("roleDictionaries", &T::roleDictionaries)
          .build();
  return schema;
}

// Fills an item from a server dictionary without going through the schema. role_list is kept whole
// in roleDictionaries, and roleList is not filled.
std::shared_ptr<TVQGameServerListItem> TVQGameServerListItem::initWithDictionary(const nlohmann::json& dictionary) {
  auto item = std::make_shared<TVQGameServerListItem>();
  // A dictionary that is not a JSON object, such as null, an array or a number, yields an item
  // whose three fields stay nil.
  if (!dictionary.is_object()) return item;
  // find avoids indexing the const object with an absent key. A missing key gives nil, and a
  // present null also gives nil through fromJSON.
  auto read = [&](const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? ModelValue() : ModelValue::fromJSON(*it);
  };
  // An array or object under role_list is stored as a shared copy of that JSON. For example,
  // [{"id": 3, "role_name": "A"}] stays that array rather than becoming TVQGameRoleItem objects.
  item->roleDictionaries = read("role_list");
  // server_id keeps its JSON type: {"server_id": 12} gives the integer 12 and {"server_id": "12"}
  // gives the text "12". Both give 12 from longLongValue.
  item->serverId = read("server_id");
  item->serverName = read("server_name");
  return item;
}

const ModelSchema& TVQGameFriendItem::modelSchema() {
  using T = TVQGameFriendItem;
  // goup is read under the key group; serverid uses its own spelling as its key.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameFriendItem")
                                        .value("name", &T::name)
                                        .value("game", &T::game)
                                        .value("goup", &T::goup, "group")
                                        .value("serverid", &T::serverid)
                                        .build();
  return schema;
}
