// The post page as a player uses it against kestrel-services, by taps on the screen and typing
// on the keyboard: a comment written in the bar (sent by its button or by the return key) is
// listed with the post's count raised, also on a page opened by the post's id; a reply to a
// comment row is written with the row kept above the keyboard and listed as a reply; dragging
// the comments puts the writer away.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/community/detail/tvq_game_tweet_detail_multiple_view.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_views.h"
#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/keyboard.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using PostPage = TVQGameTweetDetailTableViewController;
using nlohmann::json;

class PostPageJourneysTest : public test::CommunityScreensTest {
 protected:
  // Opens the page as a message or banner does: a record that holds only the post's id.
  std::shared_ptr<PostPage> openByID(const std::string& feedID) {
    auto record = std::make_shared<TVQGameFeedItem>();
    record->feedID = feedID;
    page = PostPage::initWithFeedItem(record);
    showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(page, false);
    EXPECT_TRUE(pump([&] { return page->detailItem() != nullptr; }));
    settle();
    return page;
  }
  std::shared_ptr<TVQGameTweetCommentInputBarView> bar() { return page->tweetCommentInputBarView(); }
  long long storedCount(const std::string& feedID) {
    return number("SELECT comment_count FROM community_feeds WHERE feed_id = " + feedID);
  }
  // The comment row's frame on the screen.
  ui::Rect rowOnScreen(long row) {
    auto table = page->tableView();
    return table->convertRectTo(table->rectForRowAtIndexPath(ui::IndexPath(0, row)), nullptr);
  }
  // Taps a comment row where it shows only its text's background (not a name, a link or a button).
  bool tapRow(long row) {
    auto cell = page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row));
    if (!cell) return false;
    const ui::Rect shown = rowOnScreen(row);
    ui::input::tapAt(ui::Point(shown.maxX() - 80, shown.maxY() - 6));
    return true;
  }

  std::shared_ptr<PostPage> page;
};

// Post 1 has three comments; the page knows it only by its id.
TEST_F(PostPageJourneysTest, ACommentWrittenInTheBarIsListedAndThePostsCountRaised) {
  logIn();
  openByID("1");
  ASSERT_EQ(page->comments().size(), 3u);
  struct Case {
    const char* how;
    const char* text;
    bool returnKey;
  } cases[] = {{"the send button", "我也是新人，一起玩", false}, {"the return key", "周末有空组队吗", true}};
  long long count = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // A tap on the field opens the writer on the system keyboard.
    EXPECT_EQ(bar()->textView()->placeholder(), TVQGameTweetCommentInputBarView::kPrompt);
    ASSERT_TRUE(ui::input::tap(bar()->textView()));
    settle();
    ASSERT_TRUE(bar()->isEditing());
    EXPECT_TRUE(bar()->textView()->isFirstResponder());
    EXPECT_FALSE(bar()->sendButton()->isHidden());
    EXPECT_FALSE(bar()->moreButton()->isHidden());
    EXPECT_FALSE(bar()->emojiButton()->isHidden());
    EXPECT_TRUE(bar()->likeButton()->isHidden());

    ASSERT_TRUE(ui::input::typeText(c.text));
    if (c.returnKey) {
      ASSERT_TRUE(ui::input::typeText("\n"));
    } else {
      ASSERT_TRUE(ui::input::tap(bar()->sendButton()));
    }
    ++count;
    ASSERT_TRUE(pump([&] {
      return page->comments().size() == static_cast<size_t>(count) &&
             page->comments().back()->feedContent.description() == c.text;
    }));
    settle();
    // The count of the post shown went up by one: on the header, the page's post and the server.
    EXPECT_EQ(page->tweetDetailMultipleView()->commentCountButton()->currentTitle(), std::to_string(count));
    EXPECT_EQ(page->detailItem()->commentCount.longLongValue(), count);
    EXPECT_EQ(page->feedItem->commentCount.longLongValue(), count);
    EXPECT_EQ(storedCount("1"), count);
    // The bar is collapsed and empty again.
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_FALSE(bar()->textView()->isFirstResponder());
    EXPECT_EQ(bar()->textView()->text(), "");
    advance(6);  // past the five seconds between two comments
  }
}

