#pragma once
// The lottery server's two calls for the logged-in player: the state of the current lottery
// and the draw. Both send the activity-server cipher of {"account", "uuid"} (the account name
// and its login token) as the query "data" of a GET. Completions run on the main queue.
//
// A reply that is valid JSON but no object is treated like a transport failure (an error of
// the network domain, kErrorCannotParseResponse).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

class BaseResponseSerialization;
class TVQGameDornellResponseResult;
class TVQGameShakeLotteryInfoItem;

class TVQShakeItOffDataSource {
 public:
  static constexpr const char* kLotteryInfoPath = "app/wemedia/lottery201503/lottery_info";
  static constexpr const char* kLotterySubmitPath = "app/wemedia/lottery201503/lottery_submit";
  // The draw statuses that mean the draw is on record (done now, or done before this round).
  static constexpr long long kDrawRecorded = 1;
  static constexpr long long kDrawAlreadyRecorded = -4;

  using InfoCompletion = std::function<void(const std::shared_ptr<BaseResponseSerialization>& holder,
                                            const std::optional<base::Error>& error)>;
  using SubmitCompletion = std::function<void(const std::shared_ptr<TVQGameDornellResponseResult>& result,
                                              const std::optional<base::Error>& error)>;

  // GETs the state. Status 1: a holder whose dataSource is the
  // std::shared_ptr<TVQGameShakeLotteryInfoItem> of "tips" (null when "tips" does not map),
  // no error. Another status: no holder and an error of "com.tvq.error" with the status and
  // the "tips" text. Transport failure: no holder and that error.
  static void requestLotteryInfoWithParam(const nlohmann::json& param, InfoCompletion completion);
  // GETs the draw: any reply gives its result ("status", "tips"); a transport failure gives
  // no result and the error.
  static void lotterySubmitWithParam(const nlohmann::json& param, SubmitCompletion completion);

  // The enciphered parameters of the current player; nothing without an account name or a
  // login token (or when the cipher fails).
  static std::optional<nlohmann::json> currentPlayerParameters();
  // The state item a holder carries, or null.
  static std::shared_ptr<TVQGameShakeLotteryInfoItem> infoItemOf(const std::shared_ptr<BaseResponseSerialization>& holder);
  // The item's "lottery_status" as an integer (0 when missing or no item).
  static std::uint64_t lotteryStatusOf(const std::shared_ptr<TVQGameShakeLotteryInfoItem>& item);
  // Whether a draw reply says the draw is on record (status 1 or -4).
  static bool isRecordedDraw(const TVQGameDornellResponseResult& result);
};
