// The timed text notice: which texts are its label and which its detail, and how long each
// stays. Characters are counted as a reader sees them.
#include "kestrel/core/views/text_notice.h"

#include <gtest/gtest.h>

#include "platform/ui/components/progress_hud.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using TextNoticeTest = test::UITest;

std::string noticeRepeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(TextNoticeTest, FewerThanSixteenCharactersAreTheLabelForTwoSecondsMoreTheDetailForThree) {
  struct Case {
    const char* name;
    std::string text;
    bool label;
  };
  const Case cases[] = {
      {"short Chinese", "音频过短", true},
      {"15 Chinese", noticeRepeated("音", 15), true},
      {"16 Chinese", noticeRepeated("音", 16), false},
      // Two UTF-16 units each, one character on the screen.
      {"15 emoji", noticeRepeated("\U0001F600", 15), true},
      // A flag is two code points; an accent joins its letter.
      {"15 flags", noticeRepeated("\U0001F1E8\U0001F1F3", 15), true},
      {"15 accented letters", noticeRepeated("e\u0301", 15), true},
      {"16 accented letters", noticeRepeated("e\u0301", 16), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ProgressHUD::hideAllHUDsForView(window, false);
    showTextNoticeOnKeyWindow(c.text);
    auto hud = ui::ProgressHUD::HUDForView(window);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText().value_or(""), c.label ? c.text : "");
    EXPECT_EQ(hud->detailsLabelText().value_or(""), c.label ? "" : c.text);

    advance(c.label ? 1.9 : 2.9);
    EXPECT_EQ(ui::ProgressHUD::HUDForView(window), hud);
    advance(0.2 + ui::ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(window)) << "the notice is removed once it has hidden";
  }
}

}  // namespace
