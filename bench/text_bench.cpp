// Laying out post-like texts (Chinese with links, mentions, topics and emoticons) at the real
// font in a 343-point column with 25-point lines, beside ICU line-break iteration over the
// same texts: the layout's floor, in the same run. Two sets: 1,000 posts of a feed's usual
// lengths, and the growth curve, 64 posts of each length from 16 to 4,096 UTF-16 units.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "platform/ui/text/line_break.h"
#include "platform/ui/text/rich_text_layout.h"

namespace {

// There are eight phrases, matching next(8) below. Likewise kLinks has two entries for next(2),
// and kMentions and kTopics have three each for next(3).
const char* kPhrases[] = {"今天的活动奖励已经发放，", "大家快去领取吧！", "这个版本的新英雄太强了，",
                          "有没有一起组队的朋友？", "分享一下我的攻略心得：", "Great game, ", "周末一起上分！",
                          "官方回复说下周会修复。"};
const char* kLinks[] = {"http://t.cn/Rabc123", "https://community.example.com/post/88231?from=share"};
const char* kMentions[] = {"@小鹿同学", "@Kestrel_官方", "@玩家2048"};
const char* kTopics[] = {"#新版本爆料#", "#每日一图#", "#组队开黑#"};

// `count` posts; with a `length`, each is cut (or grown) to that many UTF-16 units.
std::vector<ui::AttributedString> makePosts(int count, size_t length = 0) {
  const ui::Font font = ui::Font::system(16);
  ui::TextAttributes plain;
  plain.font = font;
  plain.color = ui::Color::fromRGB(0x333333);
  // One border is shared by every link, mention and topic highlight that makePosts builds.
  auto border = std::make_shared<ui::TextBorder>();
  border->fillColor = ui::Color::fromRGB(0xbfdffe);
  border->cornerRadius = 3;
  border->insets = ui::EdgeInsets(-2, 0, -2, 0);
  // The emoticon is 16 points wide, and its ascent plus descent is 13.76 + 2.24 = 16 points,
  // matching the 16-point font. The same attachment object is appended wherever case 3 comes up.
  auto emoticon = std::make_shared<ui::TextAttachment>();
  emoticon->image = ui::Image::withColor(ui::Color::fromRGB(0xffcc00), ui::Size(16, 16));
  emoticon->width = 16;
  emoticon->ascent = 0.86 * 16;
  emoticon->descent = 0.14 * 16;
  emoticon->contentMode = ui::ContentMode::ScaleAspectFit;

  std::vector<ui::AttributedString> posts;
  // The seed is fixed and the update is a linear congruential step on unsigned arithmetic, so
  // every run builds the same posts. next(n) keeps the bits from 16 up, reduced modulo n.
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int i = 0; i < count; ++i) {
    ui::AttributedString post;
    int pieces = 4 + static_cast<int>(next(10));
    for (int p = 0; p < pieces || post.length() < length; ++p) {
      // Out of six values, 0 gives a link, 1 or 2 give a mention or topic, 3 gives an emoticon,
      // and 4 or 5 give a phrase.
      switch (next(6)) {
        case 0: {
          ui::TextAttributes link = plain;
          link.color = ui::Color::fromRGB(0x527ead);
          auto highlight = std::make_shared<ui::TextHighlight>();
          const char* url = kLinks[next(2)];
          highlight->userInfo["url"] = url;
          highlight->backgroundBorder = border;
          link.highlight = highlight;
          link.backedString = std::make_shared<ui::TextBackedString>(ui::TextBackedString{url});
          // A link shows the same fixed text every time. Its URL is kept only in the highlight's
          // userInfo and in the backed string.
          post.append(ui::AttributedString("网页连接", link));
          break;
        }
        case 1:
        case 2: {
          ui::TextAttributes tag = plain;
          tag.color = ui::Color::fromRGB(0x527ead);
          auto highlight = std::make_shared<ui::TextHighlight>();
          highlight->backgroundBorder = border;
          tag.highlight = highlight;
          // The conditional evaluates next(2) first and then calls next(3) once, for only the
          // branch it takes.
          post.append(ui::AttributedString(next(2) ? kMentions[next(3)] : kTopics[next(3)], tag));
          break;
        }
        case 3: post.append(ui::AttributedString::attachmentString(emoticon, font)); break;
        default: post.append(ui::AttributedString(kPhrases[next(8)], plain)); break;
      }
    }
    if (length > 0) post = post.substring({0, length});
    posts.push_back(std::move(post));
  }
  return posts;
}

