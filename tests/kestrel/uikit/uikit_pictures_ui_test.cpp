// Pictures of the UI kit's screens and views with real fonts, written under
// <build>/pictures/kestrel_app/uikit for looking at: a paging list with its header and
// footer, content lists under a pager's tab menu, the curtain, empty placeholder, blank and
// network-failure views, the HUDs, the alerts and banner, the carousels, the category grid,
// a grid with its column header and the scanner's canvas.
#include <gtest/gtest.h>

#include "kestrel/core/models/message_models.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/loading_view.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/views/alert_views.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"
#include "kestrel/uikit/views/news_banner_view.h"
#include "kestrel/uikit/views/small_views.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/base/files.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/screen_checks.h"

namespace {

// Indices are taken modulo the list's size, so they wrap round. With ten titles, row 15 shows the
// title at index 5, which the paging test checks. The carousels index it directly with pages 0 to
// 3, which stay in range.
const std::vector<std::string> kTitles = {"霜庭旧梦资料片「寒川」今日上线", "星野奇谈开发者访谈：新地图的故事",
                                          "周末双倍经验活动开启",         "新版本更新公告（1.8.2）",
                                          "玩家自制同人作品精选第十二期", "跨服竞技赛季奖励说明",
                                          "春节限定外观抢先看",           "新手指引全面优化说明",
                                          "服务器维护完成公告",           "官方直播预告：新职业首曝"};

// Loads a seeded cover by number. The callers pass row % 4 + 1 or page + 1, so only covers 1 to 4
// are asked for.
ui::ImagePtr cover(int n) {
  return ui::Image::withContentsOfFile(services::seedMediaPath("cover-" + std::to_string(n) + ".png"));
}

// Builds one named section of count items. Titles cycle through kTitles and every item gets the
// same creation time. Items carry no picture: the list's cells add covers by row.
std::shared_ptr<TVQGameVideoManagerItem> column(const std::string& name, size_t count) {
  auto section = std::make_shared<TVQGameVideoManagerItem>();
  section->videoColumnItem = std::make_shared<TVQGameVideoColumnItem>();
  section->videoColumnItem->name = name;
  for (size_t i = 0; i < count; ++i) {
    auto item = std::make_shared<TVQGameVideoItem>();
    item->title = kTitles[i % kTitles.size()];
    item->createTime = "2023-11-14 10:00";
    section->videoItems.push_back(item);
  }
  return section;
}

// A row of sample text, with a picture on the left when it has one.
class SampleCell : public BaseTableViewCell {
 public:
  // Without a picture the text starts at x 15. With one it starts at 125, which is the 100-wide
  // image at 15 plus a 10-point gap. The width 360 - left keeps the right edge at 360 either way.
  // The title sits at y 12 alone, or at y 14 when a time label follows at y 46.
  SampleCell(const std::string& title, const std::string& time, ui::ImagePtr picture) {
    double left = 15;
    if (picture) {
      auto image = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 100, 60));
      image->setImage(std::move(picture));
      image->setContentMode(ui::ContentMode::ScaleAspectFill);
      image->setClipsToBounds(true);
      contentView()->addSubview(image);
      left = 125;
    }
    auto text = std::make_shared<ui::Label>(ui::Rect(left, time.empty() ? 12 : 14, 360 - left, 22));
    text->setFont(ui::Font::system(15));
    text->setText(title);
    contentView()->addSubview(text);
    if (!time.empty()) {
      auto stamp = std::make_shared<ui::Label>(ui::Rect(left, 46, 200, 18));
      stamp->setFont(ui::Font::system(12));
      stamp->setTextColor(ui::Color::gray());
      stamp->setText(time);
      contentView()->addSubview(stamp);
    }
  }
};

// A news list: a picture, the title and the time per row.
class SampleNewsList : public TVQBaseCMSDataSourceTableViewController {
 public:
  SampleNewsList() {
    shouldAppearStartPullDown = false;
    pullDownRefreshed = false;
  }
  void viewDidLoad() override {
    TVQBaseCMSDataSourceTableViewController::viewDidLoad();
    // The one ten-item section goes into dataSource_ after the base setup. Because loadDataSource
    // is empty, these seeded rows are all the list ever shows.
    dataSource_.emplace_back(column("资讯", 10));
  }
  void loadDataSource() override {}
  // Each row is 80 high, enough for the picture's 10 to 70 and the time label's 46 to 64.
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    // Covers cycle by row, so row 5 gets cover 2. An empty time string drops the stamp label.
    auto item = TVQCMSListing::section(dataSource_, p.section)->videoItems[p.row];
    return std::make_shared<SampleCell>(item->title.description(), item->createTime.description(),
                                        cover(static_cast<int>(p.row % 4) + 1));
  }
};

