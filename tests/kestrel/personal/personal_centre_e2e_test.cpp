// The personal centre's pages against kestrel-services: the bookmark rows whole in edit mode,
// deleting bookmarks in edit mode (the
// selected ids in the order chosen, a refused delete that leaves every row, a late delete that
// leaves a newer choice), answering a
// received comment through the comment input bar, and the sent comments' pages (reloaded after a
// deletion, and a late page after a pull-down, also on "我的频道" and "我的帖子").
#include <nlohmann/json.hpp>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_comment_table_view_cell.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_channels_table_view_controller.h"
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/uikit/text/vr_auto_height_text_view.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using nlohmann::json;

// What of a row in edit mode the player cannot see whole: every shown view of its content but
// the mark lies between the screen's left edge and the mark, and a one-line text is not cut.
std::vector<std::string> cutBesideTheMark(const ui::TableViewCell& cell, const ui::View& mark) {
  std::vector<std::string> cut;
  const double markLeft = mark.convertRectTo(mark.bounds(), nullptr).minX();
  std::function<void(const ui::ViewPtr&)> visit = [&](const ui::ViewPtr& view) {
    if (view.get() == &mark || view->isHidden() || view->alpha() <= 0.01) return;
    const ui::Rect shown = view->convertRectTo(view->bounds(), nullptr);
    auto label = std::dynamic_pointer_cast<ui::Label>(view);
    const ui::View& kind = *view;
    std::string name = typeid(kind).name();
    if (label) name = "label \"" + label->text() + "\"";
    if (!shown.isEmpty() && (shown.minX() < -0.5 || shown.maxX() > markLeft + 0.5)) {
      cut.push_back(name + " spans " + std::to_string(shown.minX()) + " to " + std::to_string(shown.maxX()));
    }
    if (label && label->numberOfLines() == 1 && !label->text().empty() &&
        label->sizeThatFits(ui::Size(1e6, label->bounds().height())).width > label->bounds().width() + 1) {
      cut.push_back(name + " cut");
    }
    for (const auto& sub : view->subviews()) visit(sub);
  };
  for (const auto& sub : cell.contentView()->subviews()) visit(sub);
  return cut;
}


class PersonalCentreTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    registerKestrelClasses();
    logIn("player1");
  }
  // 60 older comments of player1 (uid 1001), and the newest alone on post 218.
  void seedSentComments() {
    for (int i = 0; i < 60; ++i) {
      services->context().store().run(
          "INSERT INTO community_comments (feed_id, uid, content, ctime, floor) VALUES (1, 1001, ?, ?, ?)",
          json::array({"第" + std::to_string(i) + "条", std::to_string(1797100000 + i), 100 + i}));
    }
    services->context().store().run(
        "INSERT INTO community_comments (feed_id, uid, content, ctime, floor) VALUES (218, 1001, '要删的评论', '1797200000', 2)",
        json::array());
  }
  // "发出的评论" of the comments pager, tapped on its segment.
  std::shared_ptr<TVQGameCommunityCommentsToOthersController> showSentComments(TVQGamePersonalMyCommentsSegmentController& pager) {
    settle();
    auto segments = pager.segmentedControl();
    ui::input::tapAt(ui::input::screenPoint(*segments, ui::Point(segments->bounds().width() * 0.75, segments->bounds().height() / 2)));
    return pageOf<TVQGameCommunityCommentsToOthersController>(pager, 1);
  }
  // The player scrolls the list past its end (the second page is asked), waits until `sent`
  // holds (the services took it), scrolls back to the top and pulls the list down.
  void loadMoreThenPullDown(TVQBasePullDownRefreshTableViewController& list,
                            const std::function<bool()>& sent = [] { return true; }) {
    auto table = list.tableView();
    for (int tries = 0; tries < 5 && list.requestCurrentPage == 0; ++tries) {
      ui::input::swipe(table, ui::SwipeGestureRecognizer::Direction::Up, 500);
      settle();
    }
    ASSERT_EQ(list.requestCurrentPage, 1);
    ASSERT_TRUE(list.loadMoreControl()->isLoading());
    ASSERT_TRUE(pump(sent));
    pullDown(table);
    ASSERT_EQ(list.requestCurrentPage, 0);
  }
  // Player 1 bookmarks channels 1, 2 and 4 besides the seed's 3; the pager shows them on its first
  // page (null unless all four came).
  std::shared_ptr<TVQGamePersonalMyChannelCollectionsTableViewController> showBookmarkedChannels(
      const std::shared_ptr<TVQGamePersonalMyCollectionsPagerController>& pager) {
    for (const char* id : {"1", "2", "4"}) {
      services->context().store().run("INSERT INTO community_bookmarks (uid, type, mark_id) VALUES (1001, 1, ?)", {id});
    }
    showInNavigation(pager);
    auto channels = pageOf<TVQGamePersonalMyChannelCollectionsTableViewController>(*pager, 0);
    return channels && pump([&] { return channels->dataSource().size() == 4; }) ? channels : nullptr;
  }
  template <class Page>
  std::shared_ptr<Page> pageOf(ui::PagerTabStripViewController& pager, size_t index) {
    const auto& pages = pager.pagerTabStripChildViewControllers();
    return index < pages.size() ? std::dynamic_pointer_cast<Page>(pages[index]) : nullptr;
  }
};