// Post 3 has 45 comments, 20 to a page: the last one is answered from its row at the bottom of
// the list.
TEST_F(PostPageJourneysTest, AReplyIsWrittenAboveTheKeyboardAndListedAsAReply) {
  logIn("player2");
  openByID("3");
  for (size_t expected : {40u, 45u}) {
    page->loadMoreControl()->startLoadMoreRefreshing();
    ASSERT_TRUE(pump([&] { return page->comments().size() == expected; }));
  }
  settle();
  auto answered = page->comments().back();
  page->tableView()->scrollToRowAtIndexPath(ui::IndexPath(0, 44), ui::TableViewScrollPosition::Bottom, false);
  settle();
  const double windowHeight = window->bounds().height();
  const double aboveKeyboard = windowHeight - ui::Keyboard::kSystemKeyboardHeight - TVQGameTweetCommentInputBarView::kHeight;
  ASSERT_GT(rowOnScreen(44).maxY(), aboveKeyboard);  // where the keyboard will come

  ASSERT_TRUE(tapRow(44));
  settle();
  ASSERT_TRUE(bar()->isEditing());
  EXPECT_TRUE(bar()->textView()->isFirstResponder());
  EXPECT_EQ(bar()->textView()->placeholder(), "回复45楼:" + answered->userItem->uname.description());
  ASSERT_TRUE(page->currentIndexPath);
  EXPECT_EQ(page->currentIndexPath->row, 44);
  // The answered row scrolled to just above the keyboard and the bar.
  EXPECT_DOUBLE_EQ(page->totalKeybordHeight(), ui::Keyboard::kSystemKeyboardHeight + TVQGameTweetCommentInputBarView::kHeight);
  EXPECT_NEAR(rowOnScreen(44).maxY(), aboveKeyboard, 0.5);

  ASSERT_TRUE(ui::input::typeText("瀑布后面还有一个"));
  ASSERT_TRUE(ui::input::tap(bar()->sendButton()));
  ASSERT_TRUE(pump([&] { return page->comments().size() == 46u; }));
  auto reply = page->comments().back();
  EXPECT_EQ(reply->feedContent.description(), "瀑布后面还有一个");
  EXPECT_EQ(reply->sourceFloor.longLongValue(), 45);
  EXPECT_EQ(number("SELECT to_comment_id FROM community_comments WHERE feed_id = 3 AND floor = 46"),
            answered->commentID.longLongValue());
  EXPECT_EQ(page->tweetDetailMultipleView()->commentCountButton()->currentTitle(), "46");
}

// No screen fills a comment's stacked replies, so their button's callback is sent as the cell would.
TEST_F(PostPageJourneysTest, TheStackedRepliesButtonAnswersTheFirstCommentByItsAuthorOnly) {
  logIn("player2");
  openByID("3");
  page->didLoadMoreClicked();
  settle();
  ASSERT_TRUE(bar()->isEditing());
  EXPECT_EQ(bar()->textView()->placeholder(), "回复:" + page->comments().front()->userItem->uname.description());
}

TEST_F(PostPageJourneysTest, DraggingTheCommentsPutsTheWriterAway) {
  logIn("player2");
  openByID("3");
  ASSERT_TRUE(tapRow(1));
  settle();
  ASSERT_TRUE(bar()->isEditing());
  ASSERT_TRUE(ui::input::typeText("写了一半"));

  auto table = page->tableView();
  const ui::Rect shown = table->bounds();
  ui::input::drag(table, ui::Point(shown.midX(), shown.minY() + 300), ui::Point(shown.midX(), shown.minY() + 150));
  settle();
  EXPECT_FALSE(bar()->isEditing());
  EXPECT_FALSE(bar()->textView()->isFirstResponder());
  // What was typed waits as a draft.
  EXPECT_EQ(bar()->textView()->placeholder(), TVQGameTweetCommentInputBarView::kDraftPrompt);
  EXPECT_DOUBLE_EQ(bar()->frame().minY(), bar()->initialTopValue());
}

// A tap beside the bar, on the post above it (its text, its author's line), ends the typing as
// a drag does: the writer closes and what was typed waits as a draft.
TEST_F(PostPageJourneysTest, ATapOnThePostAboveTheBarPutsTheWriterAway) {
  logIn("player2");
  openByID("3");
  auto post = page->tweetDetailMultipleView();
  const struct {
    ui::ViewPtr tapped;
    const char* what;
  } taps[] = {{post->contentLabel(), "the post's text"},
              {post->tweetUserInfoView()->nickNameLabel(), "its author's name"},
              {post->tweetUserInfoView()->timeLabel(), "its time"}};
  for (const auto& tap : taps) {
    SCOPED_TRACE(tap.what);
    ASSERT_TRUE(ui::input::tap(bar()->textView()));
    settle();
    ASSERT_TRUE(bar()->isEditing());
    ASSERT_TRUE(ui::input::typeText("写了一半"));
    const ui::Rect shown = tap.tapped->convertRectTo(tap.tapped->bounds(), nullptr);
    ui::input::tapAt(ui::Point(shown.midX(), shown.midY()));
    settle();
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_FALSE(bar()->textView()->isFirstResponder());
    EXPECT_EQ(bar()->textView()->placeholder(), TVQGameTweetCommentInputBarView::kDraftPrompt);
    EXPECT_DOUBLE_EQ(bar()->frame().minY(), bar()->initialTopValue());
    // The next tap on the bar brings the draft back, to be typed on.
    ASSERT_TRUE(ui::input::tap(bar()->textView()));
    settle();
    EXPECT_EQ(bar()->textView()->text(), "写了一半");
    bar()->endEditing(false);
    bar()->endEditing(true);
    settle();
  }
}

}  // namespace
