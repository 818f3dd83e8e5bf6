#pragma once
// Models of the games-and-tools features, the security pages and the game-role chat: tool
// menus, gift bags and codes, lottery results, servers, zones, reminders, roles, friends.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/json_model.h"

// One entry of a game's tool menu.
class TVQGameToolItem : public JSONModel {
  KESTREL_MODEL(TVQGameToolItem)
 public:
  ModelValue type, state, name, iconNormal, iconDisabled, targetIndex, targetUrl;
};

// A game's tool menu.
class TVQGameMenuItem : public JSONModel {
  KESTREL_MODEL(TVQGameMenuItem)
 public:
  ModelValue lineCount;
  long long gameId = 0;
  ModelList<TVQGameToolItem> toolList;
};

// A game as the tools page and the protection page list it. gamecode and gameId stand in
// for each other when one of them is missing.
class TVQGameToolGameInfoItem : public JSONModel {
  KESTREL_MODEL(TVQGameToolGameInfoItem)
 public:
  ModelValue gameName;
  ModelValue link;
  ModelValue logo;
  ModelValue gameIcon;
  ModelValue gameBanner;
  bool selected = false;
  bool binded = false;
  bool tradeEnable = false;

  const ModelValue& gamecode() const { return gamecode_.isNil() ? gameId_ : gamecode_; }
  void setGamecode(ModelValue value) { gamecode_ = std::move(value); }
  const ModelValue& gameId() const { return gameId_.isNil() ? gamecode_ : gameId_; }
  void setGameId(ModelValue value) { gameId_ = std::move(value); }

 private:
  ModelValue gamecode_;
  ModelValue gameId_;
};

// A gift bag in the gift list.
class TVQGameGameGiftBagItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameGiftBagItem)
 public:
  ModelValue giftBagId, type, game_type, title, img_url, order_id, start_time, stop_time, total, count, card_status;
  bool user_get = false;
  ModelValue content, code;
};

// A gift bag's detail.
class TVQGameGameGiftBagDetailItem : public JSONModel {
  KESTREL_MODEL(TVQGameGameGiftBagDetailItem)
 public:
  ModelValue giftBagId, type, game_type, img_url, total, count, title, content, exchange_time, usage, status, created;
  ModelValue modified, start_time, stop_time, order_id, commend, card_status, game_name, game_url, code,
      game_download_url;
  bool user_get = false;
};

// A gift code that the user holds.
class TVQGameGiftBagUserInfoItem : public JSONModel {
  KESTREL_MODEL(TVQGameGiftBagUserInfoItem)
 public:
  ModelValue activateId, card_id, code, get_time, title, game_name, game_url;
};

// The result of a shake lottery.
class TVQGameShakeLotteryInfoItem : public JSONModel {
  KESTREL_MODEL(TVQGameShakeLotteryInfoItem)
 public:
  ModelValue account;
  bool is_win = false;
  ModelValue lottery_status, stage, sub_url;
};

// A game server of the server-opening reminders.
class TVQGameServerItem : public JSONModel {
  KESTREL_MODEL(TVQGameServerItem)
 public:
  ModelValue game, created, game_id, server, status, zone, zone_id;
};

// A game zone.
class TVQGameZoneServerItem : public JSONModel {
  KESTREL_MODEL(TVQGameZoneServerItem)
 public:
  ModelValue game_id, zone, zone_id;
};

// The reminder state of a server (from the key "data").
class TVQGameNoticeStatus : public JSONModel {
  KESTREL_MODEL(TVQGameNoticeStatus)
 public:
  ModelValue status;
};

// The game server the player chose for the server-opening reminders.
class TVQGameUserServerItem : public JSONModel {
  KESTREL_MODEL(TVQGameUserServerItem)
 public:
  ModelValue created, game, game_id, userServerItemID, modified, server, status, zone, zone_id;
};

// A game role of the player.
class TVQGameRoleItem : public JSONModel {
  KESTREL_MODEL(TVQGameRoleItem)
 public:
  ModelValue roleName;
  ModelValue roleId;
};

// A game server with the player's roles on it.
class TVQGameServerListItem : public JSONModel {
  KESTREL_MODEL(TVQGameServerListItem)
 public:
  ModelList<TVQGameRoleItem> roleList;
  ModelValue serverId;
  ModelValue serverName;
  // The raw "role_list" of an item made with initWithDictionary (the roles untranslated).
  ModelValue roleDictionaries;

  // A server item read directly from a dictionary: the roles stay raw JSON
  // (roleDictionaries), roleList stays nil.
  static std::shared_ptr<TVQGameServerListItem> initWithDictionary(const nlohmann::json& dictionary);
};

// A chat friend pushed by the chat server.
class TVQGameFriendItem : public JSONModel {
  KESTREL_MODEL(TVQGameFriendItem)
 public:
  ModelValue name, game, goup, serverid;
};
