/*
 * Fetches the list of games from the game configuration host. Each request uses a fresh
 * BaseHttpClient subclass. The shared instance is kept by the app manager. A reply counts as
 * successful when its "code" is the number 1 or the string "1"; the entries of its "data" array
 * are then turned into models, and any entry that cannot be turned into one is skipped.
 */
#include "kestrel/tools/data/tvq_game_tool_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "platform/base/config.h"

namespace {

class TVQGameConfigAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
};

std::shared_ptr<TVQGameConfigAPI> configClient() {
  auto base = base::Config::get("gamecfg.base_url");
  // Uses the setting "gamecfg.base_url" when it is present, otherwise the misc service address
  // followed by "gamecfg/".
  return std::make_shared<TVQGameConfigAPI>(base ? *base : base::Config::serviceAddress("misc") + "gamecfg/");
}

}  // namespace

// Created on first use and stored in the app manager, so later callers all get the same instance.
std::shared_ptr<TVQGameToolDataSource> TVQGameToolDataSource::shared() {
  auto manager = TVQGameAppManager::manager();
  auto source = manager->toolDataSource();
  if (!source) {
    source = std::make_shared<TVQGameToolDataSource>();
    manager->setToolDataSource(source);
  }
  return source;
}

void TVQGameToolDataSource::requestGameToolSwitchGameListCompletion(
    std::function<void(const std::optional<GameList>&, const std::optional<base::Error>&)> completion) {
  auto client = configClient();
  // Both callbacks capture client, which keeps it alive until the reply arrives.
  client->GET(
      "gamelist.php", nullptr,
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto code = reply.is_object() ? reply.find("code") : reply.end();
        // Both {"code":1} and {"code":"1"} succeed. {"code":"01"}, {"code":2} and a missing code
        // all fail.
        bool ok = code != reply.end() &&
                  ((code->is_number() && code->get<double>() == 1) || (code->is_string() && *code == "1"));
        if (!ok) {
          // A string code or a missing code is reported as 0. A numeric code such as -3 is passed
          // on as the error code.
          long long number = code != reply.end() && code->is_number() ? code->get<long long>() : 0;
          // "msg" is used only when it is a string; otherwise a fixed fallback message is sent.
          std::string message = reply.is_object() && reply.contains("msg") && reply["msg"].is_string()
                                    ? reply["msg"].get<std::string>()
                                    : std::string("数据出错");
          if (completion) completion(std::nullopt, base::Error(kTVQReplyErrorDomain, number, message));
          return;
        }
        GameList games;
        // A missing or non-array "data" still counts as success, and gives an empty list.
        if (auto data = reply.find("data"); data != reply.end() && data->is_array()) {
          for (const auto& entry : *data) {
            if (auto game = TranslatorHelper::translateModelFromJSON<TVQGameToolGameInfoItem>(entry,
                                                                                             "TVQGameToolGameInfoItem")) {
              games.push_back(game);
            }
          }
        }
        if (completion) completion(games, std::nullopt);
      },
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}
