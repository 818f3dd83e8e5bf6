// The personal centre's pages against kestrel-services: deleting bookmarks in edit mode (the
// selected ids in the order chosen, and a refused delete that leaves every row) and answering a
// received comment through the comment input bar.
#include <nlohmann/json.hpp>

#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/uikit/text/vr_auto_height_text_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using nlohmann::json;

class PersonalCentreTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    logIn("player1");
  }
  template <class Page>
  std::shared_ptr<Page> pageOf(ui::PagerTabStripViewController& pager, size_t index) {
    const auto& pages = pager.pagerTabStripChildViewControllers();
    return index < pages.size() ? std::dynamic_pointer_cast<Page>(pages[index]) : nullptr;
  }
};

TEST_F(PersonalCentreTest, EditModeDeletesTheSelectedBookmarksInTheOrderChosen) {
  // Player 1 bookmarks channels 1, 2 and 4 besides the seed's 3.
  for (const char* id : {"1", "2", "4"}) {
    services->context().store().run("INSERT INTO community_bookmarks (uid, type, mark_id) VALUES (1001, 1, ?)", {id});
  }
  auto pager = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  showInNavigation(pager);
  auto channels = pageOf<TVQGamePersonalMyChannelCollectionsTableViewController>(*pager, 0);
  ASSERT_TRUE(channels);
  ASSERT_TRUE(pump([&] { return channels->dataSource().size() == 4; }));

  pager->rightBarButtonClicked();
  EXPECT_EQ(pager->rightItem()->title().value_or(""), "完成");
  ASSERT_TRUE(channels->shouldChooseItem());
  settle();
  EXPECT_TRUE(channels->deleteButton()->superview());
  auto table = channels->tableView();
  auto idAt = [&](long row) { return std::dynamic_pointer_cast<TVQGameChannelItem>(channels->itemAt(row))->channelID.description(); };
  const std::string third = idAt(2), first = idAt(0), second = idAt(1);
  for (long row : {2L, 0L, 1L}) channels->didSelectRowAtIndexPath(*table, ui::IndexPath(0, row));
  channels->didSelectRowAtIndexPath(*table, ui::IndexPath(0, 1));  // chosen again: unchosen
  EXPECT_EQ(channels->markIdString(), third + "," + first);
  settle();
  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("personal_collections_editing")));

  channels->deleteOperation();
  ASSERT_TRUE(pump([&] { return channels->dataSource().size() == 2; }));
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1001 AND type = 1"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1001 AND type = 1 AND mark_id IN ('" + third +
                   "', '" + first + "')"),
            0);
  EXPECT_FALSE(channels->shouldChooseItem());
  EXPECT_EQ(pager->rightItem()->title().value_or(""), "编辑");

  // A bookmark taken off elsewhere meanwhile: the server refuses the delete, every row stays.
  services->context().store().run("DELETE FROM community_bookmarks WHERE uid = 1001 AND mark_id = ?", {second});
  pager->rightBarButtonClicked();
  settle();
  channels->didSelectRowAtIndexPath(*table, ui::IndexPath(0, 0));
  channels->didSelectRowAtIndexPath(*table, ui::IndexPath(0, 1));
  channels->deleteOperation();
  ASSERT_TRUE(pump([&] { return !channels->shouldChooseItem(); }));
  EXPECT_EQ(channels->dataSource().size(), 2u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1001 AND type = 1"), 1);
  EXPECT_EQ(pager->rightItem()->title().value_or(""), "编辑");
}

TEST_F(PersonalCentreTest, AReceivedCommentIsAnsweredThroughTheCommentBar) {
  auto pager = std::make_shared<TVQGamePersonalMyCommentsSegmentController>();
  showInNavigation(pager);
  auto received = pageOf<TVQGameCommunityCommentsToMeController>(*pager, 0);
  ASSERT_TRUE(received);
  ASSERT_TRUE(pump([&] { return received->dataSource().size() >= 2; }));
  auto comment = received->commentAt(1);
  ASSERT_TRUE(comment);
  // The row's time is the comment's own post time.
  auto posted = services->context().store().query("SELECT ctime FROM community_comments WHERE comment_id = ?",
                                                   json::array({std::stoll(comment->comment_id.description())}));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(comment->publishTime.longLongValue(), ModelValue::fromJSON(posted[0]["ctime"]).longLongValue());
  auto row = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(
      received->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 1)));
  ASSERT_TRUE(row);
  EXPECT_NE(row->timeLabel()->text(), "1970.01.01");

  EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath("personal_comments_received")));
  received->replyClick(ui::IndexPath(0, 1));
  auto bar = received->commentInputBarView();
  EXPECT_EQ(bar->commentId.value_or(""), comment->comment_id.description());
  EXPECT_EQ(bar->argumentsdict().at("to_comment_ID"), comment->comment_id.description());
  const auto before = number("SELECT COUNT(*) FROM community_comments");
  bar->textView()->setText("谢谢你的回复");
  bar->sendButtonClicked();
  ASSERT_TRUE(pump([&] { return number("SELECT COUNT(*) FROM community_comments") == before + 1; }));
  auto rows = services->context().store().query(
      "SELECT * FROM community_comments ORDER BY comment_id DESC LIMIT 1", json::array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["uid"], 1001);
  EXPECT_EQ(rows[0]["content"], "谢谢你的回复");
  EXPECT_EQ(std::to_string(rows[0]["feed_id"].get<long long>()), comment->source_feed_id.description());
  EXPECT_EQ(std::to_string(rows[0]["to_comment_id"].get<long long>()), comment->comment_id.description());
  EXPECT_TRUE(bar->argumentsdict().empty());
}

}  // namespace
