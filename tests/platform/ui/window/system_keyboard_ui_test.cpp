// The drawn keyboard types into the first responder through taps on its keys, as the
// hardware keyboard does, and the editing text input shows a caret that blinks on the run
// loop's clock.
#include <gtest/gtest.h>

#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

class SystemKeyboardTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    root = ViewController::make();
    root->view()->setBackgroundColor(Color::white());
    window->setRootViewController(root);
  }
  std::shared_ptr<SystemKeyboardView> keyboard() {
    return std::dynamic_pointer_cast<SystemKeyboardView>(Keyboard::shared().systemKeyboardView());
  }
  // Taps the key that types or is labelled `text` on the page the keyboard shows.
  void press(const std::string& text) {
    auto k = keyboard();
    ASSERT_TRUE(k);
    auto key = k->key(text);
    ASSERT_TRUE(key) << text;
    input::tapAt(input::screenPoint(*k, key->frame.center()));
    advance(0.1);
  }
  void pressAll(const std::vector<std::string>& keys) {
    for (const auto& key : keys) press(key);
  }
  ViewControllerPtr root;
};

TEST_F(SystemKeyboardTest, KeysTypeIntoTheFirstResponder) {
  auto field = TextField::make(Rect(20, 100, 335, 36));
  root->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(keyboard());

  // Shift capitalises one letter; the numbers page types digits and punctuation, "ABC" goes
  // back; space; delete removes the last character.
  pressAll({"shift", "H", "i", "space", "123", "4", "2", "?", "ABC", "o", "k", "delete"});
  EXPECT_EQ(field->text(), "Hi 42?o");
  EXPECT_FALSE(keyboard()->isShifted());
  EXPECT_FALSE(keyboard()->showsNumbers());
  // A tap in the gap between two keys goes to the nearer one.
  auto q = keyboard()->key("q")->frame, w = keyboard()->key("w")->frame;
  input::tapAt(input::screenPoint(*keyboard(), Point(q.maxX() + 1, q.midY())));
  input::tapAt(input::screenPoint(*keyboard(), Point(w.minX() - 1, w.midY())));
  EXPECT_EQ(field->text(), "Hi 42?oqw");

  // Return reaches the responder as the hardware key does: the field asks should-return and
  // ends editing for the listener, a text view takes a line break.
  int returned = 0;
  field->addTarget([&](Control&, const Event*) { ++returned; }, ControlEvent::EditingDidEndOnExit);
  press("return");
  EXPECT_EQ(returned, 1);
  auto view = std::make_shared<TextView>(Rect(20, 160, 335, 100));
  root->view()->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  pressAll({"a", "return", "b"});
  EXPECT_EQ(view->text(), "a\nb");
}

// The return key says what the input taking the typing asks for, and still returns.
TEST_F(SystemKeyboardTest, TheReturnKeySaysWhatTheInputAsksFor) {
  const std::pair<ReturnKeyType, const char*> cases[] = {
      {ReturnKeyType::Default, "return"}, {ReturnKeyType::Send, "send"},     {ReturnKeyType::Search, "search"},
      {ReturnKeyType::Google, "search"},  {ReturnKeyType::Done, "done"},     {ReturnKeyType::Next, "next"},
  };
  for (const auto& [type, label] : cases) {
    SCOPED_TRACE(label);
    auto field = TextField::make(Rect(20, 100, 335, 36));
    field->setReturnKeyType(type);
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(keyboard()->key(label));
    if (type != ReturnKeyType::Default) {
      EXPECT_FALSE(keyboard()->key("return"));
    }
    int returned = 0;
    field->addTarget([&](Control&, const Event*) { ++returned; }, ControlEvent::EditingDidEndOnExit);
    press(label);
    EXPECT_EQ(returned, 1);
    field->removeFromSuperview();
  }
}

TEST_F(SystemKeyboardTest, TheEditingCaretBlinksAndShowsWhileTyping) {
  auto field = TextField::make(Rect(20, 100, 335, 36));
  field->setBorderStyle(TextBorderStyle::RoundedRect);
  root->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  auto caretInk = [&] {
    auto image = Renderer::renderScreen(1);
    Rect caret = field->convertRectTo(field->caretRect(), nullptr);
    int ink = 0;
    for (int y = int(caret.minY()) + 2; y < int(caret.maxY()) - 2; ++y) {
      RGBA p = image->pixel(int(caret.minX()) + 1, y);
      if (p.b > 150 && p.r < 120) ++ink;  // the tint's blue
    }
    return ink;
  };
  EXPECT_TRUE(field->showsCaret());
  EXPECT_GT(caretInk(), 5);
  advance(0.6);
  EXPECT_FALSE(field->showsCaret());
  EXPECT_EQ(caretInk(), 0);
  advance(0.5);
  EXPECT_TRUE(field->showsCaret());
  // Typing shows it at once, after the new text.
  advance(0.5);
  ASSERT_TRUE(input::typeText("abc"));
  EXPECT_TRUE(field->showsCaret());
  EXPECT_GT(field->caretRect().minX(), field->textRect().minX() + 10);
  EXPECT_GT(caretInk(), 5);
  // Resigning hides it for good.
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(field->showsCaret());
  EXPECT_EQ(caretInk(), 0);

  auto view = std::make_shared<TextView>(Rect(20, 160, 335, 100));
  root->view()->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(view->showsCaret());
  advance(0.6);
  EXPECT_FALSE(view->showsCaret());
  ASSERT_TRUE(input::typeText("y"));
  EXPECT_TRUE(view->showsCaret());
}

}  // namespace
