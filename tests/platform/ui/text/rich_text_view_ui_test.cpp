/*
 * Drives a RichTextView inside a key window through typed input and editing calls. A
 * RecordingParser turns each "[s]" into one bound attachment and logs the text and selection it
 * was given. The fixture observes the text-did-change notification to count posted edits, so tests
 * can tell edits made in code from those that notify. The tests cover the parser's view of each
 * edit, bound-range deletion, copying the backed codes back out, and a delegate refusing an edit.
 */
#include "platform/ui/text/rich_text_view.h"

#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "platform/base/text.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

using ui::AttributedString;
using ui::Range;

// Replaces "[s]" by one bound attachment backed by the code, as the composer's parser does,
// moving the selection with the text; records what it was called with.
struct RecordingParser : ui::TextParser {
  std::vector<std::pair<std::string, Range>> calls;
  bool confirm = false;
  bool parseText(AttributedString& text, Range* selected) override {
    // A null selection is logged with location kNotFound, so calls without one stay
    // distinguishable.
    calls.emplace_back(text.string(), selected ? *selected : Range{base::kNotFound, 0});
    bool changed = false;
    // Searches again from the start after each replacement, since replacing changes the text. Each
    // pass removes one "[s]", so the loop ends.
    for (size_t at = text.string().find("[s]"); at != std::string::npos; at = text.string().find("[s]")) {
      // find gives a byte offset, but the range needs a UTF-16 index, and the two differ once
      // multi-byte characters come earlier.
      Range code{base::text::utf16Index(text.string(), at), 3};
      auto attachment = std::make_shared<ui::TextAttachment>();
      attachment->width = 16;
      AttributedString picture = AttributedString::attachmentString(attachment, ui::Font::system(16));
      picture.setBackedString(std::make_shared<ui::TextBackedString>(ui::TextBackedString{"[s]"}));
      picture.setBinding(std::make_shared<ui::TextBinding>(ui::TextBinding{confirm}));
      text.replace(code, picture);
      // Three code units become one, so a caret at or after the code's end moves back 2. A caret
      // inside the code is left as it is.
      if (selected && selected->location >= code.end()) selected->location -= 2;
      changed = true;
    }
    return changed;
  }
};

class RichTextViewTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    window = ui::Window::make(ui::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    view = ui::RichTextView::make(ui::Rect(0, 100, 300, 100));
    window->addSubview(view);
    parser = std::make_shared<RecordingParser>();
    view->setTextParser(parser);
    token = base::NotificationCenter::defaultCenter().addObserver(
        ui::kRichTextViewTextDidChangeNotification, nullptr, [this](const base::Notification&) { ++changes; });
    // Cleared so each test counts only its own parser calls.
    parser->calls.clear();
  }
  void TearDown() override {
    // Removed before teardown because the observer's block captures this fixture.
    base::NotificationCenter::defaultCenter().removeObserver(token);
    KestrelTest::TearDown();
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::RichTextView> view;
  std::shared_ptr<RecordingParser> parser;
  base::NotificationCenter::Token token;
  int changes = 0;
};

TEST_F(RichTextViewTest, TheParserSeesEveryEditWithTheSelection) {
  view->setText("hello");  // set in code: parsed, not posted
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(parser->calls.size(), 1u);
  EXPECT_EQ(parser->calls[0].second, (Range{5, 0}));

  ASSERT_TRUE(view->becomeFirstResponder());
  view->setSelectedRange({2, 0});
  ASSERT_TRUE(ui::input::typeText("ab"));
  // Each typed character is one edit and one parser call: "heallo" with the caret at 3, then
  // "heabllo" with the caret at 4.
  ASSERT_EQ(parser->calls.size(), 3u);
  EXPECT_EQ(parser->calls[1], (std::pair<std::string, Range>{"heallo", {3, 0}}));
  EXPECT_EQ(parser->calls[2], (std::pair<std::string, Range>{"heabllo", {4, 0}}));

  view->replaceRange({0, 2}, "[s]");  // the parser shrinks the code to one character
  EXPECT_EQ(parser->calls.back(), (std::pair<std::string, Range>{"[s]abllo", {3, 0}}));
  EXPECT_EQ(view->text(), "\uFFFC" "abllo");
  EXPECT_EQ(view->selectedRange(), (Range{1, 0}));
  // The two typed characters and replaceRange posted changes; setText did not.
  EXPECT_EQ(changes, 3);
}

TEST_F(RichTextViewTest, BoundRangesDeleteAsOneUnit) {
  ASSERT_TRUE(view->becomeFirstResponder());
  view->insertText("a[s]");
  EXPECT_EQ(view->text(), "a\uFFFC");
  ASSERT_TRUE(ui::input::deleteBackward());
  EXPECT_EQ(view->text(), "a");

  parser->confirm = true;
  view->insertText("[s]");
  ui::input::deleteBackward();  // first selects the bound range
  EXPECT_EQ(view->text(), "a\uFFFC");
  // With confirm set, the first backspace selects the attachment at index 1 instead of removing
  // it.
  EXPECT_EQ(view->selectedRange(), (Range{1, 1}));
  ui::input::deleteBackward();
  EXPECT_EQ(view->text(), "a");
  view->insertText("😀");
  ui::input::deleteBackward();  // a surrogate pair goes whole
  EXPECT_EQ(view->text(), "a");
}

TEST_F(RichTextViewTest, CopyGivesPlainTextWithTheTypedCodes) {
  view->setAllowsCopyAttributedString(false);
  view->setText("x[s]y");
  view->selectAll();
  view->copy();
  EXPECT_EQ(base::Pasteboard::general()->string(), "x[s]y");
  // After parsing, the text is "x", the attachment, "y", so range 1–2 covers the attachment and
  // "y". Cutting writes the attachment out as its code "[s]".
  view->setSelectedRange({1, 2});
  view->cut();
  EXPECT_EQ(view->text(), "x");
  EXPECT_EQ(base::Pasteboard::general()->string(), "[s]y");
}

TEST_F(RichTextViewTest, ShouldChangeCanRefuseAnEdit) {
  struct Refusing : ui::RichTextViewDelegate {
    bool textViewShouldChangeText(ui::RichTextView&, Range, const std::string& text) override { return text != "!"; }
  };
  auto delegate = std::make_shared<Refusing>();
  view->setDelegate(delegate);
  view->becomeFirstResponder();
  // Typing sends one character per edit, so only the "!" is refused.
  ui::input::typeText("a!b");
  EXPECT_EQ(view->text(), "ab");
}

}  // namespace
