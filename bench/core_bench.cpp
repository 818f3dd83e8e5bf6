// The core services against their floors, in the same run:
//  - signing a 10-parameter community request, beside MD5 + Base64 of the same signed text;
//  - parsing a 200-post community list reply and translating it into models, beside parsing
//    the same JSON text with nlohmann alone.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"

namespace {

nlohmann::json tenParameters() {
  nlohmann::json parameters = {{"_token", "seed-token-player1"}, {"page", "1"},      {"channel_id", "42"},
                               {"content", "今天 的 活动 奖励"},      {"from", "3"},      {"feed_id", 123456},
                               {"category_id", "7"},                {"mark_id", "m-9"}, {"uname", "青鸟 Kestrel"},
                               {"birth", "1990-01-01"}};
  return parameters;
}

void BM_signCommunityRequest(benchmark::State& state) {
  auto parameters = tenParameters();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TVQGameParametersManager::signCommunityParameters(parameters, "update_user_info", true));
  }
}
BENCHMARK(BM_signCommunityRequest);

// The floor: MD5 and Base64 of the text the signature covers, nothing else.
void BM_signCommunityRequest_floor(benchmark::State& state) {
  std::string text;
  auto parameters = tenParameters();
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    text += (text.empty() ? "" : "&") + TVQGameParametersManager::urlEncodedString(it.key()) + "=" +
            TVQGameParametersManager::urlEncodedString(TVQGameParametersManager::parameterText(it.value()));
  }
  text += ":update_user_info:" + TVQGameParametersManager::communitySignKey();
  for (auto _ : state) benchmark::DoNotOptimize(NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text)));
}
BENCHMARK(BM_signCommunityRequest_floor);

std::string listReply() {
  nlohmann::json posts = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) {
    posts.push_back({{"feed_id", 100000 + i},
                     {"feed_type", std::to_string(i % 4)},
                     {"uid", std::to_string(1000 + i % 17)},
                     {"publish_time", "1700000000"},
                     {"comment_count", std::to_string(i % 9)},
                     {"digg_count", i % 31},
                     {"feed_content", "今天刚入坑，求大佬带！#组队开黑# @Kestrel_官方 http://t.cn/Rabc123"},
                     {"has_attach", 1},
                     {"is_digg", 0},
                     {"is_mark", 0},
                     {"is_follow", 0},
                     {"attach_resources",
                      {{"image", nlohmann::json::array({{{"url", "https://img.example/a.jpg"}, {"width", "640"}, {"height", "480"}},
                                                        {{"url", "https://img.example/b.jpg"}, {"width", "480"}, {"height", "640"}}})},
                       {"sound", nlohmann::json::array()}}},
                     {"user_info",
                      {{"uid", 1000 + i % 17},
                       {"uname", "玩家" + std::to_string(i)},
                       {"avatar", "https://img.example/avatar.png"},
                       {"dunmarsh_passport_id", "player" + std::to_string(i)},
                       {"user_group", nlohmann::json::array({{{"user_group_name", "认证玩家"}}})}}},
                     {"channel_info", {{"channel_id", "1"}, {"title", "新手村"}, {"clicks", 12345}}}});
  }
  return nlohmann::json{{"code", 1}, {"msg", ""}, {"data", posts}, {"total_count", 200}}.dump();
}

void BM_translateListReply(benchmark::State& state) {
  registerCoreModels();
  std::string text = listReply();
  size_t models = 0;
  for (auto _ : state) {
    auto reply = nlohmann::json::parse(text);
    TVQGameResponseHandleManager::handleListResponseObject(reply, std::string("TVQGameFeedItem"), nullptr,
                                                           [&](auto& result, auto&) {
                                                             auto list = std::any_cast<
                                                                 std::optional<std::vector<std::shared_ptr<JSONModel>>>>(
                                                                 result->parseResponseObject);
                                                             models = list ? list->size() : 0;
                                                           });
  }
  if (models != 200) state.SkipWithError("the reply did not translate into 200 posts");
}
BENCHMARK(BM_translateListReply);

// The floor: parsing the same JSON text, nothing else.
void BM_translateListReply_floor(benchmark::State& state) {
  std::string text = listReply();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_translateListReply_floor);

}  // namespace

BENCHMARK_MAIN();