// It shows the same rows as the news list. It exists so the pager can name a second registered
// class.
class SampleVideos : public SampleNewsList {};

class PicturesTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    // FreeType is installed only when create() returns a backend; otherwise the backend set up by
    // UIKitTest stays. The skin's main colour is stored as the tint before any view is built.
    if (auto freeType = ui::FreeTypeFontBackend::create()) ui::setFontBackend(freeType);
    TVQSkinTintColor() = Configuration::mainTintColor();
  }
  // Writes the picture for looking at and returns it for checking what it shows.
  ui::ImagePtr shoot(const std::string& name) {
    // Layout and pending work are run first, so the written file and the returned image both show
    // the settled screen. Both are drawn at scale 2.
    window->layoutIfNeeded();
    runUntilIdle();
    EXPECT_TRUE(ui::Renderer::writePNG(*window, test::picturePath(name), 2)) << name;
    return ui::Renderer::render(*window, 2);
  }
  ::testing::AssertionResult shows(const std::string& text) {
    std::string why;
    // A failure names the text and the helper's reason, or "no such label" when the helper gave
    // none.
    if (test::shownLabel(window, text, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\": " << (why.empty() ? "no such label" : why);
  }
};

class PagedSample : public TVQBasePullDownRefreshTableViewController {
 public:
  PagedSample() { loadMoreRefreshed = true; }
  void loadDataSource() override {}
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    // The row number only picks a title: no time and no picture, so the title sits at y 12 and the
    // title at index row % 10 repeats after ten rows.
    return std::make_shared<SampleCell>(kTitles[static_cast<size_t>(p.row) % kTitles.size()], "", nullptr);
  }
};

TEST_F(PicturesTest, APagingListRefreshingAndAtItsEnd) {
  auto list = std::make_shared<PagedSample>();
  list->setTitle(std::string("消息"));
  showInNavigation(list);
  // Sixteen rows are more than one screen. The last row, index 15, which shows the title at index
  // 5, is only seen after scrolling to the end.
  for (int i = 0; i < 16; ++i) list->dataSource().emplace_back(i);
  list->tableView()->reloadData();
  settle();
  shoot("paging_list_refreshing");  // the first refresh runs by itself
  auto header = list->refreshHeader();
  ASSERT_TRUE(header);
  EXPECT_TRUE(test::isShown(*header->rotateIndicatorView()));
  // The header's top, in window coordinates, must be at 63 or lower: under the 64-high bar, with
  // one point of slack.
  EXPECT_GE(header->convertRectTo(header->bounds(), window.get()).origin.y, 64 - 1);  // under the bar
  EXPECT_TRUE(shows(kTitles[0]));
  list->endPullDownRefreshing();
  settle(1);
  list->endMoreOverWithMessage("加载完毕");
  auto table = list->tableView();
  table->layoutIfNeeded();
  // Content height minus the visible height plus the bottom inset is the furthest offset, so the
  // footer with the end message comes into view.
  table->setContentOffset(ui::Point(0, table->contentSize().height - table->bounds().size.height +
                                           table->contentInset().bottom));
  settle();
  shoot("paging_list_end");
  EXPECT_TRUE(shows("加载完毕"));
  EXPECT_TRUE(shows(kTitles[15 % kTitles.size()]));
}

class SamplePager : public TVQBasePagerTabViewController {
 public:
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override {
    std::vector<std::shared_ptr<TabItem>> items;
    std::vector<ui::ViewControllerPtr> children;
    // Each tab names its class by string, so both classes are registered in the test before the
    // pager is shown. setupTabItems appends a menu item and a child per tab. The menu gets the
    // items and reloads, and the children are returned to the pager.
    for (const auto& tab : std::vector<TabDictionary>{{{"title", "资讯"}, {"className", "SampleNewsList"}, {"eventID", "109"}},
                                                      {{"title", "视频"}, {"className", "SampleVideos"}, {"eventID", "96"}},
                                                      {{"title", "活动"}, {"className", "SampleNewsList"}, {"eventID", "0"}}}) {
      setupTabItems(items, children, tab);
    }
    tabScrollMenu()->menus = items;
    tabScrollMenu()->reloadData();
    return children;
  }
};

TEST_F(PicturesTest, ContentListsUnderAPagersTabMenu) {
  ui::ViewController::registerClass<SampleNewsList>("SampleNewsList");
  ui::ViewController::registerClass<SampleVideos>("SampleVideos");
  auto pager = std::make_shared<SamplePager>();
  pager->setTitle(std::string("发现"));
  showInNavigation(pager);
  settle();
  shoot("content_list_pager");
  for (const char* tab : {"资讯", "视频", "活动"}) EXPECT_TRUE(shows(tab)) << tab;
  EXPECT_TRUE(shows(kTitles[0]));
}

