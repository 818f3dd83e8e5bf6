// The paging lists: the first page loads by itself, load-more walks the pages, the server's
// "no more" ends paging until the next pull-down, a failed page is asked again, and the
// pull-down header and load-more control behave at their exact thresholds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

// A list of plain rows whose pages the test answers by hand.
class PagedList : public TVQBasePullDownRefreshTableViewController {
 public:
  PagedList() { loadMoreRefreshed = true; }
  void loadDataSource() override {
    requests.push_back(requestCurrentPage);
    asked = listPageRequest(*this);
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCell::make();
  }
  // A community list reply of `rows` rows out of `total`.
  void answer(int rows, long long total, bool succeed = true) {
    auto result = std::make_shared<BaseHttpResponseResult>();
    result->succeed = succeed;
    result->originResponseObject = std::make_shared<nlohmann::json>(nlohmann::json{{"data", {{"total", total}}}});
    std::vector<std::shared_ptr<JSONModel>> models;
    for (int i = 0; i < rows; ++i) models.push_back(std::make_shared<TVQGameVideoItem>());
    if (succeed) result->parseResponseObject = models;
    handleSueccesWithListResponseResult(asked, result);
  }
  std::vector<long long> requests;
  ListPageRequest asked;  // the latest load
};

class PagingTest : public test::UIKitTest {
 protected:
  std::shared_ptr<PagedList> open(bool controlled = false) {
    auto list = std::make_shared<PagedList>();
    list->shouldNeedControllRefresing = controlled;
    showInNavigation(list);
    settle();
    return list;
  }
  // Scrolls so that the list's end is `beyond` points above the bottom edge.
  void scrollPastEnd(PagedList& list, double beyond = 31) {
    auto table = list.tableView();
    table->layoutIfNeeded();
    double y = table->contentSize().height - table->bounds().size.height - table->contentInset().bottom + beyond;
    table->setContentOffset(ui::Point(0, y));
  }
  std::string footerTitle(PagedList& list) {
    return list.loadMoreControl()->loadMoreView()->loadMoreButton()->title(ui::ControlState::Normal).value_or("");
  }
};

TEST_F(PagingTest, AListPagesToItsEndAndAPullDownOpensPagingAgain) {
  auto list = open();
  EXPECT_EQ(list->requests, std::vector<long long>{0});  // once, by itself, when laid out
  list->answer(20, 45);
  settle(1);
  EXPECT_EQ(list->refreshHeader()->state(), ui::RefreshViewState::Normal);

  scrollPastEnd(*list);
  EXPECT_EQ(list->requests.back(), 1);
  EXPECT_EQ(footerTitle(*list), "正在载入");
  scrollPastEnd(*list, 60);  // still loading: nothing more starts
  EXPECT_EQ(list->requests.size(), 2u);
  list->answer(20, 45);
  EXPECT_EQ(footerTitle(*list), "加载更多");
  settle();

  scrollPastEnd(*list);
  list->answer(5, 45);  // 40 rows were held before this page: not yet the end
  settle();
  scrollPastEnd(*list);
  ASSERT_EQ(list->requests, (std::vector<long long>{0, 1, 2, 3}));
  list->answer(0, 45);  // 45 held: the server has nothing more
  EXPECT_EQ(footerTitle(*list), "加载完毕");
  settle();
  scrollPastEnd(*list, 80);
  EXPECT_EQ(list->requests.size(), 4u);

  list->startPullDownRefreshing();
  EXPECT_EQ(list->requests.back(), 0);
  EXPECT_FALSE(list->loadMoreControl()->noMoreDataForLoaded());
  list->answer(20, 45);
  settle(1);
  EXPECT_EQ(list->dataSource().size(), 20u);
  scrollPastEnd(*list);
  EXPECT_EQ(list->requests.back(), 1);
}

