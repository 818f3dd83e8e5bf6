// A reply's envelope (code and message, status and tips, data, paging, the rewards a community
// reply carries) as each data manager reads it. The first line names the reader and, for the
// community's, the model class; the rest is the reply as the JSON response serializer reads it.
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"

namespace fuzz_reply_envelopes {

// What every community caller does with a result: its rewards and message.
void readResult(const std::shared_ptr<BaseHttpResponseResult>& result) {
  if (!result) return;
  (void)result->getFormatTaskItemString();
  (void)result->hasTaskString();
  (void)result->message.description();
}

void readReply(const std::string& reader, const std::string& className, const nlohmann::json& reply) {
  if (reader == "list") {
    TVQGameResponseHandleManager::handleListResponseObject(
        reply, className, nullptr,
        [](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>&) {
          readResult(result);
        });
  } else if (reader == "object") {
    TVQGameResponseHandleManager::handleResponseObject(
        reply, className, nullptr,
        [](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
          readResult(result);
        });
  } else if (reader == "cms") {
    (void)TVQGameCMSDataSource::pageOfReply(reply, std::string("1"), std::nullopt, false);
    (void)TVQGameCMSDataSource::pageOfReply(reply, std::nullopt, std::string("game"), false);
  } else if (reader == "articles") {
    if (auto result = TVQGameArticleListResponseResult::parseJSONResponseObject(reply)) (void)result->errorDescription();
  } else if (reader == "status") {
    if (auto result = TVQGameNEWCMSAPIResponseResult::parseJSONResponseObject(reply)) (void)result->errorDescription();
    if (auto result = TVQGameDornellResponseResult::parseJSONResponseObject(reply)) (void)result->errorDescription();
  } else if (reader == "gifts") {
    (void)TVQGameGameDataSource::giftBagsOfReply(reply);
    (void)TVQGameGameDataSource::codeOfReply(reply);
    (void)TVQGameGameDataSource::userCodesOfReply(reply);
    (void)TVQGameGameDataSource::detailOfReply(reply);
    (void)TVQGameGameDataSource::bannersOfReply(reply);
    (void)TVQGameGameDataSource::cardInfoOfReply(reply);
  } else if (reader == "tools") {
    (void)TVQGameToolDataSource::statusOfReply(reply);
  } else if (reader == "messages") {
    (void)TVQGameMessageDateManager::messagesFromListReply(reply);
  } else if (reader == "missions") {
    (void)TVQMyMissionDataSource::errorOfReply(reply);
    readResult(BaseHttpResponseResult::parseJSONResponseObject(reply));
  }
}

}  // namespace fuzz_reply_envelopes

KESTREL_FUZZ_TARGET(reply_envelopes) {
  fuzz::environment();
  registerMediaModels();
  // "<reader> [<class>]": list, object (with a model class), cms, articles, status, gifts,
  // tools, messages, missions.
  fuzz::Input input(data, size);
  std::string line(input.until("\n"));
  auto space = line.find(' ');
  std::string reader = line.substr(0, space);
  std::string className = space == std::string::npos ? "TVQGameFeedItem" : line.substr(space + 1);
  auto reply = fuzz::jsonReply(input.rest());
  if (!reply) return 0;
  fuzz_reply_envelopes::readReply(reader, className, *reply);
  fuzz::settle();
  return 0;
}
