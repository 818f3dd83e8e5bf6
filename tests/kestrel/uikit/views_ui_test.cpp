// The kit's views: the tip alert and award alert base, the notification banner, the banner
// carousel and the picture page control, the waterfall layout, the static cell kit, the
// scanner's canvas and the chat lists' refresh base.
#include <gtest/gtest.h>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/cells/static_cells.h"
#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/hud/loading_view.h"
#include "kestrel/uikit/views/alert_views.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"
#include "kestrel/uikit/views/news_banner_view.h"
#include "kestrel/uikit/views/small_views.h"
#include "kestrel/uikit/views/waterflow_layout.h"
#include "platform/ui/components/refresh_controls.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ViewsTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    // Replaces the main screen with 320 × 568 points at scale 2 and sizes the window to it, so
    // every width and position expected below, such as the 320-wide carousels and the 272-point
    // alert box, is measured against this screen.
    ui::Screen::setMain(ui::Size(320, 568), 2);
    window->setFrame(ui::Screen::main().bounds());
  }
};

// The button widths follow from the 272-point box. Two buttons each get (272 − 3 × 10) / 2 = 121
// points, and the sure button ends 10 points short of the right edge. A lone button gets 272 − 2 ×
// 10 = 252.
TEST_F(ViewsTest, TheTipAlertSizesItsBoxAndButtonsAndAnswersByButton) {
  std::vector<bool> answers;
  auto both = TVQAlertView::initWithMessage("关注成功！是否马上登录？", "晚点再说", "登录",
                                            [&](bool sure) { answers.push_back(sure); });
  EXPECT_EQ(both->box()->frame().size, ui::Size(272, 160));  // 40 + 1 + 14 + 50 + 10 + 45
  EXPECT_EQ(both->cancelButton()->frame().size.width, 121);
  EXPECT_EQ(both->sureButton()->frame().origin.x + 121, 272 - 10);
  both->show();
  EXPECT_EQ(both->superview(), window);
  both->closeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(answers, std::vector<bool>{false});  // the close button is a cancel
  advance(OverlayFade::kDuration);                // it fades away
  EXPECT_FALSE(both->superview());

  // With no message and no cancel title, only the sure button is built, and it answers true
  // through the same block.
  auto one = TVQAlertView::initWithMessage(std::nullopt, std::nullopt, "好", [&](bool sure) { answers.push_back(sure); });
  EXPECT_EQ(one->sureButton()->frame().size.width, 252);
  EXPECT_FALSE(one->cancelButton());
  one->show();
  one->sureButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));

  // The award alert base covers the whole 320 × 568 screen set in SetUp when shown.
  auto award = std::make_shared<VRBasicAlertView>();
  award->show();
  EXPECT_EQ(award->frame(), ui::Screen::main().bounds());
  award->dismiss();  // no block: only removed, once it has faded
  advance(OverlayFade::kDuration);
  EXPECT_FALSE(award->superview());
}

// Timing checkpoints: by 0.7 s the banner has slid down to y 64. At 3.5 s it is still attached,
// and by 4.4 s, past the 4.2 s its slides and rest add up to, it has been removed.
TEST_F(ViewsTest, TheBannerSlidesInRestsThreeSecondsAndGoes) {
  auto container = ui::View::make(ui::Rect(0, 0, 320, 400));
  window->addSubview(container);
  auto item = NotificationItem::initialzerWithTitle("你有一条新消息");
  auto banner = NotificationHUD::initWithNotificationItem(item, ui::Rect(0, 64, 320, 25));
  EXPECT_EQ(banner->textLabel()->frame().origin.x, 10);  // no icon
  banner->showAtContaiView(container);
  // Read right after show, before any time passes, so the presentation frame still reports the
  // slide's starting point, one banner height above the container.
  EXPECT_EQ(banner->presentationFrame().origin.y, -25);  // starts above the container
  settle(0.7);
  EXPECT_EQ(banner->frame().origin.y, 64);
  settle(2.8);
  EXPECT_TRUE(banner->superview());
  settle(0.9);
  EXPECT_FALSE(banner->superview());  // 0.6 + 3 + 0.6 seconds after it was shown
}

// ---- The carousel ------------------------------------------------------------------------

