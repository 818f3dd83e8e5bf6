/*
 * Fetches the tools tab's configuration and carries out the game-account actions. The game list
 * and tool menus are GET from the configuration host through a new client per call. The account's
 * state and the freeze, unfreeze and kick actions are enciphered POSTs to the activity server
 * through postToActivityServer. Their parameters start from accountParameters, and their replies
 * are read by statusOfReply and toolStatusOf. Nothing is kept between calls except the shared
 * instance stored on the app manager; each completion is called at most once, and a null
 * completion is skipped.
 */
#include "kestrel/games/data/tvq_game_tool_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"

namespace {

// Shown when the activity server could not be reached, and used by toolRefusalText when a refusal
// carries no words of its own.
constexpr const char* kToolNoNetwork = "网络不给力";
// Shown for a reply that arrived but is not an object, lacks its data or cannot be translated.
constexpr const char* kToolBadData = "数据出错";
// The mission action reported to the task manager after a successful freeze or unfreeze.
constexpr const char* kToolLockMission = "custom_safe_lock";

class TVQGameConfigAPI : public BaseHttpClient {
 public:
  using BaseHttpClient::BaseHttpClient;
};

// A new client per call, as the configuration files are fetched rarely.
std::shared_ptr<TVQGameConfigAPI> toolConfigClient() {
  // The base address is read again on each call, so a change to "gamecfg.base_url" takes effect on
  // the next request.
  auto client = std::make_shared<TVQGameConfigAPI>(TVQGameToolDataSource::gameConfigBaseAddress());
  // Any other content type fails the request with an unacceptable-content-type error, which
  // messageOfFailure turns into "数据出错" rather than "网络不给力".
  client->responseSerializer().setAcceptableContentTypes({"text/json", "application/json", "text/plain", "text/html"});
  return client;
}

// A reply's "status" read as an integer (a number or a numeric text); nothing otherwise.
std::optional<long long> toolStatusOf(const nlohmann::json& reply) {
  // A reply that is not an object, or that has no "status", gives nothing, and callers treat
  // nothing as "not 1". Both {"status":1} and {"status":"1"} give 1.
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("status");
  if (it == reply.end()) return std::nullopt;
  auto value = ModelValue::fromJSON(*it);
  if (!value.isNumber() && !value.isText()) return std::nullopt;
  return value.longLongValue();
}

// The words of a refused reply: its "tips", or the server's words under another key, or the
// app's sentence when it has none.
std::string toolRefusalText(const nlohmann::json& reply) { return refusalText(reply, "tips", kToolNoNetwork); }

// Posts the enciphered parameters to the activity server; `done` gets the reply, or nothing
// when it could not be asked (no cipher, transport failure).
void postToActivityServer(const char* path, const nlohmann::json& parameters,
                          std::function<void(const std::optional<nlohmann::json>&)> done) {
  auto form = TVQGameDornellAPI::encryptParameters(parameters);
  if (!form) {
    // Even when nothing is sent, `done` runs later on the main loop rather than inside this call,
    // so callers always get their answer asynchronously.
    base::RunLoop::main().async([done] { done(std::nullopt); });
    return;
  }
  TVQGameDornellAPI::manager()->POST(
      path, *form,
      [done](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) { done(reply); },
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { done(std::nullopt); });
}

}  // namespace

// The instance is created on first use and stored on the app manager, so later calls return that
// same object.
std::shared_ptr<TVQGameToolDataSource> TVQGameToolDataSource::shared() {
  auto manager = TVQGameAppManager::manager();
  auto source = manager->toolDataSource();
  if (!source) {
    source = std::make_shared<TVQGameToolDataSource>();
    manager->setToolDataSource(source);
  }
  return source;
}

std::string TVQGameToolDataSource::gameConfigBaseAddress() {
  // Without the setting, the address is the "gamecfg" service address with "gamecfg/" appended.
  if (auto base = base::Config::get("gamecfg.base_url")) return *base;
  return base::Config::serviceAddress("gamecfg") + "gamecfg/";
}