TEST_F(PagingTest, AnEndWithTheRefreshButtonStartsOverFromTheTop) {
  auto list = open();
  list->answer(20, 20);
  settle(1);
  list->endMoreOverWithRefreshButtonAndMessage("没有更多了，点击刷新");
  scrollPastEnd(*list, 0);
  settle();
  auto button = list->loadMoreControl()->loadMoreView()->loadMoreButton();
  EXPECT_EQ(footerTitle(*list), "没有更多了，点击刷新");
  EXPECT_EQ(button->backgroundColor(), ui::Color::white());
  EXPECT_EQ(button->frame().size.width, 200);
  scrollPastEnd(*list, 80);
  EXPECT_EQ(list->requests.size(), 1u);  // the end: scrolling starts nothing

  // The tinted button pulls the list down from its top and asks for the first page again.
  ASSERT_TRUE(ui::input::tap(button));
  settle(1);
  EXPECT_EQ(list->requests, (std::vector<long long>{0, 0}));
  EXPECT_LE(list->tableView()->contentOffset().y, -64 + 1);  // back at the top, under the bar
  list->answer(20, 45);
  settle(1);
  scrollPastEnd(*list);
  EXPECT_EQ(list->requests.back(), 1);  // paging is open again
}

TEST_F(PagingTest, AFailedPageIsAskedAgainAndNeverEndsTheList) {
  auto list = open();
  list->answer(20, 100);
  settle(1);
  scrollPastEnd(*list);
  list->answer(20, 100);
  settle();
  scrollPastEnd(*list);
  ASSERT_EQ(list->requests.back(), 2);
  list->answer(0, 0, false);
  EXPECT_EQ(list->requestCurrentPage, 1);
  EXPECT_EQ(footerTitle(*list), "加载更多");
  EXPECT_FALSE(list->loadMoreControl()->noMoreDataForLoaded());
  settle();
  scrollPastEnd(*list, 40);
  EXPECT_EQ(list->requests.back(), 2);  // the same page again
  list->answer(20, 100);
  EXPECT_EQ(list->dataSource().size(), 60u);
}

// Whose lists are read: the account the test makes current.
class SwitchedAccount : public AccountSession {
 public:
  bool isLogin() const override { return account.has_value(); }
  std::optional<std::string> currentAccount() const override { return account; }
  std::optional<std::string> loginToken() const override { return account; }
  void showLogin(const std::shared_ptr<ui::ViewController>&, std::function<void(bool)>) override {}
  std::optional<std::string> account = "first";
};

// A page asked while one account was current and answered once another is goes nowhere: it ends
// as a failed page would (the pull-down's header, the load-more's footer), and the next load
// asks the same page again.
TEST_F(PagingTest, APageAskedForAnotherAccountIsDroppedAndAskedAgain) {
  auto previous = AccountSession::installed();
  auto session = std::make_shared<SwitchedAccount>();
  AccountSession::install(session);
  auto list = open();
  session->account = "second";
  list->answer(20, 100);
  EXPECT_TRUE(list->dataSource().empty());
  settle(1);
  EXPECT_EQ(list->refreshHeader()->state(), ui::RefreshViewState::Normal);

  list->startPullDownRefreshing();
  list->answer(20, 100);
  settle(1);
  scrollPastEnd(*list);
  ASSERT_EQ(list->requests.back(), 1);
  session->account.reset();  // logged out while page 1 loads
  list->answer(20, 100);
  EXPECT_EQ(list->dataSource().size(), 20u);
  EXPECT_EQ(list->requestCurrentPage, 0);
  EXPECT_EQ(footerTitle(*list), "加载更多");
  settle();
  scrollPastEnd(*list, 40);
  EXPECT_EQ(list->requests.back(), 1);
  list->answer(20, 100);
  EXPECT_EQ(list->dataSource().size(), 40u);
  AccountSession::install(previous);
}

TEST_F(PagingTest, ALoadMoreDuringTheFirstPageIsIgnoredButEnded) {
  auto list = open(/*controlled=*/true);
  ASSERT_TRUE(list->isPulldownrefresing);
  // Rows of an earlier visit are on screen while page 0 loads again.
  for (int i = 0; i < 30; ++i) list->dataSource().emplace_back(i);
  list->tableView()->reloadData();
  scrollPastEnd(*list);
  EXPECT_EQ(list->requests, std::vector<long long>{0});
  EXPECT_EQ(list->requestCurrentPage, 0);
  EXPECT_FALSE(list->loadMoreControl()->isLoading());
  EXPECT_NE(footerTitle(*list), "正在载入");

  list->answer(20, 60);
  settle(1);
  EXPECT_FALSE(list->isPulldownrefresing);
  scrollPastEnd(*list);
  EXPECT_EQ(list->requests.back(), 1);
}

