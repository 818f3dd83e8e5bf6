// The composer as its writer sees it: the toolbar rides on the keyboard and on the panel it
// opens, the text ends above them, and dragging puts both away.
#include <functional>

#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

constexpr double kComposerScreen = 667;

class ComposerTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    composer = std::make_shared<TVQGamePostTweetViewController>();
    composer->targetID = "1";
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    runUntilIdle();
    root->presentViewController(std::make_shared<TVQBaseNavigationController>(composer), false);
    settle();
  }

  ui::Rect onScreen(const ui::ViewPtr& view) const { return view->convertRectTo(view->bounds(), nullptr); }
  void tapToolbar(long index) {
    ui::input::tap(composer->keyBoardToolBar()->buttons()[static_cast<size_t>(index)]);
    settle();
  }

  std::shared_ptr<TVQGamePostTweetViewController> composer;
};

TEST_F(ComposerTest, TheToolbarRidesOnTheKeyboardAndOnEachPanel) {
  // Opened with the keyboard up: the toolbar on it, the text ending 20 above the toolbar.
  ASSERT_TRUE(composer->textView()->isFirstResponder());
  const double keyboardTop = kComposerScreen - ui::Keyboard::kSystemKeyboardHeight;
  EXPECT_DOUBLE_EQ(onScreen(composer->keyBoardToolBar()).maxY(), keyboardTop);
  EXPECT_DOUBLE_EQ(onScreen(composer->textView()).height(),
                   kComposerScreen - ui::Keyboard::kSystemKeyboardHeight - 64 - BHKeyBoardToolbar::kHeight - 20);

  // Each panel comes up with the toolbar on it.
  auto panels = composer->keyboardPanel();
  const std::map<long, ui::ViewPtr> shown{{BHKeyBoard::kPicturePanel, panels->imageSelectView()},
                                          {BHKeyBoard::kEmoticonPanel, panels->emojiInputView()},
                                          {BHKeyBoard::kVoicePanel, panels->recorderView()}};
  for (long index : {BHKeyBoard::kEmoticonPanel, BHKeyBoard::kPicturePanel, BHKeyBoard::kVoicePanel}) {
    tapToolbar(index);
    EXPECT_FALSE(composer->textView()->isFirstResponder()) << index;
    ui::Rect panel = onScreen(composer->keyboardPanel());
    EXPECT_DOUBLE_EQ(panel.maxY(), kComposerScreen) << index;
    EXPECT_DOUBLE_EQ(onScreen(composer->keyBoardToolBar()).maxY(), panel.minY()) << index;
    EXPECT_EQ(panels->shownPanel(), shown.at(index)) << index;
  }

  // The selected button again: the keyboard comes back over the panel, the toolbar on it.
  tapToolbar(BHKeyBoard::kVoicePanel);
  EXPECT_TRUE(composer->textView()->isFirstResponder());
  EXPECT_DOUBLE_EQ(onScreen(composer->keyBoardToolBar()).maxY(), keyboardTop);

  // Dragging the page puts the keyboard and the panel away; the toolbar stays at the bottom.
  composer->scrollViewWillBeginDragging(*composer->scrollView());
  settle();
  EXPECT_FALSE(composer->textView()->isFirstResponder());
  EXPECT_GE(onScreen(composer->keyboardPanel()).minY(), kComposerScreen);
  EXPECT_DOUBLE_EQ(onScreen(composer->keyBoardToolBar()).maxY(), kComposerScreen);
  EXPECT_DOUBLE_EQ(onScreen(composer->textView()).height(), kComposerScreen - 64 - BHKeyBoardToolbar::kHeight - 40);
}

// The properties a comment bar's owner may set by name: each reaches the composer, a name it has
// not (or a type that is no number) is refused and changes nothing.
TEST_F(ComposerTest, EveryPropertyTheComposerHasCanBeSetByItsName) {
  const struct {
    const char* key;
    const char* value;
    bool taken;
    std::function<bool()> shows;
  } cases[] = {
      {"tweetType", "1", true, [&] { return composer->tweetType == 1; }},
      {"tweetType", "comment", false, [&] { return composer->tweetType == 1; }},
      {"targetID", "7", true, [&] { return composer->targetID == "7"; }},
      {"to_comment_ID", "12", true, [&] { return composer->to_comment_ID == "12"; }},
      {"isInDraftBox", "1", true, [&] { return composer->isInDraftBox; }},
      {"tweetID", "tweet-9", true, [&] { return composer->tweetID == "tweet-9"; }},
      {"placeHolderString", "回复 3楼", true, [&] { return composer->textView()->placeHolder() == "回复 3楼"; }},
      {"colour", "red", false, [] { return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    EXPECT_EQ(composer->setValueForKey(c.key, c.value), c.taken);
    EXPECT_TRUE(c.shows());
  }
}

}  // namespace
