/*
 * Checks the paging containers: a page view controller fed by a five-page Book, a pager tab strip
 * of three pages, and a table view controller. Book answers neighbour queries by page number and
 * records the delegate's transition calls, while Page counts its appearances. Drags are simulated
 * on the containers' scroll views, and advance() lets the scrolling settle before pages, frames
 * and recorded calls are compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/list_view_controllers.h"
#include "platform/ui/controllers/page_view_controller.h"
#include "platform/ui/testing/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace ui;

// A numbered page; appeared counts viewDidAppear calls, so a test can check a page appeared
// exactly once.
struct Page : ViewController {
  explicit Page(int n) : number(n) {}
  int number;
  int appeared = 0;
  void viewDidAppear(bool) override { ++appeared; }
};

// Pages 0…4 in order.
struct Book : PageViewControllerDataSource, PageViewControllerDelegate {
  std::vector<std::shared_ptr<Page>> pages;
  std::vector<std::string> calls;
  Book() {
    for (int i = 0; i < 5; ++i) pages.push_back(std::make_shared<Page>(i));
  }
  // Neighbours by number: page 0 has none before it and page 4 none after, given as null. Every
  // controller passed in must be a Page for the static_cast.
  ViewControllerPtr viewControllerBeforeViewController(PageViewController&, ViewController& vc) override {
    int n = static_cast<Page&>(vc).number;
    return n > 0 ? pages[n - 1] : nullptr;
  }
  ViewControllerPtr viewControllerAfterViewController(PageViewController&, ViewController& vc) override {
    int n = static_cast<Page&>(vc).number;
    return n < 4 ? pages[n + 1] : nullptr;
  }
  // Records the number of the first page the transition heads to.
  void willTransitionToViewControllers(PageViewController&, const std::vector<ViewControllerPtr>& to) override {
    calls.push_back("will " + std::to_string(static_cast<Page&>(*to.front()).number));
  }
  // Records the page left and whether the turn completed.
  void didFinishAnimating(PageViewController&, bool, const std::vector<ViewControllerPtr>& previous,
                          bool completed) override {
    calls.push_back("did from " + std::to_string(static_cast<Page&>(*previous.front()).number) +
                    (completed ? " completed" : " cancelled"));
  }
};

class PagingTest : public test::UITest {};

TEST_F(PagingTest, PageViewControllerTurnsPagesByDrags) {
  auto book = std::make_shared<Book>();
  auto pvc = std::make_shared<PageViewController>();
  pvc->setDataSource(book);
  pvc->setDelegate(book);
  pvc->setViewControllers({book->pages[0]}, PageViewControllerNavigationDirection::Forward, false);
  window->setRootViewController(pvc);
  runUntilIdle();
  EXPECT_EQ(book->pages[0]->appeared, 1);
  // Two children: the shown page and the next one, ready for a drag.
  EXPECT_EQ(pvc->childViewControllers().size(), 2u);  // the page and the next one

  // 250 points is past half of the 375-point width, so the page turns.
  pvc->scrollView()->simulateDrag(Point(-250, 0), 0.3);  // past half: the next page
  advance(2);
  ASSERT_EQ(pvc->viewControllers().size(), 1u);
  EXPECT_EQ(pvc->viewControllers()[0], book->pages[1]);
  EXPECT_EQ(book->pages[1]->appeared, 1);
  pvc->scrollView()->simulateDrag(Point(-60, 0), 0.3, true, Point());  // short and slow: stays
  advance(2);
  EXPECT_EQ(pvc->viewControllers()[0], book->pages[1]);
  pvc->scrollView()->simulateDrag(Point(300, 0), 0.3);  // back
  advance(2);
  EXPECT_EQ(pvc->viewControllers()[0], book->pages[0]);
  // The short drag that stayed left no entry of its own.
  EXPECT_EQ(book->calls, (std::vector<std::string>{"will 1", "did from 0 completed", "will 0", "did from 1 completed"}));
  EXPECT_EQ(book->pages[0]->view()->superview(), pvc->scrollView());
  EXPECT_EQ(pvc->scrollView()->contentOffset(), Point(0, 0));
}

TEST_F(PagingTest, InterPageSpacingKeepsPagesApartAndEachPageFillsTheView) {
  auto book = std::make_shared<Book>();
  auto pvc = std::make_shared<PageViewController>(PageViewControllerTransitionStyle::Scroll,
                                                  PageViewControllerNavigationOrientation::Horizontal, 30);
  EXPECT_EQ(pvc->interPageSpacing(), 30);
  pvc->setDataSource(book);
  pvc->setDelegate(book);
  pvc->setViewControllers({book->pages[2]}, PageViewControllerNavigationDirection::Forward, false);
  window->setRootViewController(pvc);
  runUntilIdle();
  auto scroll = pvc->scrollView();
  double width = pvc->view()->bounds().width();
  // The scroll view is widened by the spacing and shifted left by half of it: x = -30 / 2 = -15,
  // width = view width + 30, so each page slot is 30 points wider than the view.
  EXPECT_EQ(scroll->frame(), Rect(-15, 0, width + 30, pvc->view()->bounds().height()));
  // At rest the current page lies exactly over the view; its neighbours are 30 points away.
  auto onScreen = [&](const std::shared_ptr<Page>& page) { return page->view()->convertRectTo(page->view()->bounds(), pvc->view()); };
  EXPECT_EQ(onScreen(book->pages[2]).origin, Point(0, 0));
  EXPECT_EQ(onScreen(book->pages[2]).width(), width);
  // Page 3 starts 30 points past the right edge, page 1 ends 30 points before the left one.
  EXPECT_EQ(onScreen(book->pages[3]).minX(), width + 30);
  EXPECT_EQ(onScreen(book->pages[1]).maxX(), -30);

  pvc->scrollView()->simulateDrag(Point(-250, 0), 0.3);
  advance(2);
  ASSERT_EQ(pvc->viewControllers()[0], book->pages[3]);
  EXPECT_EQ(onScreen(book->pages[3]).origin, Point(0, 0));
  EXPECT_EQ(onScreen(book->pages[2]).maxX(), -30);
  // Without spacing the scroll view is the view's size.
  auto plain = std::make_shared<PageViewController>();
  // Made with no spacing, the scroll view matches the view's bounds.
  EXPECT_EQ(plain->scrollView()->frame(), plain->view()->bounds());
}

// A pager of three pages that records the indicator updates.
struct Strip : PagerTabStripViewController {
  // Three pages, numbered 0 to 2.
  std::vector<std::shared_ptr<Page>> pages{std::make_shared<Page>(0), std::make_shared<Page>(1), std::make_shared<Page>(2)};
  std::vector<std::string> updates;
  int animationsEnded = 0;
  std::vector<ViewControllerPtr> childViewControllersForPagerTabStrip(PagerTabStripViewController&) override {
    return {pages.begin(), pages.end()};
  }
  // Discrete updates are recorded as "from->to".
  void updateIndicatorToViewController(PagerTabStripViewController&, const ViewControllerPtr& to,
                                       const ViewControllerPtr& from) override {
    updates.push_back(std::to_string(static_cast<Page&>(*from).number) + "->" +
                      std::to_string(static_cast<Page&>(*to).number));
  }
  // Progressive updates are recorded as "from~to@percent", the percent truncated to an int.
  void updateIndicatorFromIndex(PagerTabStripViewController&, long from, long to, double progress, bool) override {
    updates.push_back(std::to_string(from) + "~" + std::to_string(to) + "@" + std::to_string(static_cast<int>(progress * 100)));
  }
  // The base handling runs first, then the count.
  void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
    PagerTabStripViewController::scrollViewDidEndScrollingAnimation(s);
    ++animationsEnded;
  }
};

TEST_F(PagingTest, PagerStripMovesThroughPagesAndReportsTheIndicator) {
  auto strip = std::make_shared<Strip>();
  // With intermediate pages not skipped, a jump from 0 to 2 passes through 1 and reports two
  // steps.
  strip->setSkipIntermediateViewControllers(false);
  window->setRootViewController(strip);
  runUntilIdle();
  // The content holds three full-window pages side by side.
  EXPECT_EQ(strip->containerView()->contentSize(), Size(375 * 3, 667));
  EXPECT_EQ(strip->pages[0]->appeared, 1);
  EXPECT_FALSE(strip->pages[2]->isViewLoaded());  // only the pages next to the visible one

  strip->moveToViewControllerAtIndex(2);
  advance(1);
  EXPECT_EQ(strip->currentIndex(), 2u);
  EXPECT_EQ(strip->updates, (std::vector<std::string>{"0->1", "1->2"}));  // through the page between
  EXPECT_EQ(strip->animationsEnded, 1);
  EXPECT_EQ(strip->pages[2]->appeared, 1);
  EXPECT_EQ(strip->pages[1]->appeared, 1);

  // A swipe back one page, with the progressive form.
  strip->updates.clear();
  strip->setProgressiveIndicator(true);
  // A 200-point drag to the right over 0.1 seconds goes back to page 1; the last progressive
  // update reports 1~2 at 0.
  strip->containerView()->simulateDrag(Point(200, 0), 0.1);
  advance(2);
  EXPECT_EQ(strip->currentIndex(), 1u);
  ASSERT_FALSE(strip->updates.empty());
  EXPECT_EQ(strip->updates.back(), "1~2@0");
  // Page 1 sits in the second slot, one window width in.
  EXPECT_EQ(strip->pages[1]->view()->frame(), Rect(375, 0, 375, 667));
}

TEST_F(PagingTest, TableViewControllerOwnsItsTable) {
  struct List : TableViewController {
    // Three rows in every section, each from the cell class registered as "c".
    long numberOfRowsInSection(TableView&, long) override { return 3; }
    TableViewCellPtr cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
      return t.dequeueReusableCell("c", p);
    }
  };
  auto list = std::make_shared<List>();
  list->tableView()->registerClass<TableViewCell>("c");
  window->setRootViewController(list);
  runUntilIdle();
  EXPECT_EQ(list->tableView()->visibleCells().size(), 3u);
  // A tap on that cell selects its index path.
  input::tap(list->tableView()->cellForRowAtIndexPath(IndexPath(0, 1)));
  EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), IndexPath(0, 1));
  // Appearing again clears the selection.
  window->setHidden(true);
  window->makeKeyAndVisible();
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
}

}  // namespace
