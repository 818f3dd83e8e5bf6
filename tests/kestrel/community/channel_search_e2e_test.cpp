// The channel search against kestrel-services: the history store's rules and its disk, results
// for the text in the field only (a reply for an older text is dropped), the search key that
// opens a channel or leads on to the missing-channel page, a title-only history record that
// finds its channel, and recommended channels that failed to load.
#include <gtest/gtest.h>

#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/search/tvq_game_search_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/store/object_cache.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/community/community_screens_support.h"

namespace {

using History = TVQGameSearchHistoryManager;

// Builds a history record with a title and, only when an id is passed, a channel id; with a null
// id the record stays title-only, the way typed text is stored.
std::shared_ptr<TVQGameChannelItem> historyRecord(const char* title, const char* id = nullptr) {
  auto item = std::make_shared<TVQGameChannelItem>();
  item->title = ModelValue(title);
  if (id) item->channelID = ModelValue(id);
  return item;
}

// Renders each record as its title plus "#" and its channel id when it has one. For example, 星野
// with id 4 reads "星野#4" and a title-only 星野 reads "星野", so one comparison checks both the order
// and which records carry an id.
std::vector<std::string> historyTitles(const History::Records& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r->title.description() + (r->channelID.isNil() ? "" : "#" + r->channelID.description()));
  return out;
}

class ChannelSearchTest : public test::CommunityScreensTest {
 protected:
  // The shared history is reset before and after each test so records saved by one test never
  // reach the next.
  void SetUp() override {
    CommunityScreensTest::SetUp();
    History::resetShared();
  }
  void TearDown() override {
    History::resetShared();
    CommunityScreensTest::TearDown();
  }
  // Shows the search page in a navigation stack and waits for its ten recommended channels. The
  // stack is kept in the fixture so later checks can see what was pushed.
  std::shared_ptr<TVQGameSearchViewController> openSearch() {
    auto page = std::make_shared<TVQGameSearchViewController>();
    navigation = showInNavigation(page);
    EXPECT_TRUE(pump([&] { return page->recommentChannelArray().size() == 10; }));
    return page;
  }
  // Sets the field's text and then calls textChanged, the step that asks for results for that
  // text, as typing would.
  void type(const std::shared_ptr<TVQGameSearchViewController>& page, const std::string& text) {
    page->textField()->setText(text);
    page->textChanged();
  }
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ChannelSearchTest, TheHistoryKeepsOneRecordPerChannelOrTitleNewestFirstAndOnDisk) {
  auto history = History::manager();
  history->saveHistoryRecord(historyRecord("霜庭旧梦", "3"));
  history->saveHistoryRecord(historyRecord("星野"));
  history->saveHistoryRecord(historyRecord("组队大厅", "7"));
  const struct {
    std::shared_ptr<TVQGameChannelItem> saved;
    const char* why;
  } unchanged[] = {
      {historyRecord("改了名字", "3"), "the same channel under another title"},
      {historyRecord("霜庭旧梦"), "a typed text equal to a stored channel's title"},
      {historyRecord("星野"), "the same text again (it keeps its place)"},
      {historyRecord("霜庭旧梦", "003"), "the same id in another form"},
  };
  // After the three saves the list is newest first. Each save in the table above must leave it
  // exactly like this, whatever title or id form it carries.
  const std::vector<std::string> expected = {"组队大厅#7", "星野", "霜庭旧梦#3"};
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.why);
    // A failure names its case through the SCOPED_TRACE above.
    history->saveHistoryRecord(c.saved);
    EXPECT_EQ(historyTitles(history->records()), expected);
  }
  // Gives the title-only 星野 record the channel id 4 in place, without moving it.
  history->updateHistoryRecord(historyRecord("星野", "4"));
  // Every change is on disk: a new store reads it back.
  History::resetShared();
  // A fresh store reads these records back, so the comparison passes only if every change was
  // written out.
  EXPECT_EQ(historyTitles(History::manager()->records()), (std::vector<std::string>{"组队大厅#7", "星野#4", "霜庭旧梦#3"}));
  History::manager()->clearHistory();
  // Clearing must reach the disk too: after another reset the new store starts empty.
  History::resetShared();
  EXPECT_TRUE(History::manager()->records().empty());
}

TEST_F(ChannelSearchTest, OnlyTheReplyForTheTextInTheFieldIsShown) {
  auto page = openSearch();
  EXPECT_TRUE(page->recommendView()->tagList()->isTagSelected(0));  // the first recommendations are highlighted
  type(page, "霜庭");
  // The search for "霜庭" finds exactly one channel. With results present, the result table shows
  // and the recommendations hide.
  ASSERT_TRUE(pump([&] { return page->results().size() == 1; }));
  EXPECT_FALSE(page->resultTableView()->isHidden());
  EXPECT_TRUE(page->recommendView()->isHidden());
  // Dragging the results puts the keyboard away.
  ASSERT_TRUE(page->textField()->becomeFirstResponder());
  auto table = page->resultTableView();
  const ui::Rect shown = table->bounds();
  // Drags upward by 100 points inside the table's visible bounds.
  ui::input::drag(table, ui::Point(shown.midX(), shown.minY() + 200), ui::Point(shown.midX(), shown.minY() + 100));
  settle();
  EXPECT_FALSE(page->textField()->isFirstResponder());

  // Typed on before the reply came, then cleared: neither reply may show its channels.
  type(page, "星");
  // The "星" request is still out when the field is cleared. The results must be empty at once and
  // stay empty after linger lets the late reply arrive.
  type(page, "");
  EXPECT_TRUE(page->results().empty());
  linger();
  EXPECT_TRUE(page->results().empty());
  EXPECT_TRUE(page->resultTableView()->isHidden());
  EXPECT_FALSE(page->recommendView()->isHidden());
}