TEST_F(PagingTest, TheHeaderArmsOnePointPastItsThresholdAndKeepsItsInsetWhileRefreshing) {
  auto list = open();
  list->answer(20, 20);
  settle(1);
  auto table = list->tableView();
  auto header = list->refreshHeader();
  double top = table->contentInset().top;
  double threshold = -header->bounds().size.height - top;

  table->beginDragging();
  table->setContentOffset(ui::Point(0, threshold));
  EXPECT_EQ(header->state(), ui::RefreshViewState::Normal);
  table->setContentOffset(ui::Point(0, threshold - 1));
  EXPECT_EQ(header->state(), ui::RefreshViewState::WillRefresh);
  EXPECT_EQ(header->label()->text(), "松开看看");
  table->setContentOffset(ui::Point(0, threshold + 5));  // pushed back while dragging
  EXPECT_EQ(header->state(), ui::RefreshViewState::Normal);
  EXPECT_EQ(header->label()->text(), "下拉刷新");

  table->setContentOffset(ui::Point(0, threshold - 20));
  table->endDragging();
  settle(1);
  EXPECT_EQ(list->requests, (std::vector<long long>{0, 0}));
  EXPECT_EQ(header->state(), ui::RefreshViewState::Refreshing);
  EXPECT_EQ(table->contentInset().top, top + 40);
  EXPECT_FALSE(header->rotateIndicatorView()->isHidden());

  list->endPullDownRefreshing();
  settle(0.5);
  EXPECT_EQ(header->state(), ui::RefreshViewState::Refreshing);
  settle(0.2);
  EXPECT_EQ(header->state(), ui::RefreshViewState::Normal);
  EXPECT_EQ(table->contentInset().top, top);
}

TEST_F(PagingTest, TheControlStartsBeyondThirtyPointsAndHidesUnderShortContent) {
  auto list = open();
  list->answer(3, 100);
  settle(1);
  auto control = list->loadMoreControl();
  EXPECT_TRUE(control->loadMoreView()->isHidden());  // three rows do not fill the list
  list->answer(0, 0);
  list->startPullDownRefreshing();
  list->answer(20, 100);
  settle(1);
  EXPECT_FALSE(control->loadMoreView()->isHidden());
  EXPECT_EQ(list->tableView()->contentInset().bottom, 50);  // created with 0: + 20 + 30

  scrollPastEnd(*list, 30);
  EXPECT_FALSE(control->isLoading());
  scrollPastEnd(*list, 31);
  EXPECT_TRUE(control->isLoading());
}

// A grid that leaves load-more off at creation: every finished pull-down turns it on.
class PagedGrid : public TVQBasePullDownRefreshCollectionViewController {
 public:
  PagedGrid() : TVQBasePullDownRefreshCollectionViewController(makeLayout()) {}
  static ui::CollectionViewLayoutPtr makeLayout() {
    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    flow->setItemSize(ui::Size(100, 100));
    return flow;
  }
  void loadDataSource() override { requests.push_back(requestCurrentPage); }
  long numberOfItemsInSection(ui::CollectionView&, long) override { return items; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& p) override {
    return view.dequeueReusableCell(kCellIdentifier, p);
  }
  long items = 0;
  std::vector<long long> requests;
};

TEST_F(PagingTest, AGridPagesOnlyOnceAPullDownHasEnded) {
  auto grid = std::make_shared<PagedGrid>();
  showInNavigation(grid);
  settle();
  ASSERT_EQ(grid->requests, std::vector<long long>{0});
  EXPECT_FALSE(grid->loadMoreControl()->isLoadMoreRefreshed());  // off while page 0 loads
  grid->items = 60;
  grid->collectionView()->reloadData();
  grid->endPullDownRefreshing();
  settle(1);
  EXPECT_TRUE(grid->loadMoreControl()->isLoadMoreRefreshed());
  auto view = grid->collectionView();
  view->layoutIfNeeded();
  view->setContentOffset(ui::Point(0, view->contentSize().height - view->bounds().size.height +
                                           view->contentInset().bottom + 31));
  EXPECT_EQ(grid->requests.back(), 1);
}

}  // namespace