void TVQGameToolDataSource::requestGameToolSwitchGameListCompletion(GameListCompletion completion) {
  // Each lambda captures `client`, which keeps the per-call client alive until its reply or
  // failure arrives.
  auto client = toolConfigClient();
  client->GET(
      kGameListPath, nlohmann::json::object(),
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        if (!completion) return;
        auto result = TVQGameHttpResponseResult::parseJSONResponseObject(reply);
        // A reply the result parser cannot read fails with code 0 and "数据出错".
        if (!result) return completion(std::nullopt, base::Error(kTVQResponseErrorDomain, 0, kToolBadData));
        if (!result->succeed) {
          auto error = result->errorDescription();
          // A refused reply uses the parser's own error, falling back to code 0 "数据出错" when it has
          // none.
          return completion(std::nullopt, error ? *error : base::Error(kTVQResponseErrorDomain, 0, kToolBadData));
        }
        GameList games;
        auto data = reply.find("data");
        if (data != reply.end()) {
          auto list = TranslatorHelper::translateCollectionFromJSON<TVQGameToolGameInfoItem>(*data,
                                                                                              "TVQGameToolGameInfoItem");
          // When "data" does not translate, the list is empty but still reported as success, and
          // null entries are dropped one by one.
          for (auto& game : list.value_or(GameList{})) {
            if (game) games.push_back(game);
          }
        }
        completion(games, std::nullopt);
      },
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}

