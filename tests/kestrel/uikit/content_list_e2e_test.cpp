// The content-list base against kestrel-services: stored rows show before the network
// answers and are replaced by its page; pages follow to the server's end; a failed page
// shows "网络不给力", keeps paging open and is asked again.
#include <gtest/gtest.h>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "platform/net/reachability.h"
#include "platform/ui/components/progress_hud.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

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

class ContentListTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
    services = test::startServices(root());
    ASSERT_TRUE(services);
    ASSERT_FALSE(DatabaseHelper::setupDatabase());
  }
  void TearDown() override {
    DatabaseHelper::destroyDatabase();
    services.reset();
    net::Reachability::forceStatus(std::nullopt);
    UIKitTest::TearDown();
  }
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
  std::unique_ptr<services::KestrelServices> services;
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

}  // namespace