// A feed's posts (range 0), or 64 posts of the range's length.
const std::vector<ui::AttributedString>& posts(int64_t length) {
  // Posts are made once per length and cached by that length. This way the layout benchmark and
  // the ICU floor for the same argument work on identical texts, and the building happens before
  // any timing loop.
  static std::map<int64_t, std::vector<ui::AttributedString>> made;
  auto& kept = made[length];
  if (kept.empty()) kept = length == 0 ? makePosts(1000) : makePosts(64, static_cast<size_t>(length));
  return kept;
}

size_t unitsOf(const std::vector<ui::AttributedString>& all) {
  size_t units = 0;
  for (const auto& post : all) units += post.length();
  return units;
}

void BM_LayoutPostsAtTheRealFont(benchmark::State& state) {
  ui::setFontBackend(nullptr);  // the default: real glyph advances
  ui::TextContainer container = ui::TextContainer::withWidth(343);
  container.linePositionModifier = std::make_shared<ui::FixedLineHeightModifier>(25);
  const auto& all = posts(state.range(0));
  for (auto _ : state) {
    double height = 0;
    // Each iteration lays out every post afresh. Summing the heights into DoNotOptimize keeps that
    // work from being dropped.
    for (const auto& post : all) height += ui::RichTextLayout::layout(container, post)->textBoundingSize().height;
    benchmark::DoNotOptimize(height);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
  // The complexity N is the total number of UTF-16 units, not the number of posts. For example,
  // argument 16 gives 64 × 16 = 1,024 units.
  state.SetComplexityN(static_cast<int64_t>(unitsOf(all)));
}
BENCHMARK(BM_LayoutPostsAtTheRealFont)->Arg(0)->Unit(benchmark::kMillisecond);
// This registration runs lengths 16, 64, 256, 1,024 and 4,096. The Name gives names such as
// "BM_LayoutPostsOfLength/16", which main's goals refer to.
BENCHMARK(BM_LayoutPostsAtTheRealFont)->Name("BM_LayoutPostsOfLength")->RangeMultiplier(4)->Range(16, 4096)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_IcuLineBreaksAloneFloor(benchmark::State& state) {
  const auto& all = posts(state.range(0));
  for (auto _ : state) {
    size_t count = 0;
    for (const auto& post : all) {
      // Summing the break opportunities keeps each iteration's ICU work observable.
      auto breaks = ui::lineBreakOpportunities(post.utf16());
      for (bool b : breaks) count += b;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
  state.SetComplexityN(static_cast<int64_t>(unitsOf(all)));
}
BENCHMARK(BM_IcuLineBreaksAloneFloor)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuLineBreaksAloneFloor)->Name("BM_IcuLineBreaksOfLength")->RangeMultiplier(4)->Range(16, 4096)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Goal> goals = {
      {"a feed's 1,000 posts laid out", "BM_LayoutPostsAtTheRealFont/0", "BM_IcuLineBreaksAloneFloor/0", 2.0}};
  // This loop steps through 16 to 4,096 by factors of four, the same lengths the two Range
  // registrations produce. If either range changes, this loop must change with it, or a goal will
  // name a run that does not exist.
  for (int length = 16; length <= 4096; length *= 4) {
    goals.push_back({"64 posts of " + std::to_string(length) + " units laid out",
                     "BM_LayoutPostsOfLength/" + std::to_string(length), "BM_IcuLineBreaksOfLength/" + std::to_string(length),
                     2.0});
  }
  return bench::runWithGoals(argc, argv, goals);
}
