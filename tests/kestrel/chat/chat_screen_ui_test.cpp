// The chat screen: what the player sends is stored in the conversation and shown, with the
// time label on the first row and on a row more than 60 seconds after the one before; the
// system messages' placeholder conversation is stored once, however often the screen opens.
#include <gtest/gtest.h>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ChatScreenTest : public test::UIKitTest {
 protected:
  std::shared_ptr<BHConversation> storedConversation(const std::string& id) {
    auto conversation = std::make_shared<BHConversation>();
    conversation->conversationId = id;
    conversation->conversationName = "寒江雪";
    EXPECT_TRUE(BHDBManager::addConversasion(conversation));
    return conversation;
  }
  long conversationsWithId(const std::string& id) {
    return static_cast<long>(BHDBManager::defaultDB()->objects<BHConversation>().whereEqual("conversationId", id).count());
  }
  // As the player sends: a tap on the input bar's text (the screen's own tap, which puts the
  // keyboard away, leaves it to the bar), the text typed, "发送".
  void send(const std::shared_ptr<BHMessageViewController>& screen, const std::string& text) {
    ASSERT_TRUE(ui::input::tap(screen->chatToolbar()->inputTextView()));
    ASSERT_TRUE(screen->chatToolbar()->inputTextView()->isFirstResponder());
    ASSERT_TRUE(ui::input::typeText(text));
    ASSERT_TRUE(ui::input::tap(screen->chatToolbar()->moreButton()));
    settle(0.5);
  }
  std::shared_ptr<BHMessageCell> row(const std::shared_ptr<BHMessageViewController>& screen, long index) {
    screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath(0, index), ui::TableViewScrollPosition::Top, false);
    screen->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<BHMessageCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, index)));
  }
  static bool showsTime(const std::shared_ptr<BHMessageCell>& cell) {
    return cell && cell->timeLabel()->superview() != nullptr && !cell->timeLabel()->isHidden();
  }
};

TEST_F(ChatScreenTest, SentTextsAreStoredAndShownWithTheirTimes) {
  auto conversation = storedConversation("c1");
  auto screen = BHMessageViewController::initWithConversaion(conversation);
  showInNavigation(screen);
  EXPECT_EQ(screen->title(), "寒江雪");
  EXPECT_DOUBLE_EQ(screen->messageTimeIntervalTag(), -1);

  send(screen, "今晚打副本吗");
  advance(30);
  send(screen, "老地方见");
  advance(61);
  send(screen, "到了");
  send(screen, "");  // an empty text stores nothing

  ASSERT_EQ(conversation->messages.size(), 3u);
  EXPECT_EQ(conversation->messages.at(0)->body->textBody->text, "今晚打副本吗");
  for (const auto& message : conversation->messages.all()) {
    EXPECT_EQ(message->direction, 0);  // the player's own
    EXPECT_EQ(message->from, "0");
  }
  const auto gap = conversation->messages.at(2)->timestamp - conversation->messages.at(1)->timestamp;
  EXPECT_GT(gap, 61000);  // 61 seconds and the send's own taps
  EXPECT_LT(gap, 62000);
  ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);

  // First row: its time; 30 seconds later: none; 61 seconds later: its time. Own messages on
  // the right.
  auto first = row(screen, 0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(showsTime(first));
  EXPECT_EQ(first->timeLabel()->text(), "1 minutes ago");
  EXPECT_DOUBLE_EQ(first->rightAvatarView()->frame().minY(), 20);
  EXPECT_FALSE(first->rightBubbleView()->isHidden());
  EXPECT_EQ(first->rightBubbleView()->textLabel()->text(), "今晚打副本吗");
  auto second = row(screen, 1);
  EXPECT_FALSE(showsTime(second));
  EXPECT_DOUBLE_EQ(second->rightAvatarView()->frame().minY(), 5);
  auto third = row(screen, 2);
  EXPECT_TRUE(showsTime(third));
  EXPECT_EQ(third->timeLabel()->text(), "one minute");
}

TEST_F(ChatScreenTest, TheSystemMessagesPlaceholderIsStoredOnce) {
  for (int opening = 0; opening < 2; ++opening) {
    auto screen = TVQGameChatMessageViewController::initWithConversaion(nullptr);
    screen->setHideChatToolBar(true);
    showInNavigation(screen);
    EXPECT_TRUE(screen->chatToolbar()->isHidden());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->msgDataSource(), nullptr);
  }
  EXPECT_EQ(conversationsWithId("0"), 1);
}

TEST_F(ChatScreenTest, RowHeightsFollowTheText) {
  auto conversation = storedConversation("c2");
  auto message = BHMessage::initWithConversationID(std::string("c2"), std::string("0"), std::string("1"),
                                                   BHMessageBody::initWithText("一行"));
  ASSERT_TRUE(BHDBManager::addMessage(message));
  auto line = NSStringAdditions::resizablesWithFontDefaultMaxWidth("一行", ui::Font::system(15), 375 - 160);
  EXPECT_DOUBLE_EQ(BHMessageCell::heightForCellWithMessage(message), line.height + 73);
  auto unstored = BHMessage::initWithConversationID(std::string("c2"), std::string("0"), std::string("1"),
                                                    BHMessageBody::initWithText("一行"));
  EXPECT_DOUBLE_EQ(BHMessageCell::heightForCellWithMessage(unstored), 0);

  // An own bubble sits 60 points from the right edge plus its width; a received one at x 60.
  BHMessageCell cell(ui::TableViewCellStyle::Default, BHMessageCell::kIdentifier);
  cell.rightBubbleView()->createBubbleViewWithMessageModel(message);
  cell.setIsSender(true);
  auto label = cell.rightBubbleView()->textLabel();
  EXPECT_DOUBLE_EQ(cell.rightBubbleView()->frame().minX(), 375 - (label->frame().width() + 26) - 60);
  EXPECT_DOUBLE_EQ(cell.rightBubbleView()->backGroundImageView()->frame().height(), label->frame().height() + 18);
  EXPECT_DOUBLE_EQ(cell.rightBubbleView()->backGroundImageView()->frame().width(), label->frame().width() + 25);
}

}  // namespace
