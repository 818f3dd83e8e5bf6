// The keyboard's input click sounds through the loudspeaker stand-in only for a keyboard view
// that asks for it.
#include <gtest/gtest.h>

#include "platform/media/audio/sound_output.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/window/keyboard.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// A keyboard-sized view whose enableInputClicksWhenVisible answer is fixed at construction. It
// lets each case choose whether clicks are wanted.
class KeyPad : public View, public InputViewAudioFeedback {
 public:
  explicit KeyPad(bool clicks) : View(Rect(0, 0, 375, 216)), clicks_(clicks) {}
  bool enableInputClicksWhenVisible() const override { return clicks_; }

 private:
  bool clicks_;
};

class InputClickTest : public test::UITest {};

TEST_F(InputClickTest, ClicksSoundOnlyWhileAKeyboardViewThatWantsThemShows) {
  // Installs the click sound so that a wanted click reaches SoundOutput.
  media::installInputClickSound();
  struct Case {
    const char* name;
    ViewPtr inputView, accessoryView;
    bool focused;
    size_t clicks;
  };
  // A click is expected only when the view is focused and either its input view or its accessory
  // view is a KeyPad asking for clicks.
  const Case cases[] = {
      {"custom keyboard with clicks", std::make_shared<KeyPad>(true), nullptr, true, 1},
      {"accessory with clicks", nullptr, std::make_shared<KeyPad>(true), true, 1},
      {"custom keyboard without clicks", std::make_shared<KeyPad>(false), nullptr, true, 0},
      {"system keyboard", nullptr, nullptr, true, 0},
      {"keyboard hidden", std::make_shared<KeyPad>(true), nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the played-sound record so each case counts only its own click.
    media::SoundOutput::clear();
    auto view = TextView::make(Rect(0, 0, 200, 40));
    view->setInputView(c.inputView);
    view->setInputAccessoryView(c.accessoryView);
    window->addSubview(view);
    if (c.focused) {
      ASSERT_TRUE(view->becomeFirstResponder());
    }
    size_t before = Keyboard::shared().inputClickCount();
    Keyboard::shared().playInputClick();
    EXPECT_EQ(Keyboard::shared().inputClickCount() - before, c.clicks);
    auto played = media::SoundOutput::played();
    ASSERT_EQ(played.size(), c.clicks);
    if (c.clicks) {
      EXPECT_EQ(played[0].source, media::kInputClickSource);
      EXPECT_GT(played[0].to, 0);
    }
    // Resigning and removing the view stops its keyboard from carrying over into the next case.
    view->resignFirstResponder();
    view->removeFromSuperview();
  }
}

}  // namespace
