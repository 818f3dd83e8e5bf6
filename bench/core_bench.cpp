// The core services against their floors, in the same run:
//  - signing community parameters as the app signs them (the plain form, which every act
//    but two uses, and the encoded form of the other two), beside MD5 + Base64 of the very
//    text the signature covers (checked: the floor's digest is the signature);
//  - a community list reply (a 20-post page, a 200-post reply, and 20 to 2,000 posts for
//    the growth curve) parsed and translated into models, beside parsing the same text alone
//    (checked: the same number of posts).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/goals.h"
#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"

namespace {

using P = TVQGameParametersManager;

// What the profile page posts with "update_user_info": the login token, the edited fields.
nlohmann::json profileParameters() {
  return {{"_token", "seed-token-player1"}, {"uname", "青鸟 Kestrel"}, {"birth", "1990-01-01"},
          {"sex", "1"},                     {"province", "上海"},        {"city", "上海 浦东"},
          {"intro", "周末一起上分！ Great game & more"}};
}
const std::string kMethod = "update_user_info";

// The text the signature covers, written out independently of the signing code.
std::string signedText(const nlohmann::json& parameters, bool encoded) {
  std::string text;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    std::string value = P::parameterText(it.value());
    if (encoded) {
      value = P::urlEncodedString(value);
      for (size_t at; (at = value.find("%20")) != std::string::npos;) value.replace(at, 3, "+");
    }
    text += (text.empty() ? "" : "&") + (encoded ? P::urlEncodedString(it.key()) : it.key()) + "=" + value;
  }
  return text + ":" + kMethod + ":" + P::communitySignKey();
}

void BM_SignAsTheAppCalls(benchmark::State& state) {
  const bool encoded = state.range(0) != 0;
  const auto parameters = profileParameters();
  for (auto _ : state) benchmark::DoNotOptimize(P::signCommunityParameters(parameters, kMethod, encoded));
}
BENCHMARK(BM_SignAsTheAppCalls)->ArgName("encoded")->Arg(0)->Arg(1);

// The floor: MD5 and Base64 of the signed text, nothing else.
void BM_SignFloor(benchmark::State& state) {
  const bool encoded = state.range(0) != 0;
  const auto parameters = profileParameters();
  const std::string text = signedText(parameters, encoded);
  if (NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text)) !=
      P::signCommunityParameters(parameters, kMethod, encoded)) {
    state.SkipWithError("the floor's text is not the text the signature covers");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text)));
}
BENCHMARK(BM_SignFloor)->ArgName("encoded")->Arg(0)->Arg(1);

std::string listReply(int count) {
  nlohmann::json posts = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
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
  return nlohmann::json{{"code", 1}, {"msg", ""}, {"data", posts}, {"total_count", count}}.dump();
}

// The reply as the list requests take it: the text parsed (the HTTP operation holds it
// shared), the envelope read, the posts translated into models; the result keeps the reply.
void BM_TranslateListReply(benchmark::State& state) {
  registerCoreModels();
  const std::string text = listReply(static_cast<int>(state.range(0)));
  size_t models = 0;
  for (auto _ : state) {
    auto reply = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
    TVQGameResponseHandleManager::handleListResponseObject(
        std::move(reply), std::string("TVQGameFeedItem"), nullptr, [&](auto& result, auto&) {
          using List = std::optional<std::vector<std::shared_ptr<JSONModel>>>;
          auto list = result && result->succeed ? std::any_cast<List>(result->parseResponseObject) : std::nullopt;
          models = list ? list->size() : 0;
        });
  }
  if (models != static_cast<size_t>(state.range(0))) state.SkipWithError("the reply did not translate into every post");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TranslateListReply)->Arg(20)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);

// The floor: parsing the same text, nothing else.
void BM_TranslateListReplyFloor(benchmark::State& state) {
  const std::string text = listReply(static_cast<int>(state.range(0)));
  size_t posts = 0;
  for (auto _ : state) {
    auto reply = nlohmann::json::parse(text);
    posts = reply["data"].size();
    benchmark::DoNotOptimize(reply);
  }
  if (posts != static_cast<size_t>(state.range(0))) state.SkipWithError("the reply did not parse into every post");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TranslateListReplyFloor)->Arg(20)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(
      argc, argv,
      {{"community signing, as the app calls it", "BM_SignAsTheAppCalls/encoded:0", "BM_SignFloor/encoded:0", 2.0},
       {"community signing, the encoded form", "BM_SignAsTheAppCalls/encoded:1", "BM_SignFloor/encoded:1", 2.0},
       {"20-post page, parsed and translated", "BM_TranslateListReply/20", "BM_TranslateListReplyFloor/20", 1.5},
       {"200-post reply, parsed and translated", "BM_TranslateListReply/200", "BM_TranslateListReplyFloor/200", 1.5},
       {"2,000-post reply, parsed and translated", "BM_TranslateListReply/2000", "BM_TranslateListReplyFloor/2000",
        1.5}});
}
