// What the gift-card calls make of a reply: the status/tips envelope, a payload that is
// missing or of the wrong shape, and the code text of a claim.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/recharge/tvq_recharge_controller.h"

namespace {

using nlohmann::json;
using Gifts = TVQGameGameDataSource;

// The core models are registered before any of the readers turn tips entries into models.
TEST(GiftReplyMapping, ListsCodesAndDetailsReadTheirPayload) {
  registerCoreModels();
  // Ids may arrive as numbers or as strings, and both are read as text; a user_get of "1" marks
  // the bag claimed, and a missing user_get leaves it unclaimed.
  auto [list, listError] = Gifts::giftBagsOfReply(json::parse(R"({"status": "1", "tips": [
      {"id": 7, "title": "新手礼包", "user_get": "1", "total": "50", "count": 20}, {"id": "8"}]})"));
  ASSERT_FALSE(listError);
  const auto& bags = std::any_cast<const Gifts::GiftBags&>(list->dataSource);
  ASSERT_EQ(bags.size(), 2u);
  EXPECT_EQ(bags[0]->giftBagId.description(), "7");
  EXPECT_TRUE(bags[0]->user_get);
  EXPECT_FALSE(bags[1]->user_get);

  // "tips" of another shape: a result without models; no "tips" at all: code -1.
  auto [objectTips, objectError] = Gifts::giftBagsOfReply(json::parse(R"({"status": 1, "tips": {"a": 1}})"));
  EXPECT_FALSE(objectError);
  EXPECT_FALSE(objectTips->dataSource.has_value());
  // Each of these four readers treats a reply without tips as an error with kNoPayloadCode and
  // returns no result.
  for (auto read : {&Gifts::giftBagsOfReply, &Gifts::detailOfReply, &Gifts::userCodesOfReply, &Gifts::bannersOfReply}) {
    auto [none, error] = read(json::parse(R"({"status": 1})"));
    EXPECT_FALSE(none);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Gifts::kNoPayloadCode);
  }

  auto [codes, codesError] = Gifts::userCodesOfReply(json::parse(R"({"status": 1, "tips": {"codes": [{"id": 3, "code": "K1"}]}})"));
  ASSERT_FALSE(codesError);
  EXPECT_EQ(std::any_cast<const Gifts::UserCodes&>(codes->dataSource)[0]->activateId.description(), "3");

  // A claim's code is read from tips.code; an empty tips object gives neither an error nor a code.
  auto [code, codeError] = Gifts::codeOfReply(json::parse(R"({"status": 1, "tips": {"code": "KX011000"}})"));
  EXPECT_EQ(std::any_cast<std::string>(code->dataSource), "KX011000");
  auto [noCode, noCodeError] = Gifts::codeOfReply(json::parse(R"({"status": 1, "tips": {}})"));
  EXPECT_FALSE(noCodeError);
  EXPECT_FALSE(noCode->dataSource.has_value());
  // The card-info reader behaves differently: a reply without tips gives neither a result nor an
  // error.
  auto [info, infoError] = Gifts::cardInfoOfReply(json::parse(R"({"status": 1})"));
  EXPECT_FALSE(info);
  EXPECT_FALSE(infoError);
}

// The status, whether a number or a string, becomes the error code, and a string tips becomes its
// text, all under the domain com.tvq.error; a reply that is not an object yields code 0 and an
// empty text.
TEST(GiftReplyMapping, AFailedReplyCarriesItsStatusAndText) {
  const struct {
    const char* reply;
    long code;
    const char* text;
  } cases[] = {
      {R"({"status": -90001, "tips": "请重新登录"})", -90001, "请重新登录"},
      {R"({"status": "-3", "tips": "礼包已领完"})", -3, "礼包已领完"},
      {R"({"status": 0, "tips": ""})", 0, ""},
      {R"([1, 2])", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The same failures must come out alike from the list, claim and detail readers.
    for (auto read : {&Gifts::giftBagsOfReply, &Gifts::codeOfReply, &Gifts::detailOfReply}) {
      auto [result, error] = read(json::parse(c.reply));
      EXPECT_FALSE(result);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "com.tvq.error");
      EXPECT_EQ(error->code, c.code);
      EXPECT_EQ(error->localizedDescription, c.text);
    }
  }
}

// 3725 seconds is 1 hour, 2 minutes and 5 seconds: the header writes it with 时, 分 and 秒, the
// balance page with colons, and both pad each part to two digits, as the case of 59 shows.
TEST(RechargeTexts, RemainingTimeIsWrittenInBothFormats) {
  EXPECT_EQ(TVQRechargeHeaderView::timeFormatted(3725), "01时02分05秒");
  EXPECT_EQ(TVQBalanceViewController::timeFormatted(3725), "01:02:05");
  EXPECT_EQ(TVQRechargeHeaderView::timeFormatted(59), "00时00分59秒");
  EXPECT_EQ(TVQBalanceViewController::timeFormatted(59), "00:00:59");
}

}  // namespace
