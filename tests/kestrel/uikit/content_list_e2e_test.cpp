// The content-list base against kestrel-services: stored rows show before the network
// answers and are replaced by its page; pages follow to the server's end; a failed page
// shows "网络不给力", keeps paging open and is asked again, and so does a refused one; a first page
// that fails with nothing shown shows the network-failure view; an article opens at its address,
// a relative one at the content host.
#include <gtest/gtest.h>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/net/network_activity.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/content_services_test_support.h"

namespace {

class NewsList : public TVQBaseCMSDataSourceTableViewController {
 public:
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
    auto cell = ui::TableViewCell::make();
    cell->textLabel()->setText(item(indexPath)->title.description());
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
  std::shared_ptr<TVQGameVideoItem> item(const ui::IndexPath& indexPath) {
    return TVQCMSListing::section(dataSource_, indexPath.section)->videoItems.at(indexPath.row);
  }
  size_t rows() {
    auto first = TVQCMSListing::section(dataSource_, 0);
    return first ? first->videoItems.size() : 0;
  }
};

class ContentListTest : public test::ContentServicesTest {
 protected:
  std::shared_ptr<NewsList> open(bool startOnAppearing = true) {
    auto list = std::make_shared<NewsList>();
    list->shouldAppearStartPullDown = startOnAppearing;
    list->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("资讯", std::string("109")));
    showInNavigation(list);
    return list;
  }
  void scrollPastEnd(NewsList& list) {
    auto table = list.tableView();
    table->layoutIfNeeded();
    table->setContentOffset(ui::Point());
    table->setContentOffset(ui::Point(
        0, table->contentSize().height - table->bounds().size.height - table->contentInset().bottom + 31));
  }
  long pagesTaken() { return test::requestsTaken(*services, "getTvqAppArticleList"); }
  // Waits until no transfer is out and what the replies started has run.
  void waitForTransfers() {
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
      runUntilIdle();
    }
    settle(0.5);
  }
  std::string footer(NewsList& list) {
    return list.loadMoreControl()->loadMoreView()->loadMoreButton()->title(ui::ControlState::Normal).value_or("");
  }
  void delayCMS(const std::string& seconds) {
    services::Fault fault;
    fault.kind = services::Fault::Kind::Delay;
    fault.value = seconds;
    fault.count = 4;  // the first page is asked twice: by the header and on appearing
    services->injectFault("cms", fault);
  }
};

TEST_F(ContentListTest, StoredRowsShowFirstAndTheNetworkPageReplacesThem) {
  auto column = std::make_shared<TVQGameVideoColumnItem>();
  column->cid = "109";
  column->pid = "109";
  column->status = ModelValue::integer(1);
  std::vector<std::shared_ptr<TVQGameVideoItem>> stale;
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_shared<TVQGameVideoItem>();
    item->aid = "stale-" + std::to_string(i);
    item->cid = "109";
    item->title = "昨天的新闻";
    item->createTime = "2023-11-01 00:00:00";
    stale.push_back(item);
  }
  TVQGameCMSDataSource().storeVideoColumnItem(column, stale);
  bool saved = false;
  ContentDatabase::saveWithBlock({}, [&](std::optional<base::Error>) { saved = true; });
  ASSERT_TRUE(runUntil([&] { return saved; }));

  delayCMS("1");
  auto list = open();
  ASSERT_TRUE(runUntil([&] { return list->rows() > 0; }));
  EXPECT_EQ(list->rows(), 2u);
  EXPECT_EQ(list->item({0, 0})->title, "昨天的新闻");

  ASSERT_TRUE(runUntil([&] { return list->rows() == 10; }));
  EXPECT_EQ(list->numberOfSections(*list->tableView()), 1);
  EXPECT_NE(list->item({0, 0})->title, "昨天的新闻");
}

TEST_F(ContentListTest, PagesRunToTheServersEndAndAFailedPageIsAskedAgain) {
  auto list = open(/*startOnAppearing=*/false);  // page 0 once, so that the failure meets page 1
  ASSERT_TRUE(runUntil([&] { return list->rows() == 10; }));
  settle(1);

  services::Fault failure;
  failure.kind = services::Fault::Kind::Status;
  failure.value = "500";
  services->injectFault("cms", failure);
  scrollPastEnd(*list);
  ASSERT_EQ(list->requestCurrentPage, 1);
  ASSERT_TRUE(runUntil([&] { return !list->loadMoreControl()->isLoading(); }));
  EXPECT_EQ(list->requestCurrentPage, 0);  // stepped back
  EXPECT_EQ(footer(*list), "加载更多");   // not the end
  auto hud = ui::ProgressHUD::HUDForView(window);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->labelText(), "网络不给力");
  settle(1.5);

  scrollPastEnd(*list);
  EXPECT_EQ(list->requestCurrentPage, 1);  // the same page again
  ASSERT_TRUE(runUntil([&] { return list->rows() == 20; }));
  EXPECT_EQ(footer(*list), "加载更多");
  settle();

  scrollPastEnd(*list);
  ASSERT_TRUE(runUntil([&] { return list->rows() == 25; }));
  EXPECT_EQ(footer(*list), "加载完毕");
  settle();
  scrollPastEnd(*list);
  EXPECT_EQ(list->requestCurrentPage, 2);  // nothing more is asked
}

