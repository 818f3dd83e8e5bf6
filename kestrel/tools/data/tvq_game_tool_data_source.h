#pragma once
// The tools tab's data source; so far the list of games the tools switch between, which the
// first-run preference sheet shows too. Replies on the main queue.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/error.h"

class TVQGameToolGameInfoItem;

inline constexpr const char* kTVQReplyErrorDomain = "com.tvq.error";

class TVQGameToolDataSource {
 public:
  using GameList = std::vector<std::shared_ptr<TVQGameToolGameInfoItem>>;
  // The one data source (the app manager's).
  static std::shared_ptr<TVQGameToolDataSource> shared();

  // GETs "gamelist.php" of the game configuration host (the setting "gamecfg.base_url", by default
  // the misc configuration server's "gamecfg/"). A succeeding reply gives the games of its "data";
  // a failed one no list and an error of "com.tvq.error" with its code and message; a transport
  // failure no list and that error.
  void requestGameToolSwitchGameListCompletion(
      std::function<void(const std::optional<GameList>& list, const std::optional<base::Error>& error)> completion);
};