// "编辑" on the bookmarked channels and posts: each row lays itself out beside its selection
// mark, its avatar, texts and channel tag whole on the screen (the posts' rows as high as their
// text takes in the narrower width); "完成" gives the rows their width back.
TEST_F(PersonalCentreTest, RowsInEditModeShowWholeBesideTheirMarks) {
  auto pager = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  ASSERT_TRUE(showBookmarkedChannels(pager));
  settle(1);
  for (size_t tab : {0u, 1u}) {
    SCOPED_TRACE(tab == 0 ? "channels" : "posts");
    ASSERT_TRUE(ui::input::tap(pager->tabScrollMenu()->menuButtonAtIndex(tab)));
    settle(1);
    auto page = pageOf<TVQGamePersonalMyCollectionsTableViewController>(*pager, tab);
    ASSERT_TRUE(page);
    ASSERT_TRUE(pump([&] { return !page->dataSource().empty(); }));
    settle(1);
    ASSERT_TRUE(ui::input::tap(pager->rightItem()->view()));
    settle(1);
    ASSERT_TRUE(page->shouldChooseItem());
    ASSERT_TRUE(ui::Renderer::writePNG(*window, test::picturePath(tab == 0 ? "personal_collections_channels_editing"
                                                                             : "personal_collections_posts_editing")));
    auto table = page->tableView();
    for (const auto& shown : table->visibleCells()) {
      auto path = table->indexPathForCell(*shown);
      SCOPED_TRACE(path ? path->row : -1);
      ui::ViewPtr mark;
      if (auto channel = std::dynamic_pointer_cast<TVQGamePersonalMyChannelCollectionsCell>(shown)) mark = channel->selectionButton();
      if (auto post = std::dynamic_pointer_cast<TVQGamePersonalMyTweetCollectionsCell>(shown)) {
        mark = post->selectionButton();
        // The bar under the text stays inside the card: the row is as high as the narrower text.
        auto card = post->tweetContainerView();
        auto bar = post->tweetOperationView();
        EXPECT_LE(bar->convertRectTo(bar->bounds(), nullptr).maxY(), card->convertRectTo(card->bounds(), nullptr).maxY() + 0.5);
      }
      ASSERT_TRUE(mark);
      EXPECT_FALSE(mark->isHidden());
      EXPECT_EQ(cutBesideTheMark(*shown, *mark), std::vector<std::string>{});
    }
    ASSERT_TRUE(ui::input::tap(pager->rightItem()->view()));
    settle(1);
    for (const auto& shown : table->visibleCells()) {
      EXPECT_EQ(shown->contentView()->frame().width(), shown->bounds().width());
    }
  }
}