TEST_F(ContentListTest, ARefusedReplySaysSoKeepsTheRowsAndLeavesPagingOpen) {
  auto list = open(/*startOnAppearing=*/false);
  ASSERT_TRUE(runUntil([&] { return list->rows() == 10; }));
  settle(1);
  services::Fault refusal;
  refusal.kind = services::Fault::Kind::Refuse;
  refusal.value = "栏目维护中";

  // A refused first page: the rows stay and the player reads that it failed.
  auto said = [this] {
    auto hud = ui::ProgressHUD::HUDForView(window);
    return hud && hud->isShowing() ? hud->labelText().value_or("") : std::string();
  };
  services->injectFault("cms", refusal);
  list->startPullDownRefreshing();
  // The refused reply comes and is handled (the header ends its refresh).
  ASSERT_TRUE(runUntil([&] { return !said().empty(); }));
  EXPECT_EQ(said(), "网络不给力");
  settle(1);
  EXPECT_EQ(list->refreshHeader()->state(), ui::RefreshViewState::Normal);
  EXPECT_EQ(list->rows(), 10u);
  EXPECT_FALSE(UIViewControllerAdditions::netFailedView(*list));

  // A refused later page: the same, the page steps back and paging stays open.
  services->injectFault("cms", refusal);
  scrollPastEnd(*list);
  ASSERT_EQ(list->requestCurrentPage, 1);
  ASSERT_TRUE(runUntil([&] { return !list->loadMoreControl()->isLoading(); }));
  EXPECT_EQ(list->requestCurrentPage, 0);
  EXPECT_EQ(footer(*list), "加载更多");
  EXPECT_EQ(list->rows(), 10u);
  EXPECT_EQ(said(), "网络不给力");
  settle();
  scrollPastEnd(*list);
  EXPECT_EQ(list->requestCurrentPage, 1);  // asked again
  ASSERT_TRUE(runUntil([&] { return list->rows() == 20; }));
}

// A list with nothing stored whose first page fails is no blank page: it shows the
// network-failure view, and a tap on it, once the server answers, brings the rows.
TEST_F(ContentListTest, AFirstPageThatFailsWithNothingShownShowsTheFailureViewUntilATapBringsIt) {
  services->injectFault("cms", {services::Fault::Kind::Status, 10, "500"});
  auto list = open();
  ASSERT_TRUE(runUntil([&] {
    auto failed = UIViewControllerAdditions::netFailedView(*list);
    return failed && !failed->isHidden();
  }));
  EXPECT_EQ(list->rows(), 0u);
  services->context().faults().clear();
  settle(1);
  ASSERT_TRUE(ui::input::tap(UIViewControllerAdditions::netFailedView(*list)));
  ASSERT_TRUE(runUntil([&] { return list->rows() == 10; }));
  settle(1);
  EXPECT_TRUE(UIViewControllerAdditions::netFailedView(*list)->isHidden());
}

// The second page is held on its way when the player pulls the list down: the first page
// comes back, and the late second page, let go afterwards, is not taken for it (nor added).
TEST_F(ContentListTest, ALoadMoreAnsweredAfterAPullDownIsDropped) {
  auto list = open(/*startOnAppearing=*/false);
  ASSERT_TRUE(runUntil([&] { return list->rows() == 10; }));
  settle(1);
  const std::string first = list->item({0, 0})->aid.description();

  const long taken = pagesTaken();
  services->injectFault("cms", services::Fault{services::Fault::Kind::Delay, 1, "600"});
  scrollPastEnd(*list);
  ASSERT_EQ(list->requestCurrentPage, 1);
  ASSERT_TRUE(runUntil([&] { return pagesTaken() == taken + 1; }));  // held at the services

  pullDown(list->tableView());
  ASSERT_EQ(list->requestCurrentPage, 0);
  ASSERT_TRUE(runUntil([&] { return pagesTaken() == taken + 2; }));
  ASSERT_TRUE(pump([&] { return list->refreshHeader()->state() == ui::RefreshViewState::Normal; }));

  services->releaseDelays();
  waitForTransfers();
  EXPECT_EQ(list->rows(), 10u);
  EXPECT_EQ(list->item({0, 0})->aid.description(), first);
  EXPECT_EQ(list->requestCurrentPage, 0);
  EXPECT_FALSE(list->loadMoreControl()->isLoading());
  EXPECT_EQ(footer(*list), "加载更多");
  // Paging goes on from the first page.
  scrollPastEnd(*list);
  EXPECT_EQ(list->requestCurrentPage, 1);
  ASSERT_TRUE(runUntil([&] { return list->rows() == 20; }));
}

