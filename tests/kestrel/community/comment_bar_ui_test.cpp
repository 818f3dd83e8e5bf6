// The comment bar on a page: it rides on the keyboard and on its panel, rests at its place
// while nobody writes, keeps an unsent comment as a draft, and sizes its like button.
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "platform/ui/window/keyboard.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

constexpr double kBarScreen = 667;

class CommentBarTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerCommentComposer();
    installShellAccountSession();
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    host = std::make_shared<TVQBaseViewController>();
    showInNavigation(host);
    bar = TVQGameTweetCommentInputBarView::loadTweetCommentInputBarView();
    bar->currentController = host;
    bar->feedItem = std::make_shared<TVQGameFeedItem>();
    bar->feedItem->feedID = "7";
    bar->setInitialTopValue(host->view()->bounds().height() - TVQGameTweetCommentInputBarView::kHeight);
    host->view()->addSubview(bar);
    settle();
  }

  // The bar's frame in the window (the screen's coordinates).
  ui::Rect onScreen() const { return bar->convertRectTo(bar->bounds(), nullptr); }

  std::shared_ptr<TVQBaseViewController> host;
  std::shared_ptr<TVQGameTweetCommentInputBarView> bar;
};

TEST_F(CommentBarTest, TheBarRidesOnTheKeyboardAndOnThePanelThatTakesItsPlace) {
  EXPECT_DOUBLE_EQ(onScreen().maxY(), kBarScreen);

  // The writing layout slides in over 0.2 s: the field moves from beside the like button to
  // beside the emoticon button.
  const double collapsedX = bar->textView()->frame().x();
  ASSERT_TRUE(ui::input::tap(bar->textView()));
  advance(0.1);
  const double halfway = bar->textView()->presentationFrame().x();
  EXPECT_GT(halfway, std::min(collapsedX, 87.0));
  EXPECT_LT(halfway, std::max(collapsedX, 87.0));
  settle();
  EXPECT_DOUBLE_EQ(bar->textView()->presentationFrame().x(), 87);
  ASSERT_TRUE(bar->isEditing());
  ASSERT_TRUE(bar->textView()->isFirstResponder());
  EXPECT_DOUBLE_EQ(onScreen().maxY(), kBarScreen - ui::Keyboard::kSystemKeyboardHeight);
  EXPECT_DOUBLE_EQ(onScreen().width(), 375);

  // The emoticon keyboard: the system keyboard leaves, the cursor stays, the panel comes up
  // and the bar sits on it.
  bar->emojiButtonClicked();
  settle();
  EXPECT_TRUE(bar->textView()->isFirstResponder());
  ASSERT_TRUE(bar->hasInputView());
  ui::Rect panel = bar->inputView()->convertRectTo(bar->inputView()->bounds(), nullptr);
  EXPECT_DOUBLE_EQ(panel.maxY(), kBarScreen);
  EXPECT_DOUBLE_EQ(onScreen().maxY(), panel.minY());

  // A tap on the field brings the system keyboard back over the panel.
  ASSERT_TRUE(ui::input::tap(bar->textView()));
  settle();
  EXPECT_FALSE(bar->textView()->inputView());
  EXPECT_DOUBLE_EQ(onScreen().maxY(), kBarScreen - ui::Keyboard::kSystemKeyboardHeight);

  // The more button: the keyboard goes, the tool home comes up under the bar.
  bar->moreButtonClicked();
  settle();
  EXPECT_FALSE(bar->textView()->isFirstResponder());
  EXPECT_DOUBLE_EQ(onScreen().maxY(), kBarScreen - bar->inputView()->bounds().height());

  // Closing the writer puts the bar back at its resting place.
  bar->endEditing(true);
  settle();
  EXPECT_DOUBLE_EQ(bar->frame().minY(), bar->initialTopValue());
  EXPECT_LE(bar->textView()->convertRectTo(bar->textView()->bounds(), nullptr).maxY(), kBarScreen);
}

TEST_F(CommentBarTest, AKeyboardReportedBelowTheScreenLeavesTheBarOnTheScreen) {
  ASSERT_TRUE(bar->textView()->becomeFirstResponder());  // typing without the writing layout
  settle();
  base::NotificationCenter::defaultCenter().post(
      ui::kKeyboardWillChangeFrameNotification, nullptr,
      {{ui::kKeyboardFrameEndUserInfoKey, std::any(ui::Rect(0, 900, 375, 216))}});
  settle();
  EXPECT_DOUBLE_EQ(onScreen().maxY(), kBarScreen);
}

TEST_F(CommentBarTest, AnUnsentCommentStaysAsADraftUntilTheBarIsTappedAgain) {
  ASSERT_TRUE(ui::input::tap(bar->textView()));
  ASSERT_TRUE(ui::input::typeText("还没写完"));
  bar->endEditing(true);
  settle();
  EXPECT_FALSE(bar->isEditing());
  EXPECT_EQ(bar->textView()->text(), "");
  EXPECT_EQ(bar->tempText, "还没写完");
  EXPECT_EQ(bar->textView()->placeholder(), TVQGameTweetCommentInputBarView::kDraftPrompt);

  // The draft survives the page going away and coming back.
  bar->hideKeyBoardIfNeeded();
  bar->showKeyBoardIfNeeded();
  EXPECT_EQ(bar->textView()->text(), "还没写完");
  EXPECT_EQ(bar->textView()->placeholder(), TVQGameTweetCommentInputBarView::kPrompt);

  // Replying to another comment starts afresh.
  bar->showWithCommentId("12", "回复 青鸟:");
  EXPECT_EQ(bar->textView()->text(), "");
  EXPECT_EQ(bar->textView()->placeholder(), "回复 青鸟:");
  EXPECT_TRUE(bar->shouldAdjustTableView());
}

// The count shows whole (in the real glyphs too, where a digit is wider than the room the
// insets leave).
TEST_F(CommentBarTest, TheLikeButtonWidensWithItsCountAndShowsItWhole) {
  if (auto real = ui::FreeTypeFontBackend::create()) ui::setFontBackend(real);
  struct Case {
    long count;
    std::string title;
    double width;
  };
  for (const Case& c : {Case{0, "0", 60}, Case{7, "7", 60}, Case{99, "99", 70}, Case{100, "99+", 80}, Case{12345, "99+", 80}}) {
    bar->setDiggCount(c.count);
    bar->layoutIfNeeded();
    auto like = bar->likeButton();
    EXPECT_EQ(like->title(ui::ControlState::Normal), c.title) << c.count;
    EXPECT_DOUBLE_EQ(like->frame().width(), c.width) << c.count;
    EXPECT_GE(like->titleLabel()->frame().width(), like->titleLabel()->sizeThatFits(ui::Size()).width) << c.count;
    EXPECT_LE(like->titleLabel()->frame().maxX(), like->bounds().width()) << c.count;
  }
}

}  // namespace