TEST_F(PersonalCentreTest, EditModeDeletesTheSelectedBookmarksInTheOrderChosen) {
  auto pager = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  auto channels = showBookmarkedChannels(pager);
  ASSERT_TRUE(channels);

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

// A channel bookmarked on its page opened over the bookmark list comes into the list by the time
// the player is back.
TEST_F(PersonalCentreTest, AChannelBookmarkedOnAPageOverTheListComesIntoTheList) {
  auto pager = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  auto channels = showBookmarkedChannels(pager);
  ASSERT_TRUE(channels);
  auto item = std::make_shared<TVQGameChannelItem>();
  item->channelID = ModelValue("5");
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(
      TVQGameChannelDetailTableViewController::initWithChannelItem(item));
  ASSERT_TRUE(channel);
  pager->navigationController()->pushViewController(channel, false);
  ASSERT_TRUE(pump([&] { return channel->normalChannelDetailItem() != nullptr; }));
  tapAwayGuides();
  auto star = channel->channelHeaderView()->favoriteButton();
  ASSERT_FALSE(star->isSelected());
  ASSERT_TRUE(ui::input::tap(star));
  ASSERT_TRUE(pump([&] { return star->isSelected(); }));
  pager->navigationController()->popViewController(false);
  ASSERT_TRUE(pump([&] { return channels->dataSource().size() == 5; })) << channels->dataSource().size();
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_bookmarks WHERE uid = 1001 AND type = 1"), 5);
}

// A delete is on its way while the player chooses again, first more rows of the same tab, then
// rows of another tab: each answer takes off what it was asked for, leaves the newer choice
// chosen and the button at "完成" for the page shown.
TEST_F(PersonalCentreTest, ALateDeleteLeavesAChoiceMadeSinceAndTheShownTabsButton) {
  auto pager = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  auto channels = showBookmarkedChannels(pager);
  ASSERT_TRUE(channels);
  settle(1);
  auto button = [&] { return pager->rightItem()->title().value_or(""); };
  auto tapRow = [&](TVQGamePersonalMyCollectionsTableViewController& page, long row) {
    auto cell = page.tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::input::tap(cell));
    settle();
  };
  // The delete bar, "确定", and the request held at the services (the fault holds the next reply
  // of the service: a list load still out would take it instead).
  auto deleteHeld = [&](TVQGamePersonalMyCollectionsTableViewController& page) {
    waitForRequests();
    const long sent = test::actRequestsTaken(*services, "user_bookmark");
    services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
    ASSERT_TRUE(ui::input::tap(page.deleteButton()));
    settle();
    ASSERT_TRUE(tapAlertButton("确定"));
    ASSERT_TRUE(pump([&] { return test::actRequestsTaken(*services, "user_bookmark") > sent; }));
  };

  ASSERT_TRUE(ui::input::tap(pager->rightItem()->view()));
  settle();
  ASSERT_EQ(button(), "完成");
  tapRow(*channels, 0);
  const auto deleted = channels->selectedItemsArray();
  ASSERT_EQ(deleted.size(), 1u);
  deleteHeld(*channels);
  tapRow(*channels, 1);  // chosen while the delete is out
  const auto chosenSince = channels->itemAt(1);
  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(channels->dataSource().size(), 3u);
  EXPECT_TRUE(channels->shouldChooseItem());
  EXPECT_EQ(channels->selectedItemsArray(), std::vector<std::shared_ptr<JSONModel>>{chosenSince});
  EXPECT_EQ(button(), "完成");

  // The channels' delete held while the posts tab is in editing mode with a post chosen.
  deleteHeld(*channels);
  ASSERT_TRUE(ui::input::tap(pager->tabScrollMenu()->menuButtonAtIndex(1)));
  settle(1);
  auto posts = pageOf<TVQGamePersonalMyTweetCollectionsTableViewController>(*pager, 1);
  ASSERT_TRUE(posts);
  ASSERT_TRUE(pump([&] { return posts->dataSource().size() == 2; }));
  settle(1);
  ASSERT_EQ(button(), "编辑");
  ASSERT_TRUE(ui::input::tap(pager->rightItem()->view()));
  settle();
  tapRow(*posts, 0);
  ASSERT_EQ(posts->selectedItemsArray().size(), 1u);
  services->releaseDelays();
  waitForRequests();
  EXPECT_EQ(channels->dataSource().size(), 2u);
  EXPECT_TRUE(posts->shouldChooseItem());
  EXPECT_EQ(posts->selectedItemsArray().size(), 1u);
  EXPECT_EQ(button(), "完成");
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

// "发出的评论" with three pages loaded: the player opens a comment's post, deletes the comment there
// and comes back. Every loaded page is asked again as the services accept it, the row reads
// deleted, and the list stays on its third page.
TEST_F(PersonalCentreTest, DeletingASentCommentWithThreePagesLoadedReloadsTheListOnItsPage) {
  seedSentComments();
  auto pager = std::make_shared<TVQGamePersonalMyCommentsSegmentController>();
  auto navigation = showInNavigation(pager);
  auto sent = showSentComments(*pager);
  ASSERT_TRUE(sent);
  ASSERT_TRUE(pump([&] { return sent->dataSource().size() == 20; }));
  auto table = sent->tableView();
  for (int tries = 0; tries < 20 && sent->dataSource().size() < 60; ++tries) {
    ui::input::swipe(table, ui::SwipeGestureRecognizer::Direction::Up, 500);
    pump([&] { return !sent->loadMoreControl()->isLoading(); });
  }
  ASSERT_EQ(sent->dataSource().size(), 60u);
  ASSERT_EQ(sent->requestCurrentPage, 2);
  auto deleted = sent->commentAt(0);
  ASSERT_TRUE(deleted);
  ASSERT_EQ(deleted->content.description(), "要删的评论");

  // The post page of the newest comment; its "删除", then "确定".
  table->scrollToRowAtIndexPath(ui::IndexPath(0, 0), ui::TableViewScrollPosition::Top, false);
  settle();
  ASSERT_TRUE(ui::input::tap(table->cellForRowAtIndexPath(ui::IndexPath(0, 0))));
  std::shared_ptr<TVQGameTweetDetailTableViewController> post;
  ASSERT_TRUE(pump([&] {
    post = std::dynamic_pointer_cast<TVQGameTweetDetailTableViewController>(navigation->topViewController());
    return post != nullptr;
  }));
  // The row of the comment, once the page's loads are in (a late one reloads the rows).
  std::shared_ptr<TVQGameTweetCommentTableViewCell> mine;
  auto findMine = [&] {
    mine.reset();
    for (const auto& cell : post->tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<TVQGameTweetCommentTableViewCell>(cell);
      if (row && row->commentItem() && row->commentItem()->commentID.description() == deleted->comment_id.description()) mine = row;
    }
    if (!mine) post->tableView()->setContentOffset(ui::Point(0, post->tableView()->contentOffset().y + 200));
    return mine != nullptr;
  };
  ASSERT_TRUE(pump(findMine));
  waitForRequests();
  settle();
  ASSERT_TRUE(pump(findMine));
  ASSERT_TRUE(ui::input::tap(mine->deleteButton()));
  settle();
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_FALSE(panels.empty());
  ASSERT_TRUE(ui::input::tap(panels.back()->buttons().at(1)));  // "确定"
  ASSERT_TRUE(pump([&] { return number("SELECT is_del FROM community_comments WHERE content = '要删的评论'") == 1; }));
  // The list comes again, its rows as the services have them now: the comment reads deleted.
  ASSERT_TRUE(pump([&] { return sent->commentAt(0) && sent->commentAt(0)->is_del.description() == "1"; }));
  EXPECT_EQ(sent->commentAt(0)->comment_id.description(), deleted->comment_id.description());
  EXPECT_EQ(sent->dataSource().size(), 60u);
  EXPECT_EQ(sent->requestCurrentPage, 2);
  EXPECT_FALSE(sent->shouldReloadData);
  EXPECT_FALSE(sent->loadMoreControl()->noMoreDataForLoaded());
  // The next page follows the reloaded ones: the last older comment.
  sent->loadMoreControl()->startLoadMoreRefreshing();
  ASSERT_TRUE(pump([&] { return sent->dataSource().size() > 60; }));
  EXPECT_EQ(sent->requestCurrentPage, 3);
}

// The second page is on its way when the player pulls the list down: the first page comes
// back, and the late second page is not taken for it.
TEST_F(PersonalCentreTest, ALoadMoreOvertakenByAPullDownIsNotTakenForTheFirstPage) {
  seedSentComments();
  auto pager = std::make_shared<TVQGamePersonalMyCommentsSegmentController>();
  showInNavigation(pager);
  auto sent = showSentComments(*pager);
  ASSERT_TRUE(sent);
  ASSERT_TRUE(pump([&] { return sent->dataSource().size() == 20 && sent->refreshHeader()->state() == ui::RefreshViewState::Normal; }));
  ASSERT_TRUE(sent->commentAt(0));
  const std::string newest = sent->commentAt(0)->content.description();

  services::Fault slow;
  slow.kind = services::Fault::Kind::Delay;
  slow.value = "2";
  services->injectFault("community", slow);
  loadMoreThenPullDown(*sent);

  waitForRequests();
  ASSERT_EQ(sent->dataSource().size(), 20u);
  EXPECT_EQ(sent->commentAt(0)->content.description(), newest);
  EXPECT_EQ(sent->requestCurrentPage, 0);
  EXPECT_FALSE(sent->loadMoreControl()->isLoading());
  EXPECT_EQ(sent->tableView()->numberOfRowsInSection(0), 20);
}

// The same for "我的频道" and "我的帖子": the second page, held at the services while the player
// pulls the list down, comes after the fresh first page and is dropped.
TEST_F(PersonalCentreTest, MyChannelsAndMyPostsDropASecondPageAnsweredAfterAPullDown) {
  for (int i = 0; i < 25; ++i) {
    services->context().store().run(
        "INSERT INTO community_channels (title, description, clicks, feed_num, category_id, uid, ctime) "
        "VALUES (?, '说明', 0, 0, 1, 1001, '1797100000')",
        json::array({"频道" + std::to_string(i)}));
    services->context().store().run(
        "INSERT INTO community_feeds (channel_id, uid, feed_content, publish_time) VALUES (1, 1001, ?, ?)",
        json::array({"帖子" + std::to_string(i), std::to_string(1797100000 + i)}));
  }
  struct Case {
    const char* name;
    std::shared_ptr<TVQBasePullDownRefreshTableViewController> list;
    size_t firstPage;
    const char* act;
  };
  const Case cases[] = {
      {"我的频道", std::make_shared<TVQGameChannelsTableViewController>(), 20, "my_create_channel_list"},
      {"我的帖子", TVQGameChannelMyDisscussionTableViewController::initWithUid(""), 10, "user_feed_list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showInNavigation(c.list);
    auto& list = *c.list;
    ASSERT_TRUE(pump([&] { return list.dataSource().size() == c.firstPage && list.refreshHeader()->state() == ui::RefreshViewState::Normal; }));
    const auto* first = std::any_cast<std::shared_ptr<JSONModel>>(&list.dataSource().front());
    ASSERT_TRUE(first);
    const auto shownFirst = *first;

    waitForRequests();  // the delay holds the next reply: the load-more's, not a load still out
    const long taken = test::requestsTaken(*services, c.act);
    services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "600"});
    loadMoreThenPullDown(list, [&] { return test::requestsTaken(*services, c.act) > taken; });
    ASSERT_TRUE(pump([&] { return list.refreshHeader()->state() == ui::RefreshViewState::Normal && list.dataSource().size() == c.firstPage; }));

    services->releaseDelays();
    waitForRequests();
    EXPECT_EQ(list.dataSource().size(), c.firstPage);
    EXPECT_EQ(list.tableView()->numberOfRowsInSection(0), static_cast<long>(c.firstPage));
    EXPECT_EQ(list.requestCurrentPage, 0);
    EXPECT_FALSE(list.loadMoreControl()->isLoading());
    const auto* now = std::any_cast<std::shared_ptr<JSONModel>>(&list.dataSource().front());
    ASSERT_TRUE(now);
    EXPECT_NE(now->get(), shownFirst.get());  // the fresh first page
  }
}

}  // namespace
