/*
 * Drives a RichTextLabel with simulated touches. Taps and long presses on highlight ranges call
 * the label's actions, and the pressed highlight shows its border fill only while the finger is
 * down. The height that a standalone layout reports for a row matches what the label sizes and
 * lays out to.
 */
#include "platform/ui/text/rich_text_label.h"

#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

using ui::AttributedString;
using ui::Range;

class RichTextLabelTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // A fixed-advance font makes character positions predictable, which at() relies on.
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
    window = ui::Window::make(ui::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    label = ui::RichTextLabel::make(ui::Rect(10, 100, 200, 80));
    label->setTextVerticalAlignment(ui::TextVerticalAlignment::Top);
    label->setNumberOfLines(0);
    label->setUserInteractionEnabled(true);
    window->addSubview(label);
    ui::TextAttributes a;
    a.font = ui::Font::system(16);
    // 24 characters at 8 points each fit in the 200-point width, so the whole text stays on the
    // first line.
    AttributedString text("see http://t.cn and @amy", a);  // "see " | link 4..15 | " and " | mention 20..24
    link = std::make_shared<ui::TextHighlight>();
    link->userInfo["url"] = "http://t.cn";
    auto border = std::make_shared<ui::TextBorder>();
    border->fillColor = ui::Color(1, 0, 0, 1);
    link->backgroundBorder = border;
    text.setHighlight(link, Range{4, 11});
    mention = std::make_shared<ui::TextHighlight>();
    mention->userInfo["at"] = "amy";
    text.setHighlight(mention, Range{20, 4});
    label->setAttributedText(text);
    // Each highlight holds one userInfo entry, so its first value names the highlight that was
    // tapped.
    label->setHighlightTapAction([this](ui::View&, const AttributedString& t, Range r, ui::Rect) {
      taps.push_back(t.attributesAt(r.location).highlight->userInfo.begin()->second);
    });
    label->setHighlightLongPressAction([this](ui::View&, const AttributedString&, Range r, ui::Rect) {
      longPresses.push_back(r);
    });
  }
  // A character's centre on the screen: 8 points a character on the first line of 20.
  ui::Point at(size_t index) const { return ui::input::screenPoint(*label, ui::Point(index * 8.0 + 4, 10)); }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::RichTextLabel> label;
  std::shared_ptr<ui::TextHighlight> link, mention;
  std::vector<std::string> taps;
  std::vector<Range> longPresses;
};

TEST_F(RichTextLabelTest, TapsReportTheHighlightUnderTheFinger) {
  // Index 6 lies in the link and index 21 in the mention.
  ui::input::tapAt(at(6));
  ui::input::tapAt(at(21));
  ui::input::tapAt(at(1));  // plain text: nothing
  EXPECT_EQ(taps, (std::vector<std::string>{"http://t.cn", "amy"}));
  // The press is held 0.8 seconds and is reported with the link's full range.
  ui::input::longPressAt(at(8), 0.8);
  EXPECT_EQ(longPresses, (std::vector<Range>{{4, 11}}));
  EXPECT_EQ(taps.size(), 2u);  // a long press is no tap
}

TEST_F(RichTextLabelTest, ThePressedLookShowsWhileTheFingerIsOnTheHighlight) {
  ui::input::drag({at(6), at(7)}, 0.1);  // ends without a pressed highlight left
  EXPECT_EQ(label->pressedHighlight(), nullptr);
  // Hold the finger down: begin a touch through a long press that we inspect half way.
  auto pressedPixel = [&] {
    auto image = ui::Renderer::render(*label, 1);
    // At scale 1, x 52 is the centre of character 6, inside the link, where its red border fill
    // would show.
    return image->pixel(6 * 8 + 4, 2);
  };
  EXPECT_NE(pressedPixel(), (ui::RGBA{255, 0, 0, 255}));
  bool sawPressed = false;
  // Runs half way through the 0.4-second press, while the finger is still down.
  base::RunLoop::main().after(0.2, [&] {
    sawPressed = label->pressedHighlight() == link && pressedPixel() == ui::RGBA{255, 0, 0, 255};
  });
  ui::input::longPressAt(at(6), 0.4);
  EXPECT_TRUE(sawPressed);
  EXPECT_EQ(label->pressedHighlight(), nullptr);
}

TEST_F(RichTextLabelTest, ListHeightEqualsTheLabelsLaidOutHeight) {
  // What a list computes for a row and what the label lays out are the same number.
  ui::setFontBackend(nullptr);  // real glyphs
  ui::TextAttributes a;
  a.font = ui::Font::system(16);
  AttributedString post("今天的活动奖励已经发放，大家快去领取吧！#新版本爆料# 有没有一起组队的朋友？@小鹿同学", a);
  // The same modifier goes to the container and to the label, so both set lines to 25 points.
  auto modifier = std::make_shared<ui::FixedLineHeightModifier>(25);
  ui::TextContainer container = ui::TextContainer::withWidth(343);
  container.linePositionModifier = modifier;
  double listHeight = ui::RichTextLayout::layout(container, post)->textBoundingSize().height;

  auto copy = ui::RichTextLabel::make(ui::Rect(0, 0, 343, 10));
  copy->setNumberOfLines(0);
  copy->setLinePositionModifier(modifier);
  copy->setAttributedText(post);
  // Measured at the list's width of 343.
  EXPECT_EQ(copy->sizeThatFits(ui::Size(343, 0)).height, listHeight);
  copy->setFrame(ui::Rect(0, 0, 343, listHeight));
  EXPECT_EQ(copy->textLayout()->textBoundingSize().height, listHeight);
  // Every line is 25 points tall, so the total is a whole number of lines, and the post wraps to
  // at least two.
  EXPECT_EQ(std::fmod(listHeight, 25), 0);
  EXPECT_GE(listHeight, 50);
}

}  // namespace