struct Pages : CycleScrollViewDataSource, CycleScrollViewDelegate {
  // Mutable so the test can reload the carousel with fewer pages.
  long count = 3;
  std::vector<long> taps;
  long numberOfPages() override { return count; }
  // Titles pages from 1, so each cell shows its page number rather than its item index.
  void collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) override {
    cell.setTitle("第" + std::to_string(page + 1) + "页");
  }
  // Records the page index that a tap reports, not the item index.
  void cycleScrollView(CycleScrollView&, long index) override { taps.push_back(index); }
};

TEST_F(ViewsTest, TheCarouselTurnsOnItsTimerPausesWhileDraggedAndCentresOncePerReload) {
  auto pages = std::make_shared<Pages>();
  auto carousel = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, 320, 140), pages, pages);
  window->addSubview(carousel);
  window->layoutIfNeeded();
  // With 3 pages the carousel lays out 100 items per page and starts in the middle. As the checks
  // below expect, the page shown is the item modulo the page count: 150 → 0, 151 → 1, row 7 → 1.
  EXPECT_EQ(carousel->totalItemsCount(), 300);
  EXPECT_EQ(carousel->currentItem(), 150);
  EXPECT_EQ(carousel->pageControl()->currentPage(), 0);

  // One timer turn falls within 4.5 s, moving one item and one page on.
  settle(4.5);
  EXPECT_EQ(carousel->currentItem(), 151);
  EXPECT_EQ(carousel->pageControl()->currentPage(), 1);
  carousel->setNeedsLayout();
  carousel->layoutIfNeeded();
  EXPECT_EQ(carousel->currentItem(), 151);  // a layout pass keeps the page shown

  // Dragging the main view stops the timer. Ending the drag lets it start again once time passes.
  carousel->mainView()->beginDragging();
  EXPECT_FALSE(carousel->isTimerRunning());
  carousel->mainView()->endDragging();
  settle(1);
  EXPECT_TRUE(carousel->isTimerRunning());

  // From the last item the turn jumps back to the middle.
  carousel->mainView()->setContentOffset(ui::Point(299 * 320, 0));
  // Forces a turn from item 299, the last one; the turn is expected to land back on the middle
  // item.
  carousel->automaticScroll();
  settle(0.5);
  EXPECT_EQ(carousel->currentItem(), 150);

  // Item row 7 is reported to the delegate as page 7 % 3 = 1.
  carousel->didSelectItemAtIndexPath(*carousel->mainView(), ui::IndexPath(0, 7));
  EXPECT_EQ(pages->taps, std::vector<long>{1});

  // Alignment 0 puts the dots 10 points in from the bottom-right corner of the 320 × 140 frame,
  // once a reload and a layout pass have run.
  carousel->pageControlAliment = 0;
  carousel->reloadData();
  carousel->layoutIfNeeded();
  auto dots = carousel->pageControl()->frame();
  EXPECT_EQ(dots.origin.x + dots.size.width, 320 - 10);
  EXPECT_EQ(dots.origin.y + dots.size.height, 140 - 10);
  EXPECT_EQ(carousel->currentItem(), 150);  // a reload centres again

  // A reload down to one page leaves the timer running, its turns landing on that page.
  pages->count = 1;
  // With one page, every item maps to page 0. The timer keeps firing, and each turn lands back on
  // item 0.
  carousel->reloadData();
  carousel->layoutIfNeeded();
  EXPECT_TRUE(carousel->isTimerRunning());
  settle(4.5);
  EXPECT_EQ(carousel->currentItem(), 0);
  EXPECT_EQ(carousel->pageControl()->currentPage(), 0);

  // A single page starts no timer; a new period starts one all the same.
  auto single = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, 320, 140), pages, pages);
  window->addSubview(single);
  EXPECT_FALSE(single->isTimerRunning());
  // Setting an interval starts the timer even for a single page, and the getter returns the new
  // period.
  single->setAutoScrollTimeInterval(2);
  EXPECT_TRUE(single->isTimerRunning());
  EXPECT_DOUBLE_EQ(single->autoScrollTimeInterval(), 2);
}

