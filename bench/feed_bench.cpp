// The row heights of a community home page: the 200 posts of the reply translated into models,
// each post's text styled (links, topics, mentions, emoticon pictures) and laid out at the
// real font in the list's width, and its row height summed — beside two floors in the same
// run: parsing and translating the same reply alone, and ICU line breaking of the same texts
// alone. The goal is at most five times the sum of the floors.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <iterator>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/line_break.h"

namespace {

const char* kFeedPhrases[] = {"今天的活动奖励已经发放，", "大家快去领取吧！", "这个版本的新英雄太强了，",
                              "有没有一起组队的朋友？", "分享一下我的攻略心得：", "Great game, ", "周末一起上分！",
                              "官方回复说下周会修复。", "[哈哈]", "[可爱]", "[微笑]", "#组队开黑#", "#每日一图#",
                              "@小鹿同学 ", "@Kestrel_官方 ", "http://t.cn/Rabc123 ", "[出击]"};

// A home page reply of 200 posts: texts of 2 to 12 pieces, a third with pictures (1 to 9),
// every fifth with a voice clip, every fourth a friends' post.
std::string homePageReply() {
  unsigned seed = 20261213;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  nlohmann::json posts = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) {
    std::string text;
    for (unsigned p = 0, pieces = 2 + next(11); p < pieces; ++p) text += kFeedPhrases[next(std::size(kFeedPhrases))];
    nlohmann::json attach = {{"image", nlohmann::json::array()}, {"sound", nlohmann::json::array()}};
    bool pictures = i % 3 == 0, clip = i % 5 == 0;
    for (unsigned k = 0, n = pictures ? 1 + next(9) : 0; k < n; ++k) {
      attach["image"].push_back({{"url", "https://img.example/" + std::to_string(i) + "-" + std::to_string(k) + ".jpg"},
                                 {"width", "640"}, {"height", "480"}});
    }
    if (clip) attach["sound"].push_back({{"url", "https://img.example/" + std::to_string(i) + ".wav"}, {"sound_time", "9"}});
    posts.push_back({{"feed_id", 100000 + i},
                     {"feed_type", std::to_string(i % 4)},
                     {"uid", std::to_string(1000 + i % 17)},
                     {"publish_time", "1700000000"},
                     {"comment_count", std::to_string(i % 9)},
                     {"digg_count", i % 31},
                     {"feed_content", text},
                     {"has_attach", pictures || clip ? 1 : 0},
                     {"has_image_attach", pictures ? 1 : 0},
                     {"has_sound_attach", clip ? 1 : 0},
                     {"attach_resources", attach},
                     {"user_info", {{"uid", 1000 + i % 17}, {"uname", "玩家" + std::to_string(i)},
                                    {"user_group", nlohmann::json::array({{{"user_group_name", "认证玩家"}}})}}},
                     {"channel_info", {{"channel_id", "1"}, {"title", "新手村"}}}});
  }
  return nlohmann::json{{"code", 1}, {"msg", ""}, {"data", {{"feed_list", posts}}}}.dump();
}

const std::string& reply() {
  static const std::string text = homePageReply();
  return text;
}

std::vector<std::shared_ptr<TVQGameFeedItem>> translate(const std::string& text) {
  auto json = nlohmann::json::parse(text);
  auto square = TranslatorHelper::translateModelFromJSON<TVQGameSquareItem>(json["data"], "TVQGameSquareItem");
  return square && square->feedLists ? *square->feedLists : std::vector<std::shared_ptr<TVQGameFeedItem>>{};
}

void setUp() {
  static const bool once = [] {
    registerCoreModels();
    ui::setFontBackend(nullptr);  // the real glyph advances
    WBStatusHelper::emoticonDic();  // built once per process, as in the app
    WBStatusHelper::regexUrl();
    return true;
  }();
  (void)once;
}

void BM_HomePageRowHeights(benchmark::State& state) {
  setUp();
  double total = 0;
  size_t count = 0;
  for (auto _ : state) {
    auto posts = translate(reply());
    total = 0;
    for (const auto& post : posts) total += TVQGameChannelTweetTableViewCell::rowHeightForFeedItem(*post);
    count = posts.size();
    benchmark::DoNotOptimize(total);
  }
  if (count != 200) state.SkipWithError("the reply did not translate into 200 posts");
  state.counters["rows_height"] = total;
}
BENCHMARK(BM_HomePageRowHeights)->Unit(benchmark::kMillisecond);

// Floor: parsing and translating the same reply, nothing else.
void BM_ParseReplyAloneFloor(benchmark::State& state) {
  setUp();
  for (auto _ : state) benchmark::DoNotOptimize(translate(reply()).size());
}
BENCHMARK(BM_ParseReplyAloneFloor)->Unit(benchmark::kMillisecond);

// Floor: ICU line-break opportunities of the same 200 texts.
void BM_IcuLineBreaksAloneFloor(benchmark::State& state) {
  setUp();
  std::vector<std::u16string> texts;
  for (const auto& post : translate(reply())) texts.push_back(ui::AttributedString(post->feedContent.description()).utf16());
  for (auto _ : state) {
    size_t breaks = 0;
    for (const auto& text : texts) {
      for (bool b : ui::lineBreakOpportunities(text)) breaks += b;
    }
    benchmark::DoNotOptimize(breaks);
  }
}
BENCHMARK(BM_IcuLineBreaksAloneFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithGoals(
      argc, argv,
      {{"200-post home page row heights", "BM_HomePageRowHeights", "BM_ParseReplyAloneFloor+BM_IcuLineBreaksAloneFloor",
        5.0},
       {"  beside the reply's translation alone", "BM_HomePageRowHeights", "BM_ParseReplyAloneFloor", 0},
       {"  beside ICU line breaking alone", "BM_HomePageRowHeights", "BM_IcuLineBreaksAloneFloor", 0}});
}