TEST_F(PicturesTest, CurtainPlaceholderBlankAndFailureViews) {
  auto screen = std::make_shared<TVQBaseViewController>();
  screen->setTitle(std::string("详情"));
  showInNavigation(screen);
  screen->startLoading();
  // The returned render is kept so the curtain's colour can be read back from it.
  auto curtain = shoot("curtain");
  // The curtain is white over the whole page under the bar.
  EXPECT_TRUE(test::sameColour(test::colourAt(*curtain, ui::Point(20, 300)), {255, 255, 255, 255}));
  screen->stopLoading();
  screen->showEmptyView("blank_view", "暂时没有收藏的内容");
  shoot("empty_placeholder");
  EXPECT_TRUE(shows("暂时没有收藏的内容"));
  // Each view is hidden before the next is shown, so shows() can only find the text of the view on
  // screen now.
  screen->hideEmptyView();
  UIViewControllerAdditions::showBlankView(*screen);
  shoot("blank_view");
  EXPECT_TRUE(shows("这里什么都没有呢~"));
  UIViewControllerAdditions::hideBlankView(*screen);
  UIViewControllerAdditions::showNetFailedView(*screen, [] {});
  shoot("network_failure");
  EXPECT_TRUE(shows("网络不给力，睡着啦"));
  // Retrying switches the failure view to its loading text. The check after it proves the old
  // message has left.
  UIViewControllerAdditions::netFailedView(*screen)->retry();
  shoot("network_failure_retrying");
  EXPECT_TRUE(shows("正在努力加载..."));
  EXPECT_FALSE(shows("网络不给力，睡着啦"));
}

TEST_F(PicturesTest, HUDs) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  UIViewControllerAdditions::showHUD(*screen, "已收藏", false);
  settle(0.4);
  shoot("hud_short_text");
  EXPECT_TRUE(shows("已收藏"));
  // Each wait lets the earlier HUD run out before the next one is shown. The check on the long
  // text confirms the short one went.
  settle(2);
  UIViewControllerAdditions::showHUD(*screen, "网络不给力，请检查网络设置后再试一次", false);
  settle(0.4);
  shoot("hud_long_text");
  EXPECT_TRUE(shows("网络不给力，请检查网络设置后再试一次"));
  EXPECT_FALSE(shows("已收藏"));  // the short one has gone
  settle(2);
  UIViewControllerAdditions::startLoadingHUDWithText(*screen, "正在加载", false);
  settle(0.4);
  auto spinner = shoot("hud_spinner");
  EXPECT_TRUE(shows("正在加载"));
  // The box is dark in the middle of the light page.
  auto box = test::colourAt(*spinner, ui::Point(window->bounds().size.width / 2, window->bounds().size.height / 2));
  // A red value below 128 at the window's centre is taken as the HUD's dark box over the light
  // page.
  EXPECT_LT(box.r, 128);
  UIViewControllerAdditions::stopLoadingHUD(*screen);
  settle(1);
  UIViewControllerAdditions::showFailureWithErrorImage(*screen, ui::Image::named("normal_skin.bundle/404"));
  settle(0.4);
  shoot("hud_failure");
  settle(2);
  UIViewControllerHUD::showHint("已复制到剪贴板");
  settle(0.4);
  shoot("hud_hint");
  EXPECT_TRUE(shows("已复制到剪贴板"));
}

TEST_F(PicturesTest, AlertsBannerAndLoadingView) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  auto alert = TVQAlertView::initWithMessage("关注成功！是否马上登录？", "晚点再说", "登录", nullptr);
  alert->show();
  shoot("alert_two_buttons");
  // "提示" is not passed to the alert but must be on screen, so it comes from the alert itself.
  for (const char* text : {"提示", "关注成功！是否马上登录？", "晚点再说", "登录"}) EXPECT_TRUE(shows(text)) << text;
  alert->removeFromSuperview();
  // Passing no cancel text gives a single button. The check for "晚点再说" guards against the removed
  // two-button alert still being found.
  auto longAlert = TVQAlertView::initWithMessage(
      "你的帐号已在另一台设备上登录。如果这不是你本人的操作，请尽快修改密码并开启登录保护。", std::nullopt, "知道了",
      nullptr);
  longAlert->show();
  shoot("alert_one_button");
  EXPECT_TRUE(shows("知道了"));
  EXPECT_FALSE(shows("晚点再说"));
  longAlert->removeFromSuperview();

  auto item = NotificationItem::initialzerWithTitle("你收到了一条新的评论");
  item->iconImage = ui::Image::withColor(Configuration::mainTintColor(), ui::Size(16, 16));
  auto banner = NotificationHUD::initWithNotificationItem(item, ui::Rect(0, 64, window->bounds().size.width, 25));
  banner->showAtContaiView(screen->view());
  settle(0.7);
  shoot("notification_banner");
  EXPECT_TRUE(shows("你收到了一条新的评论"));
  // Five seconds are run so the banner's showing has played out before the loading view is added.
  settle(5);

  auto curtain = LoadingView::make(screen->view()->bounds(), "霜庭", [] {});
  screen->view()->addSubview(curtain);
  curtain->startLoading();
  shoot("loading_view");
  EXPECT_TRUE(shows("霜庭"));
  // The retry prompt must be absent while loading and appear only after handleNetworkError.
  EXPECT_FALSE(shows("点击屏幕，重新加载"));
  curtain->handleNetworkError();
  shoot("loading_view_error");
  EXPECT_TRUE(shows("点击屏幕，重新加载"));
}