TEST_F(ViewsTest, ThePageControlShrinksItsThumbsToFitAndPagesByTaps) {
  // Five 10-point thumbs do not fit 50 points at their natural size, so they shrink to 5 × 8 + 4 ×
  // 2 = 48 points in all. That total is centred with (50 − 48) / 2 = 1 point to its left.
  auto control = PageControl::make(ui::Rect(0, 0, 50, 15));
  control->setThumbImage(ui::Image::withColor(ui::Color::gray(), ui::Size(10, 10)));
  control->setSelectedThumbImage(ui::Image::withColor(ui::Color::black(), ui::Size(10, 10)));
  control->setNumberOfPages(5);
  auto layout = control->thumbLayout();
  EXPECT_EQ(layout.diameter, 8);
  EXPECT_EQ(layout.gap, 2);
  EXPECT_EQ(layout.total, 48);
  EXPECT_EQ(layout.xs.front(), 1);

  control->setFrame(ui::Rect(0, 0, 200, 15));
  int changes = 0;
  control->addTarget([&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEvent::ValueChanged);
  control->setCurrentPage(2);
  // From page 2, a tap at x 10 goes to page 0, and one at x 150 then goes to page 1. From the last
  // page, 4, a tap at 150 stays there, yet ValueChanged still fires on each of the three taps.
  control->tapAt(10);
  EXPECT_EQ(control->currentPage(), 0);
  control->tapAt(150);
  EXPECT_EQ(control->currentPage(), 1);
  control->setCurrentPage(4);
  control->tapAt(150);
  EXPECT_EQ(control->currentPage(), 4);
  EXPECT_EQ(changes, 3);  // also when nothing changed
}

// Built with their constructors rather than make(), the kit's views still take their taps and
// their later settings, and a pager runs its subclass's setup.
TEST_F(ViewsTest, ViewsBuiltWithoutMakeTakeTapsAndLaterSettings) {
  int restarts = 0;
  // The closure counts restarts. After handleNetworkError, a real tap on the curtain calls it once
  // and sets the curtain animating again.
  auto curtain = std::make_shared<LoadingView>(window->bounds(), "Kestrel", [&] { ++restarts; });
  window->addSubview(curtain);
  curtain->handleNetworkError();
  ASSERT_TRUE(ui::input::tap(curtain));
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(curtain->isAnimated());
  curtain->removeFromSuperview();

  // Taps here go through hit-testing at screen points. From page 2, a tap right of centre (x 150)
  // steps to page 3, and one left of centre (x 30) steps back to 2.
  auto control = std::make_shared<PageControl>(ui::Rect(0, 100, 200, 15));
  control->setNumberOfPages(5);
  control->setCurrentPage(2);
  window->addSubview(control);
  ui::input::tapAt(ui::input::screenPoint(*control, ui::Point(150, 7)));
  EXPECT_EQ(control->currentPage(), 3);
  ui::input::tapAt(ui::input::screenPoint(*control, ui::Point(30, 7)));
  EXPECT_EQ(control->currentPage(), 2);
  control->removeFromSuperview();

  struct More : TVQBaseCollectionHeaderViewDelegate {
    std::vector<ui::IndexPath> taps;
    void didSelectedMoreButton(const ui::IndexPath& indexPath) override { taps.push_back(indexPath); }
  };
  auto more = std::make_shared<More>();
  // Built with its constructor, with the delegate assigned directly rather than through a factory.
  auto header = std::make_shared<TVQBaseCollectionHeaderView>();
  header->delegate = more;
  header->moreButtonClicked();  // no index path set: the first one goes
  ASSERT_EQ(more->taps.size(), 1u);
  EXPECT_EQ(more->taps[0].section, 0);
  EXPECT_EQ(more->taps[0].row, 0);

  // The app's own banner item.
  struct Pages : NewsBannerViewDataSource {
    long numberOfPagesInBannerView(NewsBannerView&) override { return 3; }
    std::shared_ptr<NewsBannerProtocol> bannerView(NewsBannerView&, long index) override {
      auto item = std::make_shared<TVQGameBannerItem>();
      item->setTitle("新闻" + std::to_string(index));
      return item;
    }
  };
  auto pages = std::make_shared<Pages>();
  auto banner = NewsBannerView::make(ui::Rect(0, 0, 320, 160), pages);
  window->addSubview(banner);
  // With a 5-second period, the banner has not turned at 3 s but has by 6 s, showing page 1 and
  // that page's title.
  banner->setAutoScrollDuration(5);
  advance(3);
  EXPECT_EQ(banner->currentPageIndex, 0);  // not turned after the default 2 seconds
  advance(3);
  EXPECT_EQ(banner->currentPageIndex, 1);
  EXPECT_EQ(banner->titleLabel()->text(), "新闻1");
  banner->removeFromSuperview();

  // The override calls the base setup first and then changes a field. The test can then see both
  // that setup ran exactly once when the view loaded and that the subclass's value is the one
  // left.
  struct Pager : TVQBasePagerTabViewController {
    int setups = 0;
    void setup() override {
      TVQBasePagerTabViewController::setup();
      ++setups;
      shouldUpdateButtonBarView = false;
    }
  };
  auto pager = std::make_shared<Pager>();
  pager->view();
  EXPECT_EQ(pager->setups, 1);
  EXPECT_FALSE(pager->shouldUpdateButtonBarView);
}

// ---- Waterfall ---------------------------------------------------------------------------

struct Tiles : BWaterflowLayoutDelegate, ui::CollectionViewDataSource {
  std::vector<double> heights;
  // Heights are looked up by item index; at() throws for an index past the list.
  double waterflowLayout(BWaterflowLayout&, long index, double) override { return heights.at(index); }
  // Two columns with an 8-point gap between them.
  std::optional<double> columnCountInWaterflowLayout(BWaterflowLayout&) override { return 2; }
  std::optional<double> columnMarginInWaterflowLayout(BWaterflowLayout&) override { return 8; }
  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(heights.size()); }
  // Plain cells registered under "tile"; only the layout's frames are checked.
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& p) override {
    return view.dequeueReusableCell("tile", p);
  }
};