TEST_F(ContentListTest, AnArticleOpensAtItsAddressOrAtTheContentHostWhenItsAddressIsRelative) {
  auto list = open(false);
  auto navigation = list->navigationController();
  ASSERT_TRUE(navigation);
  std::string host = TVQGameCMSAPI::manager()->baseURL();
  ASSERT_FALSE(host.empty());
  if (host.back() == '/') host.pop_back();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://news.example/a.html", "http://news.example/a.html"},
      {"https://news.example/b?id=2", "https://news.example/b?id=2"},
      {"/news/7.html", host + "/news/7.html"},
  };
  for (const auto& [address, opened] : cases) {
    auto item = std::make_shared<TVQGameVideoItem>();
    item->url = address;
    item->title = "新闻";
    list->navigationToNewsDetailViewControllerWithItem(item);
    settle();
    auto web = std::dynamic_pointer_cast<ActivityWebViewController>(navigation->topViewController());
    ASSERT_TRUE(web) << address;
    EXPECT_EQ(web->title(), "新闻");
    ASSERT_TRUE(web->currentRequest());
    EXPECT_EQ(web->currentRequest()->url, opened) << address;
    navigation->popViewController(false);
    settle();
  }
}

class VideoGrid : public TVQBaseCMSDataSourceCollectionViewController {
 public:
  VideoGrid() : TVQBaseCMSDataSourceCollectionViewController(std::make_shared<ui::CollectionViewFlowLayout>()) {
    loadMoreRefreshed = true;
  }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override {
    return view.dequeueReusableCell("cell", indexPath);
  }
  void viewDidLoad() override {
    TVQBaseCMSDataSourceCollectionViewController::viewDidLoad();
    collectionView()->registerClass<ui::CollectionViewCell>("cell");
  }
  size_t sections() const { return dataSource_.size(); }
};

TEST_F(ContentListTest, AGridOfColumnsEndsAtItsLastPageAndARefreshReplacesItsSections) {
  auto grid = std::make_shared<VideoGrid>();
  grid->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle("视频", std::string("96")));
  showInNavigation(grid);
  grid->startPullDownRefreshing();
  ASSERT_TRUE(runUntil([&] { return grid->sections() == 3; }));
  settle(1);
  // Every column is a section; one page holds them all, and the grid says so at once.
  EXPECT_EQ(TVQCMSListing::section(grid->dataSource(), 0)->videoColumnItem->cid, "961");
  EXPECT_EQ(grid->loadMoreControl()->loadMoreView()->loadMoreButton()->title(ui::ControlState::Normal), "加载完毕");
  grid->startPullDownRefreshing();
  settle(2);
  EXPECT_EQ(grid->sections(), 3u);  // replaced, not appended
}

TEST(ContentListMergeTest, ColumnsAppendOrReplaceAndOneSectionGrows) {
  auto columnOf = [](const std::string& cid, size_t items) {
    auto row = std::make_shared<TVQGameVideoManagerItem>();
    row->videoColumnItem = std::make_shared<TVQGameVideoColumnItem>();
    row->videoColumnItem->cid = cid;
    row->videoItems.resize(items);
    return row;
  };
  std::vector<std::any> sections;
  TVQCMSListing::updateMoreSection(sections, {columnOf("a", 2), columnOf("b", 1)}, false);
  TVQCMSListing::updateMoreSection(sections, {columnOf("c", 4)}, true);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(TVQCMSListing::section(sections, 2)->videoColumnItem->cid, "c");
  TVQCMSListing::updateMoreSection(sections, {columnOf("d", 1)}, false);
  ASSERT_EQ(sections.size(), 1u);

  // One section: the reply's last column extends the one shown, which keeps its column.
  TVQCMSListing::updateOneSection(sections, {columnOf("x", 9), columnOf("e", 3)}, true);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(TVQCMSListing::section(sections, 0)->videoColumnItem->cid, "d");
  EXPECT_EQ(TVQCMSListing::section(sections, 0)->videoItems.size(), 4u);
  TVQCMSListing::updateOneSection(sections, {columnOf("f", 2)}, false);
  EXPECT_EQ(TVQCMSListing::section(sections, 0)->videoColumnItem->cid, "f");
}

}  // namespace