void TVQGameToolDataSource::requestGameToolWithGameID(const std::string& gameID, MenuCompletion completion) {
  auto client = toolConfigClient();
  client->GET(
      kToolMenuPath, {{"gameId", gameID}},
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        if (!completion) return;
        // A menu that does not translate (its "toolList" no list, say) is as unusable as a
        // reply that is no object.
        auto menu = reply.is_object() ? TranslatorHelper::translateModelFromJSON<TVQGameMenuItem>(reply, "TVQGameMenuItem")
                                      : nullptr;
        if (!menu) return completion(nullptr, base::Error(kTVQResponseErrorDomain, kBadMenuCode, kToolBadData));
        // The menu is wrapped in a holder with an empty string, and callers take it back from the
        // holder's dataSource.
        completion(BaseResponseSerialization::initStoreWithDataSource(menu, ""), std::nullopt);
      },
      [client, completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

std::string TVQGameToolDataSource::messageOfFailure(const base::Error& error) {
  // A reply that came but cannot be read is bad data, not a bad network.
  const bool unreadable = error.code == net::kErrorCannotParseResponse || error.code == net::kErrorUnacceptableContentType;
  // For example, a timeout in the network domain gives "网络不给力", while a cannot-parse error in the
  // same domain falls to the next line and gives "数据出错".
  if (error.domain == net::kErrorDomain && !unreadable) return kToolNoNetwork;
  if (error.domain == net::kErrorDomain) return kToolBadData;
  // Errors from other domains show their own description; an empty one shows "数据出错".
  return error.localizedDescription.empty() ? kToolBadData : error.localizedDescription;
}

nlohmann::json TVQGameToolDataSource::initilzerParameters() { return nlohmann::json::object(); }

nlohmann::json TVQGameToolDataSource::accountParameters() {
  nlohmann::json parameters = initilzerParameters();
  // The running work's account: a reply's follow-up goes for the account it was asked for.
  const AskedAccount account;
  // An empty token is left out just like a missing one. For example, a logged-in user gives
  // {"uuid":<token>,"account":<name>,"game":"rk7"}.
  if (auto token = account.loginToken(); token && !token->empty()) parameters["uuid"] = *token;
  if (account.account()) parameters["account"] = *account.account();
  parameters["game"] = kFlagshipGame;
  return parameters;
}

std::optional<std::string> TVQGameToolDataSource::loadAccount() {
  if (!AccountSession::currentIsLogin()) return std::nullopt;
  return AccountSession::currentAccountName();
}

std::pair<long long, std::optional<std::string>> TVQGameToolDataSource::statusOfReply(const nlohmann::json& reply) {
  // The status is looked for in two places: first the reply's "status", which must be 1, then the
  // "status" inside "data".
  if (!reply.is_object()) return {kFailedStatus, std::string(kToolBadData)};
  auto status = toolStatusOf(reply);
  // Traces: {"status":1,"data":{"status":-3}} gives (-1, none);
  // {"status":1,"data":{"status":307,"msg":"x"}} gives (307,"x"); {"status":1,"data":{}} gives (0,
  // none), because a missing inner status counts as 0.
  if (status && *status == 1) {
    auto data = reply.find("data");
    // A carried-out call without its state is no answer: the caller hears of a failure.
    if (data == reply.end() || !data->is_object()) return {kFailedStatus, std::string(kToolBadData)};
    auto inner = toolStatusOf(*data);
    long long state = inner.value_or(0);
    // Every negative inner state collapses to kFrozenStatus (-1). Checking this before
    // kMessageStatus matters, since a message is kept only for state 307.
    if (state < 0) return {kFrozenStatus, std::nullopt};
    if (state == kMessageStatus) {
      auto message = data->find("msg");
      if (message != data->end() && message->is_string()) return {state, message->get<std::string>()};
      return {state, std::nullopt};
    }
    return {state, std::nullopt};
  }
  // An expired login passes on only the reply's own "tips" words, which may be none. Any other
  // outer status, or none at all, becomes 400 with the refusal text.
  if (status && *status == kLoginExpiredStatus) return {kLoginExpiredStatus, refusalWords(reply, "tips")};
  return {kFailedStatus, toolRefusalText(reply)};
}

std::optional<std::string> TVQGameToolDataSource::actionOfType(long type) {
  switch (type) {
    case 0: return std::string("freeze");
    case 1: return std::string("unfreeze");
    case 2: return std::string("kickaccount");
    default: return std::nullopt;
  }
}

void TVQGameToolDataSource::requestGetToolInfoCompletion(StatusCompletion completion) {
  postToActivityServer(kStatusPath, accountParameters(), [completion](const std::optional<nlohmann::json>& reply) {
    if (!completion) return;
    // When the server could not be asked, the result is (400, "网络不给力") rather than a status parsed
    // from nothing.
    if (!reply) return completion(kFailedStatus, std::string(kToolNoNetwork));
    auto [status, message] = statusOfReply(*reply);
    completion(status, message);
  });
}

void TVQGameToolDataSource::requestFunctionWithToolServicesType(long type, ActionCompletion completion) {
  auto parameters = accountParameters();
  auto action = actionOfType(type);
  // A type outside 0 to 2 sends the request without an "action" key.
  if (action) parameters["action"] = *action;
  // The account is captured when the request is made, so the mission is credited to the account
  // that asked even if the session changes before the reply.
  AskedAccount actor;
  // Unlike the status call, there is no early return on an empty completion, because the mission
  // must still be reported on a successful freeze or unfreeze.
  postToActivityServer(kActionPath, parameters, [completion, type, actor](const std::optional<nlohmann::json>& reply) {
    if (!reply) {
      if (completion) completion(std::string(kToolNoNetwork));
      return;
    }
    if (!reply->is_object()) {
      if (completion) completion(std::string(kToolBadData));
      return;
    }
    std::optional<std::string> message;
    // A missing or non-numeric status also counts as not carried out, because an empty optional
    // compares unequal to 1.
    if (toolStatusOf(*reply) != 1) {
      message = toolRefusalText(*reply);
    } else {
      switch (type) {
        case 0:
          message = "帐号已冻结，再次操作可解冻";
          // The mission is reported only after the server confirms the action, and only for freeze
          // and unfreeze, not for a kick.
          TVQTaskManager::doTaskWithActionName(kToolLockMission, actor);
          break;
        case 1:
          message = "解冻成功";
          TVQTaskManager::doTaskWithActionName(kToolLockMission, actor);
          break;
        case 2: message = "踢号成功"; break;
        // No action of the app's own: the server's words on what it carried out.
        default: message = refusalWords(*reply, "tips"); break;
      }
    }
    if (completion) completion(message);
  });
}
