/*
 * Sends lottery requests as GETs through the lottery API manager and reads back their replies.
 * requestLotteryInfoWithParam turns the reply's "tips" object into an info item wrapped in a
 * holder. lotterySubmitWithParam passes on the parsed result as it is. The static helpers build
 * the player's enciphered parameters, take the info item back out of a holder and read the draw
 * status. Both requests reject a reply that is not an object with a network-domain parse error.
 */
#include "kestrel/games/data/tvq_shake_it_off_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "platform/net/errors.h"

namespace {

// This uses the same domain and code as a transport parse failure, so callers handle both in one
// place.
base::Error lotteryNotAnObject() {
  return base::Error(net::kErrorDomain, net::kErrorCannotParseResponse, "The lottery reply is no JSON object.");
}

}  // namespace

void TVQShakeItOffDataSource::requestLotteryInfoWithParam(const nlohmann::json& param, InfoCompletion completion) {
  TVQGameLotteryAPI::manager()->GET(
      kLotteryInfoPath, param,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        if (!completion) return;
        if (!reply.is_object()) return completion(nullptr, lotteryNotAnObject());
        auto result = TVQGameDornellResponseResult::parseJSONResponseObject(reply);
        if (!result->succeed) {
          auto error = result->errorDescription();
          // A refusal without its own error gives code 0 and an empty description.
          return completion(nullptr, error ? *error : base::Error(kTVQResponseErrorDomain, 0, ""));
        }
        std::shared_ptr<TVQGameShakeLotteryInfoItem> item;
        auto tips = reply.find("tips");
        // A successful reply without a "tips" object still succeeds, but with a holder whose item
        // is null, which infoItemOf returns as nullptr.
        if (tips != reply.end() && tips->is_object()) {
          item = TranslatorHelper::translateModelFromJSON<TVQGameShakeLotteryInfoItem>(*tips,
                                                                                        "TVQGameShakeLotteryInfoItem");
        }
        completion(BaseResponseSerialization::initStoreWithDataSource(item, ""), std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

void TVQShakeItOffDataSource::lotterySubmitWithParam(const nlohmann::json& param, SubmitCompletion completion) {
  TVQGameLotteryAPI::manager()->GET(
      kLotterySubmitPath, param,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        if (!completion) return;
        if (!reply.is_object()) return completion(nullptr, lotteryNotAnObject());
        // The result is passed on as it is, so a refused submission is not reported as an error;
        // isRecordedDraw reads its code.
        completion(TVQGameDornellResponseResult::parseJSONResponseObject(reply), std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

std::optional<nlohmann::json> TVQShakeItOffDataSource::currentPlayerParameters() {
  // The running work's account: a draw's poll goes for the account that drew.
  const AskedAccount player;
  const auto& account = player.account();
  auto token = player.loginToken();
  // Without both an account name and a login token, there are no parameters, and so no request can
  // be built for that player.
  if (!account || account->empty() || !token || token->empty()) return std::nullopt;
  return TVQGameDornellAPI::encryptParameters({{"account", *account}, {"uuid", *token}});
}

std::shared_ptr<TVQGameShakeLotteryInfoItem> TVQShakeItOffDataSource::infoItemOf(
    const std::shared_ptr<BaseResponseSerialization>& holder) {
  if (!holder) return nullptr;
  // The pointer form of any_cast gives null when the holder holds another type, so this returns
  // nullptr instead of throwing.
  auto* item = std::any_cast<std::shared_ptr<TVQGameShakeLotteryInfoItem>>(&holder->dataSource);
  return item ? *item : nullptr;
}

std::uint64_t TVQShakeItOffDataSource::lotteryStatusOf(const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item) {
  // A null item reads as status 0.
  if (!item) return 0;
  return static_cast<std::uint64_t>(item->lottery_status.longLongValue());
}

bool TVQShakeItOffDataSource::isRecordedDraw(const TVQGameDornellResponseResult& result) {
  long long status = result.errorcode.longLongValue();
  // A draw the server has already recorded counts the same as one recorded now.
  return status == kDrawRecorded || status == kDrawAlreadyRecorded;
}
