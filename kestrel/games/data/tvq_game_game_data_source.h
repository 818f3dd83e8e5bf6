#pragma once
// The gift-card API's client side: a game's gift bags and the player's claimed ones, one
// bag's card information, the claim of an activation code, the player's codes and the
// card-gift banner. Every call GETs its path below the gift-card API's base address with the
// request's parameters as the query, reads the status/tips envelope and calls its
// completion once, on the main queue: a result and no error, or no result and an error
// (the transfer's own, or "com.tvq.error" with the reply's status and "tips" text). No state.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

class BaseRequestSerializer;
class BaseResponseSerialization;
class TVQGameGameGiftBagItem;
class TVQGameGameGiftBagDetailItem;
class TVQGameGiftBagUserInfoItem;
class TVQGameVideoItem;

class TVQGameGameDataSource {
 public:
  static constexpr const char* kListPath = "vumo-card-gift/card/list";
  static constexpr const char* kInfoPath = "vumo-card-gift/card/info";
  static constexpr const char* kCodeGetPath = "vumo-card-gift/code/get";
  static constexpr const char* kCodeMinePath = "vumo-card-gift/code/mine";
  static constexpr const char* kAdPath = "vumo-card-gift/ad";
  // The status of a reply for an expired login.
  static constexpr long long kLoginExpiredStatus = -90001;
  // The code of a successful reply that carries no payload.
  static constexpr int kNoPayloadCode = -1;

  // What the result's dataSource holds.
  using GiftBags = std::vector<std::shared_ptr<TVQGameGameGiftBagItem>>;
  using UserCodes = std::vector<std::shared_ptr<TVQGameGiftBagUserInfoItem>>;
  using Banners = std::vector<std::shared_ptr<TVQGameVideoItem>>;
  using Completion = std::function<void(const std::shared_ptr<BaseResponseSerialization>& result,
                                        const std::optional<base::Error>& error)>;
  using InfoCompletion =
      std::function<void(const std::optional<nlohmann::json>& info, const std::optional<base::Error>& error)>;

  using Outcome = std::pair<std::shared_ptr<BaseResponseSerialization>, std::optional<base::Error>>;

  // What each call makes of a decoded reply.
  static Outcome giftBagsOfReply(const nlohmann::json& reply);
  static Outcome codeOfReply(const nlohmann::json& reply);
  static Outcome userCodesOfReply(const nlohmann::json& reply);
  static Outcome detailOfReply(const nlohmann::json& reply);
  static Outcome bannersOfReply(const nlohmann::json& reply);
  // The card information: "tips" (nothing when absent), or the error.
  static std::pair<std::optional<nlohmann::json>, std::optional<base::Error>> cardInfoOfReply(const nlohmann::json& reply);

  // The app manager's instance (made on first use).
  static std::shared_ptr<TVQGameGameDataSource> shared();

  // GiftBags from "tips" (an empty dataSource when "tips" is no array).
  void getGameGiftBagListDataSourceRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                     Completion completion);
  // The code text under "tips"."code" (std::string; empty dataSource when absent).
  void getGameUserActivateCodeDataSourceRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                          Completion completion);
  // The "tips" value itself, unconverted (nothing when absent).
  void getGameGiftBagCardInfoDataSourceRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                         InfoCompletion completion);
  // One std::shared_ptr<TVQGameGameGiftBagDetailItem> from "tips".
  void getGameGiftBagDetailDataSourceRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                       Completion completion);
  // UserCodes from "tips"."codes".
  void getGameGiftBagUserInfoDataSourceRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                         Completion completion);
  // Banners from "tips" (content items: "title", "url", "litPic", "aid").
  void getGameBannarDataScourceWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                     Completion completion);
};
