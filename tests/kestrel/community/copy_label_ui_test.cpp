// The post text label: which links become chips and what a tap on each reports (an action
// link's payload is outside input: one that does not decode is plain text and reports
// nothing), emoticons with link recognition off, laying out once per text, and the copy menu.
#include <gtest/gtest.h>

#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/core/codec/encode_decode_helper.h"
#include "kestrel/core/models/message_models.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/emoticon_fixture.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using ui::Range;

// Puts the label's action-link prefix before the percent-escaped JSON, so each case can state its
// payload as readable JSON and expect that exact string back from a tap or a chip.
std::string actionLink(const std::string& json) {
  return action_link::prefix() + EncodeDecodeHelper::encodeToPercentEscapeString(json);
}

// Stands in as the label's delegate and keeps every reported link in tap order, so one comparison
// checks both which taps reported and in what order; taps that report nothing leave no entry.
struct Recorder : TVQGameCopyLabelDelegate {
  std::vector<std::string> links;
  void didClickedLink(const std::string& link) override { links.push_back(link); }
};

class CopyLabelTest : public test::UITest {
 protected:
  // Emoticon bundles go in before the label is made so "[可爱]" can turn into a picture; zero lines
  // lets the text wrap without limit, and adding the label to the window lets taps and long
  // presses reach it.
  void SetUp() override {
    UITest::SetUp();
    test::installEmoticonBundles(root());
    label = TVQGameCopyLabel::create(ui::Rect(10, 100, 355, 200));
    label->setNumberOfLines(0);
    label->responLabelDelegate = recorder;
    window->addSubview(label);
  }
  // The link each chip reports, and its caption (pictures left out), in text order.
  static std::vector<std::pair<std::string, std::string>> chips(const ui::AttributedString& text) {
    std::vector<std::pair<std::string, std::string>> out;
    text.enumerate(ui::TextAttribute::Highlight, text.range(), [&](const ui::TextAttributes& a, Range range, bool&) {
      if (!a.highlight || !a.highlight->userInfo.count("url")) return;
      std::u16string caption;
      const ui::AttributedString chip = text.substring(range);
      // Attachment characters are dropped one UTF-16 unit at a time, so a chip's picture never
      // shows up in the expected caption and only its words are compared.
      for (char16_t c : chip.utf16()) {
        if (c != ui::kAttachmentCharacter) caption += c;
      }
      out.emplace_back(a.highlight->userInfo.at("url"), ui::AttributedString::fromUTF16(caption).string());
    });
    return out;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<TVQGameCopyLabel> label;
};

TEST_F(CopyLabelTest, LinkPayloadsBecomeChipsOrStayText) {
  const std::string web = "http://news.example.cn/a/1";
  const std::string channel = actionLink(R"({"messageType":3,"description":"攻略频道","objectId":"8"})");
  const std::string user = actionLink(R"({"messageType":6,"description":"小明","objectId":"1001"})");
  const std::string page = actionLink(R"({"messageType":1,"description":"活动","url":"http://x.cn"})");
  const std::string typeAsText = actionLink(R"({"messageType":"4","description":"好帖"})");
  // A plus sign in the payload stands for a space.
  const std::string plus = action_link::prefix() + "%7B%22messageType%22%3A2%2C%22description%22%3A%22a+b%22%7D";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> chips;
  };
  // An empty chip list means the payload must not decode: no chip is made and the text is checked
  // verbatim below.
  const std::vector<Case> cases = {
      {"ordinary address", "看 " + web, {{web, "网页连接"}}},
      {"channel", channel, {{channel, "攻略频道"}}},
      {"user: an at sign and the name, not a mention again", user + " 好", {{user, "@小明"}}},
      {"web page", page, {{page, "活动"}}},
      {"type as a text", typeAsText, {{typeAsText, "好帖"}}},
      {"plus is a space", plus, {{plus, "a b"}}},
      {"two addresses after an action link", channel + " " + web + " http://b.cn/2",
       {{channel, "攻略频道"}, {web, "网页连接"}, {"http://b.cn/2", "网页连接"}}},
      {"bad escape", action_link::prefix() + "%ZZ%7B", {}},
      {"not JSON", action_link::prefix() + "hello", {}},
      {"cut-off JSON", action_link::prefix() + "%7B%22messageType%22%3A3", {}},
      {"an array", actionLink(R"([3,"x"])"), {}},
      {"no type", actionLink(R"({"description":"x"})"), {}},
      {"type out of range", actionLink(R"({"messageType":9,"description":"x"})"), {}},
      {"type not a number", actionLink(R"({"messageType":"3x","description":"x"})"), {}},
      {"bad link before a good address", action_link::prefix() + "hello " + web, {{web, "网页连接"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto styled = label->textWithText(c.text, 16, ui::Color::black());
    ASSERT_TRUE(styled.has_value());
    EXPECT_EQ(chips(*styled), c.chips);
    // Every character of an undecodable link stays as it was typed.
    if (c.chips.empty()) {
      EXPECT_EQ(styled->string(), c.text);
    }
  }
  // Decodes a link directly: the channel payload yields its objectId, while an ordinary web
  // address decodes to nothing.
  auto decoded = action_link::messageItem(channel);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->objectId, "8");
  EXPECT_FALSE(action_link::messageItem(web));
}

TEST_F(CopyLabelTest, ATapOnAChipReportsItsOwnLinkAndTopicsReportNothing) {
  const std::string channel = actionLink(R"({"messageType":3,"description":"频道"})");
  // Three highlights come out of this text (topic, channel chip, address), but only the two with a
  // link report, so the recorder must end with exactly those two, in text order.
  label->setText("#话题# " + channel + " 和 http://a.cn/1");
  runUntilIdle();
  auto layout = label->textLayout();
  ASSERT_TRUE(layout);
  const ui::AttributedString& text = layout->text();
  // Taps the middle of the range's first line box, turned into a screen point, then runs the loop
  // so the report lands before the next tap.
  auto tapRange = [&](Range range) {
    ui::Rect box = layout->rectsForRange(range).front();
    ui::input::tapAt(ui::input::screenPoint(*label, ui::Point(box.midX(), box.midY())));
    runUntilIdle();
  };
  std::vector<Range> ranges;
  text.enumerate(ui::TextAttribute::Highlight, text.range(), [&](const ui::TextAttributes& a, Range range, bool&) {
    if (a.highlight) ranges.push_back(range);
  });
  ASSERT_EQ(ranges.size(), 3u);
  for (Range range : ranges) tapRange(range);
  EXPECT_EQ(recorder->links, (std::vector<std::string>{channel, "http://a.cn/1"}));
}

TEST_F(CopyLabelTest, EmoticonsWithoutLinkRecognitionAndOneLayoutPerText) {
  // With recognition off, the address and the topic stay plain text with no highlight, while the
  // emoticon still becomes a single object-replacement character.
  label->enableRegexText = false;
  auto styled = label->textWithText("http://a.cn #t# [可爱]", 16, ui::Color::black());
  EXPECT_EQ(styled->utf16(), u"http://a.cn #t# \uFFFC");
  EXPECT_FALSE(styled->hasAttribute(ui::TextAttribute::Highlight, styled->range()));

  label->setText("一行字");
  auto first = label->textLayout();
  EXPECT_DOUBLE_EQ(label->textHeight(), 25);
  // The same text set twice must give back the very same layout object, so each text is laid out
  // once; an empty text measures zero in height.
  label->setText("一行字");
  EXPECT_EQ(label->textLayout(), first);
  label->setText("");
  EXPECT_DOUBLE_EQ(label->textHeight(), 0);
}

TEST_F(CopyLabelTest, ALongPressOffersCopyWithAVeil) {
  label->setText("复制这段话");
  runUntilIdle();
  // A half-second press brings up a menu with only "复制" and a veil over the label; tapping it
  // copies the whole text and takes the veil away.
  ui::input::longPress(label, 0.5);
  runUntilIdle();
  ASSERT_TRUE(ui::PopupMenu::isShowing());
  ASSERT_EQ(ui::PopupMenu::itemButtons().size(), 1u);
  EXPECT_EQ(ui::PopupMenu::itemButtons()[0]->currentTitle(), "复制");
  EXPECT_TRUE(label->maskView()->superview());
  ui::input::tap(ui::PopupMenu::itemButtons()[0]);
  runUntilIdle();
  EXPECT_EQ(base::Pasteboard::general()->string(), "复制这段话");
  EXPECT_FALSE(label->maskView()->superview());

  // Without the menu nothing shows.
  label->shouldShowMenu = false;
  // With shouldShowMenu off, the same press must leave no menu showing.
  ui::input::longPress(label, 0.5);
  runUntilIdle();
  EXPECT_FALSE(ui::PopupMenu::isShowing());
}

}  // namespace