// One object feeds both carousels with four pages each. Page n gets cover n + 1 and the title at
// index n.
struct BannerPages : CycleScrollViewDataSource, NewsBannerViewDataSource {
  struct Item : NewsBannerProtocol {
    std::string name;
    std::string thumbnail() const override { return ""; }
    std::string title() const override { return name; }
  };
  long numberOfPages() override { return 4; }
  void collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) override {
    cell.imageView()->setImage(cover(static_cast<int>(page) + 1));
    cell.setTitle(kTitles[static_cast<size_t>(page)]);
  }
  long numberOfPagesInBannerView(NewsBannerView&) override { return 4; }
  std::shared_ptr<NewsBannerProtocol> bannerView(NewsBannerView&, long index) override {
    auto item = std::make_shared<Item>();
    item->name = kTitles[static_cast<size_t>(index)];
    return item;
  }
};

TEST_F(PicturesTest, CarouselsTabMenuCategoryGridAndCanvas) {
  auto screen = std::make_shared<TVQBaseViewController>();
  showInNavigation(screen);
  auto pages = std::make_shared<BannerPages>();
  double width = window->bounds().size.width;
  // Positions are stacked from width / 2.3. In a 375-wide window the carousel is about 163 high.
  // The news banner starts 10 below it, then the menu at +200, the grid at +246 and the column
  // header at +370.
  auto carousel = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, width, width / 2.3), {}, pages);
  screen->view()->addSubview(carousel);
  auto news = NewsBannerView::make(ui::Rect(0, width / 2.3 + 10, width, 180), pages);
  screen->view()->addSubview(news);
  news->reloadData();
  auto menu = TabScrollMenu::make(ui::Rect(0, width / 2.3 + 200, width, 36));
  menu->tabIndicatorPositionType = TabIndicatorPosition::Bottom;
  for (const char* title : {"推荐", "攻略", "同人", "视频", "资讯", "活动", "问答", "公告"}) {
    menu->menus.push_back(TVQGameTabItem::initailzerTabItemWithTitle(title, std::nullopt));
  }
  screen->view()->addSubview(menu);
  menu->reloadData();
  auto grid = TVQCategoryView::make({"全部", "攻略", "同人", "闲聊", "组队"});
  // Only the grid's origin is moved; it keeps the size it computed for its five titles.
  grid->setFrame(ui::Rect(0, width / 2.3 + 246, grid->frame().size.width, grid->frame().size.height));
  screen->view()->addSubview(grid);
  auto header = ui::Nib::instantiateFirst<TVQBaseCollectionHeaderView>(TVQBaseCollectionHeaderView::kNibName);
  header->setFrame(ui::Rect(0, width / 2.3 + 370, width, 40));
  // columnLabel is a weak reference, so it is locked to reach the label.
  header->columnLabel.lock()->setText("精彩集锦");
  screen->view()->addSubview(header);
  settle();
  shoot("carousels_menu_grid");
  for (const char* text : {"推荐", "攻略", "全部", "组队", "精彩集锦"}) EXPECT_TRUE(shows(text)) << text;
  EXPECT_TRUE(shows(kTitles[0]));

  auto canvas = std::make_shared<CanvasView>(screen->view()->bounds());
  // With a clear background, only what the canvas draws itself changes the picture.
  canvas->setBackgroundColor(ui::Color::clear());
  screen->view()->addSubview(canvas);
  auto dimmed = shoot("scanner_canvas");
  // Dimmed around the scanner's window, clear inside it.
  auto corner = test::colourAt(*dimmed, ui::Point(5, window->bounds().size.height - 5));
  auto middle = test::colourAt(*dimmed, ui::Point(window->bounds().size.width / 2, 250));
  EXPECT_LT(corner.r + 40, middle.r);
}

}  // namespace
