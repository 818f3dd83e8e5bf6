/*
 * Sends sample requests through the app-game, game and morvane data sources and tells each test's
 * `done` whether the request succeeded. Each test builds a request from fixed parameters and hands
 * the source a completion from `sampleWalk` or `sampleOne`. On success, that completion reads the
 * result's `dataSource` as the type expected, either walking a list or looking at one model, then
 * reports. The token tests first take the current account's login token and send nothing when
 * there is none.
 */
#include "kestrel/games/data/test_game_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/data/tvq_game_morvane_data_source.h"

namespace {

using SampleCompletion = std::function<void(const std::shared_ptr<BaseResponseSerialization>&, const std::optional<base::Error>&)>;

// Every sample request goes through this one builder, so all tests share the same serializer
// settings apart from their parameters.
std::shared_ptr<BaseRequestSerializer> sampleRequest(nlohmann::json parameters) {
  return BaseRequestSerializer::initRequestSerializerWithParameters(std::move(parameters), 1);
}

// Walks the models of type List in a successful result, then tells `done`.
template <class List>
SampleCompletion sampleWalk(TestGameDataSource::Done done) {
  // `done` is copied into the completion, so it outlives the test call. `ok` is true only when a
  // result came back and no error did.
  return [done](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
    const bool ok = result && !error;
    if (ok) {
      // The pointer form of `any_cast` gives null when `dataSource` holds another type, so such a
      // result walks nothing and `done` still hears true.
      if (const auto* models = std::any_cast<List>(&result->dataSource)) {
        for (const auto& model : *models) (void)model;
      }
    }
    if (done) done(ok);
  };
}

// Looks at the one model of type Model in a successful result, then tells `done`.
template <class Model>
SampleCompletion sampleOne(TestGameDataSource::Done done) {
  return [done](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
    const bool ok = result && !error;
    // As in `sampleWalk`, a `dataSource` of another type only makes the cast give null; `done`
    // still hears `ok`.
    if (ok) (void)std::any_cast<Model>(&result->dataSource);
    if (done) done(ok);
  };
}

// The current account's login token (never a built-in one); without one `done` hears false.
std::optional<std::string> sampleToken(const TestGameDataSource::Done& done) {
  auto token = AccountSession::currentLoginToken();
  // `done` hears false here, before the caller returns, so a test without a token reports exactly
  // once and sends no request.
  if (!token && done) done(false);
  return token;
}

}  // namespace

void TestGameDataSource::testGameList(Done done) {
  TVQAppGameDataSource().getTvqAppGameListDataSourcesWithRequestSerializer(
      sampleRequest(nlohmann::json::object()), sampleWalk<TVQAppGameDataSource::Games>(std::move(done)));
}

void TestGameDataSource::testGameDetail(Done done) {
  TVQAppGameDataSource().getTvqAppGameDetailDataSourcesWithRequestSerializer(
      sampleRequest({{"gameSrc", kSampleGameSrc}, {"del_cache", "1"}}),
      sampleOne<std::shared_ptr<TVQGameGameDetailItem>>(std::move(done)));
}

void TestGameDataSource::testBannar(Done done) {
  TVQAppGameDataSource().getTvqAppAdListDataSourcesWithRequestSerializer(
      sampleRequest(nlohmann::json::object()), sampleWalk<TVQAppGameDataSource::Articles>(std::move(done)));
}

void TestGameDataSource::testArticleList(Done done) {
  TVQAppGameDataSource().getTvqAppArticleListDataSourcesWithRequestSerializer(
      sampleRequest({{"gameSrc", kSampleGameSrc}}), sampleWalk<TVQAppGameDataSource::Articles>(std::move(done)));
}

void TestGameDataSource::testGiftList(Done done) {
  TVQGameGameDataSource().getGameGiftBagListDataSourceRequestSerializer(
      sampleRequest({{"c", 10}, {"type", 1}, {"commend", "0"}, {"offset", "0"}}),
      sampleWalk<TVQGameGameDataSource::GiftBags>(std::move(done)));
}

void TestGameDataSource::testCardInfo(Done done) {
  TVQGameGameDataSource().getGameGiftBagDetailDataSourceRequestSerializer(
      sampleRequest({{"id", "2"}}), sampleOne<std::shared_ptr<TVQGameGameGiftBagDetailItem>>(std::move(done)));
}

void TestGameDataSource::testUserInfo(Done done) {
  // With no token, `sampleToken` has already told `done` false, so returning here is all that is
  // left to do.
  auto token = sampleToken(done);
  if (!token) return;
  TVQGameGameDataSource().getGameGiftBagUserInfoDataSourceRequestSerializer(
      sampleRequest({{"_token", *token}}), sampleWalk<TVQGameGameDataSource::UserCodes>(std::move(done)));
}

void TestGameDataSource::testActivatecode(Done done) {
  auto token = sampleToken(done);
  if (!token) return;
  TVQGameGameDataSource().getGameUserActivateCodeDataSourceRequestSerializer(
      sampleRequest({{"_token", *token}, {"card_id", "2"}}), sampleOne<std::string>(std::move(done)));
}

void TestGameDataSource::testMorvaneActivity(Done done) {
  TVQGameMorvaneDataSource().getMorvaneActivityDataSourceWithRequestSerializer(
      nullptr, sampleOne<std::shared_ptr<TVQGameMorvaneActivityItem>>(std::move(done)));
}
