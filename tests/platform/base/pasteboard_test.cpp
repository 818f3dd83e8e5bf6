/*
 * Tests the general pasteboard: each setter replaces earlier content of any kind and counts one
 * change, and relaunch() clears the pasteboard and the input-mode state.
 */
#include "platform/base/pasteboard.h"

#include <gtest/gtest.h>

#include "platform/base/input_mode.h"
#include "tests/support/fixture.h"

namespace {

class PasteboardTest : public test::KestrelTest {};

TEST_F(PasteboardTest, EachWriteReplacesTheContentAndCountsAChange) {
  auto board = base::Pasteboard::general();
  EXPECT_EQ(board->string(), std::nullopt);
  EXPECT_EQ(board->changeCount(), 0);
  board->setString("复制成功");
  EXPECT_EQ(board->string(), "复制成功");
  board->setStrings({"a", "b"});
  // With several strings, string() gives the first.
  EXPECT_EQ(board->string(), "a");
  EXPECT_EQ(board->strings(), (std::vector<std::string>{"a", "b"}));
  board->setImageData("\x89PNG");
  EXPECT_FALSE(board->hasStrings());
  EXPECT_EQ(board->imageData(), "\x89PNG");
  board->setString("a");
  EXPECT_FALSE(board->hasImages());
  board->setStrings({});
  EXPECT_EQ(board->string(), std::nullopt);
  // Five setters ran, so five changes, and setStrings({}) counts although it leaves nothing.
  EXPECT_EQ(board->changeCount(), 5);
}

TEST_F(PasteboardTest, PasteboardAndInputModeStartAfreshAfterAReset) {
  base::Pasteboard::general()->setString("left over");
  base::InputMode::setPrimaryLanguage(base::kInputLanguageEmoji);
  base::InputMode::setMarkedTextRange(base::Range{3, 2});
  EXPECT_EQ(base::InputMode::markedTextRange(), (base::Range{3, 2}));
  relaunch();
  EXPECT_EQ(base::Pasteboard::general()->string(), std::nullopt);
  EXPECT_EQ(base::Pasteboard::general()->changeCount(), 0);
  // After relaunch the primary language is back to "zh-Hans", not the emoji language set above.
  EXPECT_EQ(base::InputMode::primaryLanguage(), "zh-Hans");
  EXPECT_EQ(base::InputMode::markedTextRange(), std::nullopt);
}

}  // namespace
