// The composer's editor (pictures for codes while typing, the change flag, the placeholder)
// and the comment bar's editor that grows line by line up to its limit.
#include <gtest/gtest.h>

#include "kestrel/uikit/text/place_holder_text_view.h"
#include "kestrel/uikit/text/vr_auto_height_text_view.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/emoticon_fixture.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

namespace input = ui::input;

class TextViewsTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    test::installEmoticonBundles(root());
  }
};

struct Heights : VRAutoHeightTextViewDelegate {
  std::vector<double> reported;
  void autoHeightTextViewDidChangeHeight(double height) override { reported.push_back(height); }
};

TEST_F(TextViewsTest, TheComposerTurnsTypedCodesIntoPicturesAndKnowsWhenThePlayerEdited) {
  auto editor = std::make_shared<PlaceHolderTextView>(ui::Rect(10, 10, 355, 275));
  window->addSubview(editor);
  editor->setText("草稿 [哈哈]");  // a draft put back in code
  EXPECT_EQ(editor->attributedText().utf16(), u"草稿 \uFFFC");
  EXPECT_FALSE(editor->textHasChanged());

  ASSERT_TRUE(editor->becomeFirstResponder());
  ASSERT_TRUE(input::typeText("#星际[电影]#"));
  EXPECT_TRUE(editor->textHasChanged());
  EXPECT_EQ(editor->attributedText().utf16(), u"草稿 \uFFFC\uFFFC星际");
  EXPECT_EQ(editor->selectedRange(), (ui::Range{7, 0}));  // just after the card

  // A backspace after the card selects it whole first, then removes it whole.
  ASSERT_TRUE(input::deleteBackward());
  EXPECT_EQ(editor->selectedRange(), (ui::Range{4, 3}));
  ASSERT_TRUE(input::deleteBackward());
  EXPECT_EQ(editor->text(), "草稿 \uFFFC");
  // The emoticon goes at once, and copying gives back what was typed.
  ASSERT_TRUE(input::typeText("a"));
  editor->selectAll();
  editor->copy();
  EXPECT_EQ(base::Pasteboard::general()->string(), "草稿 [哈哈]a");
  editor->setSelectedRange({4, 0});
  ASSERT_TRUE(input::deleteBackward());
  EXPECT_EQ(editor->text(), "草稿 a");

  editor->setPlaceHolder("说点什么吧...");
  editor->setPlaceHolder(std::nullopt);  // keeps the earlier one
  EXPECT_EQ(editor->placeholderAttributedText().string(), "说点什么吧...");
}

TEST_F(TextViewsTest, TheCommentEditorGrowsUpToItsLimitAndShrinksBack) {
  auto heights = std::make_shared<Heights>();
  auto editor = std::make_shared<VRAutoHeightTextView>(ui::Rect(10, 600, 300, 36));
  editor->setAutoHeightDelegate(heights);
  editor->setPlaceholder("写评论...");
  window->addSubview(editor);
  window->layoutIfNeeded();
  EXPECT_EQ(editor->placeholderLabel()->frame(), (ui::Rect(5, 0, 300, 36)));
  EXPECT_EQ(editor->placeholderLabel()->text(), "写评论...");

  ASSERT_TRUE(editor->becomeFirstResponder());
  const double line = editor->font().lineHeight();
  const double inset = editor->textContainerInset().top + editor->textContainerInset().bottom;
  const double bottom = editor->frame().maxY();
  for (int i = 2; i <= 5; ++i) ASSERT_TRUE(input::typeText("\nline " + std::to_string(i)));
  settle();
  // Two to four lines each grew it once; the fifth scrolls inside four lines' height.
  const double most = std::ceil(line * 4);
  ASSERT_EQ(heights->reported.size(), 3u);
  EXPECT_DOUBLE_EQ(heights->reported[0], std::ceil(2 * line + inset));
  EXPECT_DOUBLE_EQ(heights->reported.back(), most);
  EXPECT_DOUBLE_EQ(editor->frame().size.height, most);
  EXPECT_DOUBLE_EQ(editor->frame().maxY(), bottom);  // grew upwards
  EXPECT_DOUBLE_EQ(editor->contentOffset().y, editor->contentSize().height - most);  // at the bottom

  // Deleting back to one line shrinks it again, line by line, each height reported once.
  heights->reported.clear();
  while (editor->text().find('\n') != std::string::npos) ASSERT_TRUE(input::deleteBackward());
  settle();
  ASSERT_EQ(heights->reported.size(), 3u);
  EXPECT_DOUBLE_EQ(heights->reported[0], std::ceil(3 * line + inset));
  EXPECT_DOUBLE_EQ(heights->reported.back(), std::ceil(line + inset));
  EXPECT_DOUBLE_EQ(editor->frame().maxY(), bottom);
}

TEST_F(TextViewsTest, PicturesOfTheEditors) {
  ui::setFontBackend(nullptr);  // real glyphs
  auto page = ui::View::make(ui::Rect(0, 0, 375, 300));
  page->setBackgroundColor(ui::Color::white());
  window->addSubview(page);
  auto composer = std::make_shared<PlaceHolderTextView>(ui::Rect(10, 10, 355, 150));
  composer->setPlaceHolder("说点什么吧...");
  page->addSubview(composer);
  auto empty = std::make_shared<PlaceHolderTextView>(ui::Rect(10, 170, 355, 40));
  empty->setPlaceHolder("说点什么吧...");
  page->addSubview(empty);
  auto comment = std::make_shared<VRAutoHeightTextView>(ui::Rect(10, 250, 355, 36));
  comment->setBackgroundColor(ui::Color::white(0.95));
  page->addSubview(comment);
  window->layoutIfNeeded();

  ASSERT_TRUE(composer->becomeFirstResponder());
  ASSERT_TRUE(input::typeText("今天和@小明 一起看#星际[电影]# 很好看[哈哈][可爱]\n第二行 #话题# 继续写字，一直写到换行为止看看行距"));
  ASSERT_TRUE(comment->becomeFirstResponder());
  ASSERT_TRUE(input::typeText("评论第一行\n第二行"));
  settle();
  ASSERT_TRUE(ui::Renderer::writePNG(*page, test::picturePath("text_views_composer_and_comment"), 2));
  ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
}

}  // namespace