TEST_F(ChannelSearchTest, TheSearchKeyOpensTheChannelOfThatTitleOrTheMissingChannelPage) {
  auto page = openSearch();
  type(page, "组队大厅");
  ASSERT_TRUE(pump([&] { return page->results().size() == 1; }));
  // Stands for the return key. The text equals the only result's title, so that channel (id 7)
  // opens and is recorded with its id.
  page->shouldReturn(*page->textField());
  runUntilIdle();
  auto channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(navigation->topViewController());
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->channelItem->channelID.description(), "7");
  EXPECT_EQ(historyTitles(History::manager()->records()), std::vector<std::string>{"组队大厅#7"});
  // Back from a channel opened from the search goes to the root.
  channel->backClicked();
  runUntilIdle();
  EXPECT_EQ(navigation->topViewController(), page);

  type(page, "组队");
  ASSERT_TRUE(pump([&] { return page->results().size() >= 1; }));
  // The trailing space means no result's title matches exactly. The return key then opens the
  // missing-channel page with this text and saves it as a title-only record ahead of the earlier
  // one.
  page->textField()->setText("组队 ");  // not exactly a title
  page->shouldReturn(*page->textField());
  runUntilIdle();
  auto missing = std::dynamic_pointer_cast<TVQGameSearchCreateChannelViewController>(navigation->topViewController());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->channelTitle, "组队 ");
  EXPECT_EQ(historyTitles(History::manager()->records()), (std::vector<std::string>{"组队 ", "组队大厅#7"}));
}

TEST_F(ChannelSearchTest, ATitleOnlyRecordFindsItsChannelAndBecomesIt) {
  History::manager()->saveHistoryRecord(historyRecord("星野奇谈"));
  auto page = openSearch();
  // Picking a title-only record searches by its title; once found, the channel opens and the
  // record takes the channel's id, 4.
  page->didSelectHistoryRecord(History::manager()->records().front());
  ASSERT_TRUE(pump([&] {
    return std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(navigation->topViewController()) !=
           nullptr;
  }));
  EXPECT_EQ(historyTitles(History::manager()->records()), std::vector<std::string>{"星野奇谈#4"});
}

// The record's search answers after the player opened a recommended channel: nothing opens over
// that channel.
TEST_F(ChannelSearchTest, ATitleOnlyRecordAnsweredAfterAnotherChannelOpenedOpensNothingOverIt) {
  History::manager()->saveHistoryRecord(historyRecord("星野奇谈"));
  auto page = openSearch();
  // Holds one community reply for half a second, so the record's search is still out when a
  // recommended channel is picked.
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  page->didSelectHistoryRecord(History::manager()->records().front());
  page->channelDidSelectedItem(page->recommentChannelArray().front(), 0);
  settle();
  // The stack holds the search root and the recommended channel just opened.
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto opened = navigation->topViewController();
  // Linger lets the held reply arrive; the stack must stay exactly as it was.
  linger();
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(navigation->topViewController(), opened);
  // The record still learns its channel.
  EXPECT_EQ(historyTitles(History::manager()->records()), std::vector<std::string>{"星野奇谈#4"});
}

TEST_F(ChannelSearchTest, RecommendedChannelsThatFailedToLoadSaySoInTheirPlaceAndLoadAgainOnATap) {
  // The first community request answers with status 500, so loading the recommended channels
  // fails.
  services->injectFault("community", services::Fault{services::Fault::Kind::Status, 1, "500"});
  auto page = std::make_shared<TVQGameSearchViewController>();
  navigation = showInNavigation(page);
  std::shared_ptr<TVQRefreshView> failed;
  // Retries until the failure view exists and is visible; the assignment keeps it for the checks
  // that follow.
  ASSERT_TRUE(pump([&] { return (failed = UIViewControllerAdditions::netFailedView(*page)) && !failed->isHidden(); }));
  EXPECT_TRUE(page->recommentChannelArray().empty());
  EXPECT_EQ(failed->superview(), page->recommendView());

  // Once the notice over it has gone.
  ASSERT_TRUE(pump([&] { return ui::input::tap(failed); }));
  // The single fault is used up, so the reload succeeds and ten channels fill the recommend view.
  ASSERT_TRUE(pump([&] { return page->recommentChannelArray().size() == 10; }));
  EXPECT_TRUE(failed->isHidden());
  EXPECT_EQ(page->recommendView()->channelList().size(), 10u);
}

}  // namespace
