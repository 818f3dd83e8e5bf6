#pragma once
// The tools tab's source of configuration and account actions: the games the tab switches
// between and each game's tool menu (two files of the game configuration host), the state of
// the current account's game account and the freeze, unfreeze and kick actions (the activity
// server). It keeps nothing between calls. Completions run on the main queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/error_domains.h"
#include "platform/base/error.h"

class BaseResponseSerialization;
class TVQGameToolGameInfoItem;

class TVQGameToolDataSource {
 public:
  using GameList = std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>;
  using GameListCompletion = std::function<void(const std::optional<GameList>& list, const std::optional<base::Error>& error)>;
  using MenuCompletion =
      std::function<void(const std::shared_ptr<BaseResponseSerialization>& menu, const std::optional<base::Error>& error)>;
  using StatusCompletion = std::function<void(long long status, const std::optional<std::string>& message)>;
  using ActionCompletion = std::function<void(const std::optional<std::string>& message)>;

  static constexpr const char* kGameListPath = "gamelist.php";
  static constexpr const char* kToolMenuPath = "gametools.php";
  static constexpr const char* kStatusPath = "device/gameservice/info";
  static constexpr const char* kActionPath = "device/gameservice/handle";
  // The flagship game whose account the lock and kick tools act on.
  static constexpr const char* kFlagshipGame = "rk7";
  // A tool menu reply that is no JSON object (or not a menu).
  static constexpr long long kBadMenuCode = 10001;
  // What the caller gets when the activity server could not be asked or its answer is unusable.
  static constexpr long long kFailedStatus = 400;
  static constexpr long long kFrozenStatus = -1;
  static constexpr long long kLoginExpiredStatus = -5;
  static constexpr long long kMessageStatus = 307;

  // The one data source (the app manager's).
  static std::shared_ptr<TVQGameToolDataSource> shared();
  // The game configuration host's address: the setting "gamecfg.base_url", by default the
  // "gamecfg" service's "gamecfg/".
  static std::string gameConfigBaseAddress();

  // GETs "gamelist.php": the games of a succeeding reply's "data"; a failed one gives no list and
  // an error of "com.tvq.error" with its code and message; a transport failure that error.
  void requestGameToolSwitchGameListCompletion(GameListCompletion completion);
  // GETs "gametools.php?gameId=<code>": a holder whose dataSource is the TVQGameMenuItem
  // (std::shared_ptr<TVQGameMenuItem>). A reply that is not a menu object fails with
  // "com.tvq.error" 10001 "数据出错".
  void requestGameToolWithGameID(const std::string& gameID, MenuCompletion completion);
  // What a player reads of a failed configuration request: "网络不给力" when the transfer
  // failed, "数据出错" for a reply that cannot be read, else the reply's own text.
  static std::string messageOfFailure(const base::Error& error);
  // POSTs "device/gameservice/info": the game account's state (-1 frozen, 307 with the server's
  // text, -5 login expired, 400 any failure, else the state as the server gave it).
  void requestGetToolInfoCompletion(StatusCompletion completion);
  // POSTs "device/gameservice/handle" with the action of the type (0 freeze, 1 unfreeze,
  // 2 kick; another type sends none): the text to show, success or not (for another type the
  // reply's "tips", carried out or not).
  void requestFunctionWithToolServicesType(long type, ActionCompletion completion);

  // A new, empty parameter dictionary.
  static nlohmann::json initilzerParameters();
  // The enciphered calls' parameters before the action: "uuid" (the login token), "account"
  // and "game", each left out when there is none.
  static nlohmann::json accountParameters();
  // The current user's account name, or nothing when nobody is logged in.
  static std::optional<std::string> loadAccount();

  // How a status reply reaches the caller; `reply` is what came (any JSON).
  static std::pair<long long, std::optional<std::string>> statusOfReply(const nlohmann::json& reply);
  // The "action" value of a type, or nothing outside 0 to 2.
  static std::optional<std::string> actionOfType(long type);
};