TEST_F(ViewsTest, TheWaterfallPutsEachItemIntoTheShortestColumn) {
  auto tiles = std::make_shared<Tiles>();
  auto layout = std::make_shared<BWaterflowLayout>();
  layout->delegate = tiles;
  auto grid = ui::CollectionView::make(ui::Rect(0, 0, 320, 400), layout);
  grid->registerClass<ui::CollectionViewCell>("tile");
  grid->setDataSource(tiles);
  struct Case {
    std::vector<double> heights;
    std::vector<ui::Rect> frames;
    double contentHeight;
  };
  // Trace: 320 points minus two 10-point edges and the 8-point gap leaves two 146-point columns,
  // at x 10 and x 164. Case one places 100 in column 0 (ending at 110) and 50 in column 1 (ending
  // at 60). The 30-point item then goes to the shorter column 1, at 60 + 10 = 70, and the content
  // height is 110 + 10 = 120. In case two both columns end at 50, so the third item goes to column
  // 0, the first of the tied shortest, giving 80 + 10 = 90.
  for (const auto& c : {Case{{100, 50, 30}, {{10, 10, 146, 100}, {164, 10, 146, 50}, {164, 70, 146, 30}}, 120},
                        Case{{40, 40, 20}, {{10, 10, 146, 40}, {164, 10, 146, 40}, {10, 60, 146, 20}}, 90}}) {
    tiles->heights = c.heights;
    // The second case's frames start again at y 10, so a reload recomputes the columns rather than
    // stacking onto the first case.
    grid->reloadData();
    grid->layoutIfNeeded();
    for (size_t i = 0; i < c.frames.size(); ++i) {
      auto attributes = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath(0, static_cast<long>(i)));
      ASSERT_TRUE(attributes);
      EXPECT_EQ(attributes->frame, c.frames[i]);
    }
    EXPECT_EQ(layout->collectionViewContentSize().height, c.contentHeight);
  }
}

// ---- Static cells, the input cell, the canvas ---------------------------------------------

struct ButtonOwner : KDRButtonCellDelegate {
  int clicks = 0;
  // Counts the taps that the cell forwards to its owner.
  void onClick(MKDRButtonCell&) override { ++clicks; }
};

