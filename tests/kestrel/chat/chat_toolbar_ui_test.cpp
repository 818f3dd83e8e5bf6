// The chat toolbar: it never gets lower than one line of text, grows upwards with the text up
// to 150 points of text height and back, sends on the return key (keyboard stays) and on the
// send button (keyboard goes, an empty text too), and makes room for the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/chat/screens/bh_chat_toolbar.h"
#include "platform/base/notification_center.h"
#include "platform/base/text.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ToolbarRecorder : public BHChatToolbarDelegate {
 public:
  void chatToolbarDidChangeFrameToHeight(double height) override { heights.push_back(height); }
  bool answersDidSendText() const override { return true; }
  void didSendText(const std::string& text) override { sent.push_back(text); }
  std::vector<double> heights;
  std::vector<std::string> sent;
};

class ChatToolbarTest : public test::UIKitTest {
 protected:
  std::shared_ptr<BHChatToolbar> placeToolbar(double height = BHChatToolbar::kDefaultHeight) {
    auto toolbar = BHChatToolbar::make(ui::Rect(0, 600, 375, height), 0);
    toolbar->setDelegate(recorder);
    window->addSubview(toolbar);
    window->layoutIfNeeded();
    return toolbar;
  }
  std::shared_ptr<ToolbarRecorder> recorder = std::make_shared<ToolbarRecorder>();
};

TEST_F(ChatToolbarTest, ItsHeightStaysBetweenOneLineAndTheTextLimit) {
  auto toolbar = placeToolbar(30);
  EXPECT_EQ(toolbar->frame(), ui::Rect(0, 600, 375, 46));
  EXPECT_DOUBLE_EQ(toolbar->previousTextViewContentHeight(), 36);
  // The plain layout: the send button at the right, the text view up to it.
  EXPECT_EQ(toolbar->moreButton()->frame(), ui::Rect(375 - 57, 5, 49, 36));
  EXPECT_DOUBLE_EQ(toolbar->inputTextView()->frame().minX(), 8);
  EXPECT_DOUBLE_EQ(toolbar->inputTextView()->frame().maxX(), 375 - 65);
  EXPECT_EQ(*toolbar->moreButton()->title(ui::ControlState::Normal), "发送");

  ASSERT_TRUE(toolbar->inputTextView()->becomeFirstResponder());
  settle();
  recorder->heights.clear();
  const double bottom = toolbar->frame().maxY();
  // Typing until the text would need far more than 150 points.
  while (toolbar->_getTextViewContentH(*toolbar->inputTextView()) < 200) {
    ASSERT_TRUE(ui::input::typeText(std::string(20, 'a')));
  }
  settle();
  EXPECT_DOUBLE_EQ(toolbar->previousTextViewContentHeight(), 150);
  EXPECT_DOUBLE_EQ(toolbar->toolbarView()->frame().height(), 160);
  EXPECT_DOUBLE_EQ(toolbar->frame().maxY(), bottom);  // grew upwards
  ASSERT_FALSE(recorder->heights.empty());
  EXPECT_DOUBLE_EQ(recorder->heights.back(), toolbar->frame().height());
  for (size_t i = 1; i < recorder->heights.size(); ++i) EXPECT_GT(recorder->heights[i], recorder->heights[i - 1]);

  // Deleting back to one line gives the one-line toolbar again.
  while (base::text::utf16Length(toolbar->inputTextView()->text()) > 3) ASSERT_TRUE(ui::input::deleteBackward(20));
  settle();
  EXPECT_DOUBLE_EQ(toolbar->previousTextViewContentHeight(), 36);
  EXPECT_DOUBLE_EQ(toolbar->toolbarView()->frame().height(), 46);
  EXPECT_DOUBLE_EQ(toolbar->frame().maxY(), bottom);
}

