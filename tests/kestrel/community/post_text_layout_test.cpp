// The measuring side of post texts: what the post layout highlights, which codes become
// pictures and how high a text lays out (fixed-advance font: a CJK character is as wide as
// the font size, a Latin one half of it; lines are 25 points); the stacked reply line; and
// the height a post keeps per width.
#include <gtest/gtest.h>

#include <map>

#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/models/community_models.h"
#include "platform/ui/text/font.h"
#include "tests/kestrel/uikit/emoticon_fixture.h"
#include "tests/support/fixture.h"

namespace {

using ui::Range;

class PostTextLayoutTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
    test::installEmoticonBundles(root());
  }
};

// Each highlight's range and its user information ("key=value").
std::map<std::pair<size_t, size_t>, std::string> highlights(const ui::AttributedString& text) {
  std::map<std::pair<size_t, size_t>, std::string> out;
  text.enumerate(ui::TextAttribute::Highlight, text.range(), [&](const ui::TextAttributes& a, Range range, bool&) {
    if (!a.highlight) return;
    std::string info;
    for (const auto& [key, value] : a.highlight->userInfo) info += key + "=" + value;
    out[{range.location, range.length}] = info;
  });
  return out;
}

size_t attachments(const ui::AttributedString& text) {
  size_t count = 0;
  text.enumerate(ui::TextAttribute::Attachment, text.range(), [&](const ui::TextAttributes& a, Range range, bool&) {
    if (a.attachment) count += range.length;
  });
  return count;
}

TEST_F(PostTextLayoutTest, TextsBecomeHighlightsPicturesAndHeights) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::map<std::pair<size_t, size_t>, std::string> highlights;
    size_t pictures;
    double height;
  };
  const std::vector<Case> cases = {
      {"empty", "", 100, {}, 0, 0},
      {"one line", "你好", 100, {}, 0, 25},
      // Six characters of 16 points fit in 100.
      {"wraps at the width", "一二三四五六七", 100, {}, 0, 50},
      {"topic keeps its closing sign", "#话题#好", 200, {{{0, 4}, "topic=话题#"}}, 0, 25},
      {"mention without its at sign", "@小明 你好", 200, {{{0, 3}, "at=小明"}}, 0, 25},
      {"a name in a link's path stays in the link", "http://a.cn/@bob x", 300,
       {{{0, 16}, "url=http://a.cn/@bob"}}, 0, 25},
      {"link, topic and mention", "看 http://t.cn/x #新# @a", 400,
       {{{2, 13}, "url=http://t.cn/x"}, {{16, 3}, "topic=新#"}, {{20, 2}, "at=a"}}, 0, 25},
      {"known codes become pictures", "[可爱]a[哈哈]", 200, {}, 2, 25},
      {"unknown code stays, a later one is placed right", "[未知][可爱]x", 200, {}, 1, 25},
      {"a code inside a topic stays text", "#a[可爱]#", 200, {{{0, 7}, "topic=a[可爱]#"}}, 0, 25},
      {"missing picture stays text", "[坏]", 200, {}, 0, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WBStatusLayout layout(c.text, c.width);
    EXPECT_DOUBLE_EQ(layout.textHeight(), c.height);
    auto styled = layout.textWithText(c.text, 16, post_text::kTextColor);
    if (c.text.empty()) {
      EXPECT_FALSE(styled.has_value());
      continue;
    }
    ASSERT_TRUE(styled.has_value());
    EXPECT_EQ(highlights(*styled), c.highlights);
    EXPECT_EQ(attachments(*styled), c.pictures);
  }
  // The unknown code keeps its four characters in front of the picture.
  auto placed = WBStatusLayout().textWithText("[未知][可爱]x", 16, post_text::kTextColor);
  EXPECT_EQ(placed->utf16(), u"[未知]\uFFFCx");
  EXPECT_EQ(placed->plainText(), "[未知][可爱]x");
}

TEST_F(PostTextLayoutTest, StackedReplyLineCarriesNameBadgeAndTime) {
  TVQGameCommentItem reply;
  reply.sourceUName = "ab";
  reply.feedContent = "hi";
  CommentStackLayout layout(reply, 300, "cd");
  EXPECT_DOUBLE_EQ(layout.textHeight(), 25);
  auto line = layout.textWithText(layout.content, 16, post_text::kTextColor);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->string(), "ab cd :hi   2014-01-01 ");
  const ui::Color blue = ui::Color::rgb255(62, 120, 178);
  auto name = line->attributesAt(0);
  EXPECT_EQ(*name.color, blue);
  EXPECT_DOUBLE_EQ(name.font->pointSize(), 14);
  auto badge = line->attributesAt(3);
  EXPECT_EQ(*badge.color, ui::Color::white());
  ASSERT_TRUE(badge.backgroundBorder);
  EXPECT_EQ(badge.backgroundBorder->fillColor, blue);
  EXPECT_DOUBLE_EQ(badge.font->pointSize(), 12);
  auto text = line->attributesAt(7);
  EXPECT_EQ(*text.color, ui::Color::rgb255(85, 85, 85));
  EXPECT_DOUBLE_EQ(text.font->pointSize(), 14);
  auto time = line->attributesAt(line->length() - 2);
  EXPECT_EQ(*time.color, ui::Color::rgb255(170, 170, 170));
  EXPECT_DOUBLE_EQ(time.font->pointSize(), 11);

  // No text: nothing is measured, although a name, badge and time would show.
  reply.feedContent = ModelValue();
  EXPECT_DOUBLE_EQ(CommentStackLayout(reply, 300, "cd").textHeight(), 0);
}

TEST_F(PostTextLayoutTest, APostKeepsItsTextHeightPerWidthUntilItsTextChanges) {
  TVQGameFeedItem post;
  post.feedContent = "一二三四五六七";
  // Laid out at the whole-point width; the width answered is the one asked for.
  EXPECT_EQ(feedContentSize(post, 100.7), ui::Size(100.7, 50));
  EXPECT_EQ(feedContentSize(post, 200), ui::Size(200, 25));
  ASSERT_EQ(post.measures.size(), 2u);
  EXPECT_TRUE(post.measures.contains(100));
  // Asked again, the kept number answers without a new layout.
  post.measures[100].textHeight = 999;
  EXPECT_DOUBLE_EQ(feedContentSize(post, 100).height, 999);
  // A new text is measured again.
  post.feedContent = "一";
  EXPECT_DOUBLE_EQ(feedContentSize(post, 100).height, 25);
}

}  // namespace