TEST_F(ViewsTest, AModelFindsItsCellByItsClassNameAndTheCellReportsTaps) {
  auto model = std::make_shared<MKDRButtonCell>();
  model->title = "退出登录";
  auto owner = std::make_shared<ButtonOwner>();
  model->delegate = owner;
  // The cell is found from the model. The model's title becomes the button title, the model keeps
  // a weak target back to the cell, and a tap on the button reaches the owner's onClick.
  auto cell = std::dynamic_pointer_cast<KDRButtonCell>(TVQZGTableViewCell::object(model, nullptr, owner));
  ASSERT_TRUE(cell);  // the nib "KDRButtonCell"
  EXPECT_EQ(cell->btnClick->title(ui::ControlState::Normal), "退出登录");
  EXPECT_EQ(model->target.lock(), cell);
  cell->btnClick->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(owner->clicks, 1);
  EXPECT_EQ(model->height, 50);

  // A model naming a class with no cell behind it yields no cell at all.
  auto unknown = TVQZGModel::modelName<TVQZGTableViewCellModel>(std::string("NoSuchCell"));
  EXPECT_FALSE(TVQZGTableViewCell::object(unknown, nullptr, {}));

  std::vector<std::string> returned;
  // shouldReturn hands the field's current text to the completion block and allows the return.
  auto input = TVQInputTableViewCell::initDidReturnCompletion([&](const std::string& text) { returned.push_back(text); });
  ASSERT_TRUE(input);
  auto field = input->inputTextFielid.lock();
  EXPECT_TRUE(input->shouldReturn(*field));
  EXPECT_EQ(returned, std::vector<std::string>{""});  // even an empty field
}

TEST_F(ViewsTest, TheCanvasDimsAllButTheScannerWindow) {
  auto canvas = std::make_shared<CanvasView>(ui::Screen::main().bounds());
  canvas->setBackgroundColor(ui::Color::clear());
  // Rendered at scale 1 over a clear background, so alpha measures the dimming alone: 0 inside the
  // scanner window, above 100 outside it. The probes put the window's left edge between x 59 and
  // 60, keep rows 101 to 200 inside it, and keep row 301 outside.
  auto picture = ui::Renderer::render(*canvas, 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(160, 200).a, 0);    // inside the window
  EXPECT_GT(picture->pixel(59, 200).a, 100);   // left of it
  EXPECT_EQ(picture->pixel(60, 101).a, 0);     // its top-left corner
  EXPECT_GT(picture->pixel(160, 301).a, 100);  // below it
}

// ---- The chat lists' base ----------------------------------------------------------------

class ChatList : public BHBaseRefreshTableViewController {
 public:
  // Counters read by the test to see hooks fire and the table reload.
  int headerTriggers = 0, reloads = 0;
  void tableViewDidTriggerHeaderRefresh() override { ++headerTriggers; }
  // Each row-count query counts as a reload, which is how the test detects one. Returning 0 keeps
  // the table empty.
  long numberOfRowsInSection(ui::TableView&, long) override {
    ++reloads;
    return 0;
  }
};

TEST_F(ViewsTest, TheChatBaseInstallsOneHeaderPerChangeAndEndsWhatItIsTold) {
  auto list = std::make_shared<ChatList>();
  window->setRootViewController(list);
  settle();
  auto& table = *list->tableView();
  // Header installation: a second true keeps the existing header, false leaves it in place, and
  // true after a false installs a new header object.
  list->setShowRefreshHeader(true);
  auto first = ui::RefreshComponent::header(table);
  list->setShowRefreshHeader(true);
  EXPECT_EQ(ui::RefreshComponent::header(table), first);
  list->setShowRefreshHeader(false);
  EXPECT_EQ(ui::RefreshComponent::header(table), first);  // NO removes nothing
  list->setShowRefreshHeader(true);
  EXPECT_NE(ui::RefreshComponent::header(table), first);
  // Triggering the header refresh from code calls the subclass's hook exactly once.
  list->autoTriggerHeaderRefresh();
  EXPECT_EQ(list->headerTriggers, 1);

  list->setShowRefreshFooter(true);
  auto footer = ui::RefreshComponent::footer(table);
  footer->beginRefreshing();
  // Reload count taken just before finishing, so any later row-count query shows that the table
  // reloaded once the main queue ran.
  int before = list->reloads;
  list->tableViewDidFinishTriggerHeader(false, true);
  EXPECT_TRUE(footer->isRefreshing());  // deferred to the main queue
  settle();
  table.layoutIfNeeded();
  EXPECT_GT(list->reloads, before);
  EXPECT_FALSE(footer->isRefreshing());
}

}  // namespace