TEST_F(ChatToolbarTest, ReturnSendsAndKeepsTheKeyboardTheButtonSendsAndLowersIt) {
  auto toolbar = placeToolbar();
  ASSERT_TRUE(toolbar->inputTextView()->becomeFirstResponder());
  settle();
  ASSERT_TRUE(ui::input::typeText("你好"));
  EXPECT_EQ(*toolbar->moreButton()->backgroundColor(), ui::Color::rgb255(51, 194, 190));
  ASSERT_TRUE(ui::input::typeText("\n"));
  settle();
  EXPECT_EQ(recorder->sent, (std::vector<std::string>{"你好"}));
  EXPECT_EQ(toolbar->inputTextView()->text(), "");
  EXPECT_TRUE(toolbar->inputTextView()->isFirstResponder());
  EXPECT_TRUE(toolbar->isShowButtomView());  // the keyboard's room stays

  ASSERT_TRUE(ui::input::tap(toolbar->moreButton()));
  settle();
  EXPECT_EQ(recorder->sent, (std::vector<std::string>{"你好", ""}));
  EXPECT_FALSE(toolbar->inputTextView()->isFirstResponder());
  EXPECT_FALSE(toolbar->isShowButtomView());
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46);
  EXPECT_EQ(*toolbar->moreButton()->backgroundColor(), ui::Color::rgb255(221, 221, 221));
}

TEST_F(ChatToolbarTest, TheKeyboardAndThePanelMakeRoomBelowTheBar) {
  auto toolbar = placeToolbar();
  const double screen = 667;
  auto post = [](const ui::Rect& begin, const ui::Rect& end) {
    base::NotificationCenter::defaultCenter().post(
        ui::kKeyboardWillChangeFrameNotification, nullptr,
        {{ui::kKeyboardFrameBeginUserInfoKey, begin}, {ui::kKeyboardFrameEndUserInfoKey, end},
         {ui::kKeyboardAnimationDurationUserInfoKey, 0.25}, {ui::kKeyboardAnimationCurveUserInfoKey, 7}});
  };
  // Up from below, a change of size, away.
  post(ui::Rect(0, screen, 375, 216), ui::Rect(0, screen - 216, 375, 216));
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46 + 216);
  post(ui::Rect(0, screen - 216, 375, 216), ui::Rect(0, screen - 252, 375, 252));
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46 + 252);
  EXPECT_DOUBLE_EQ(toolbar->frame().maxY(), 646);
  post(ui::Rect(0, screen - 252, 375, 252), ui::Rect(0, screen, 375, 252));
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46);
  EXPECT_EQ(recorder->heights, (std::vector<double>{46 + 216, 46 + 252, 46}));

  // A panel shown twice changes nothing the second time.
  toolbar->willShowBottomView(toolbar->moreView());
  EXPECT_EQ(toolbar->activityButtomView(), toolbar->moreView());
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46 + 80);
  toolbar->willShowBottomView(toolbar->moreView());
  EXPECT_EQ(recorder->heights.size(), 4u);
  toolbar->endEditing(true);
  EXPECT_EQ(toolbar->activityButtomView(), nullptr);
  EXPECT_DOUBLE_EQ(toolbar->frame().height(), 46);
}

// Before system 7 the emoticon keyboard edits at the end of the text, wherever the cursor is:
// a new emoticon is added there, the delete key takes a whole emoticon of the keyboard, else
// one character.
TEST_F(ChatToolbarTest, OnAnOlderSystemTheEmoticonKeysEditTheEndOfTheText) {
  ui::Device::current().systemVersion = "6.1";  // the process state's reset puts the device back
  auto toolbar = placeToolbar();
  auto face = std::dynamic_pointer_cast<BHFaceView>(toolbar->faceView());
  ASSERT_TRUE(face);
  BHEmotionManager group;
  group.emotions.push_back(BHEmotion{"/:", "微笑", "", "", ""});
  face->setEmotionManagers({group});
  auto text = toolbar->inputTextView();
  text->setText("ab");
  text->setSelectedRange(base::Range{0, 0});
  const struct {
    const char* typed;
    bool isDelete;
    const char* shown;
  } keys[] = {{"/:", false, "ab/:"}, {"", true, "ab"}, {"", true, "a"}, {"", true, ""}, {"", true, ""}};
  for (const auto& key : keys) {
    toolbar->selectedFacialView(key.typed, key.isDelete);
    EXPECT_EQ(text->text(), key.shown);
  }
}

}  // namespace
