/*
 * Builds a game's page: the header row is laid out at once, the detail is fetched when the page
 * appears without one, and the first detail that arrives fills any empty header fields and builds
 * the pager. The pager turns each of the detail's tabs into a page through pageForTab and sets its
 * own menu titles from the same loop, so titles and pages stay in step. The web tab pads its
 * scroll view and can send tapped links to a new web page. Replies come back through weak
 * pointers, so a page that has gone away ignores them. The loading_ flag keeps one request in
 * flight.
 */
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/views/game_rows.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/menu/tab_items.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/web/web_view.h"
#include "platform/ui/window/screen.h"

// ---- Pager ----------------------------------------------------------------------------------

TVQGameDetailPagerTableViewController::~TVQGameDetailPagerTableViewController() {
  // Detaches the pager as the menu's delegate before the menu is dropped.
  if (menu_) menu_->delegate.reset();
  menu_.reset();
}

ui::ViewControllerPtr TVQGameDetailPagerTableViewController::pageForTab(
    const TVQGameGameTabItem& tab, const std::shared_ptr<TVQGameTabItem>& tabItem,
    const std::shared_ptr<TVQGameGameDetailItem>& detail) {
  // The pair of tabAttribute and tabType picks the page; "url"/"gameBbs" is tested before the
  // plain "url" case, so a community tab never becomes a web page.
  if (tab.tabAttribute == "api" && tab.tabType == "gameCard") {
    auto page = std::make_shared<TVQGameGiftBagTableViewController>();
    page->setTabItem(tabItem);
    return page;
  }
  if (tab.tabAttribute == "api" && tab.tabType == "gameArea") {
    auto page = makeRoutedPage(page_names::kNewsList);
    auto tab = std::dynamic_pointer_cast<TVQGameDetailTabTarget>(page);
    // A routed page that cannot take a game detail is treated like an unknown tab, so the tab is
    // dropped.
    if (!tab) return nullptr;
    tab->showInGameDetail(detail);
    UIViewControllerTVQTabItemProtocol::setTabItem(*page, tabItem);
    return page;
  }
  if (tab.tabAttribute == "url" && tab.tabType == "gameBbs") {
    auto channel = std::make_shared<TVQGameChannelItem>();
    // The tab's url text is used as the channel id.
    channel->channelID = tab.url.description();
    auto page = TVQGameChannelDetailTableViewController::initWithChannelItem(channel);
    auto tab = std::dynamic_pointer_cast<TVQGameDetailTabTarget>(page);
    if (!tab) return nullptr;
    tab->showInGameDetail(detail);
    UIViewControllerTVQTabItemProtocol::setTabItem(*page, tabItem);
    return page;
  }
  if (tab.tabAttribute == "url") {
    auto page = std::make_shared<TVQGameDetailWebViewController>(tab.url.description());
    // Tapped links in this tab open a new web page instead of loading here (see
    // shouldStartLoadWithRequest).
    page->shouldNewOpenFotClickAtWeb = true;
    page->gameDetailItem = detail;
    return page;
  }
  return nullptr;
}

std::vector<ui::ViewControllerPtr> TVQGameDetailPagerTableViewController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  std::vector<std::shared_ptr<TabItem>> items;
  std::vector<ui::ViewControllerPtr> pages;
  if (gameDetailItem && gameDetailItem->gameTab) {
    const std::string gameSrc = gameDetailItem->game_src.description();
    // Titles and pages are added together and only for tabs that produced a page, so entry i of
    // the menu always names page i.
    for (const auto& tab : *gameDetailItem->gameTab) {
      if (!tab) continue;
      auto tabItem = TVQGameTabItem::initailzerTabItemWithTitleGameSrc(tab->tabName.description(), gameSrc);
      // A tab without a page gets no title either: a title would stand over the next tab's page.
      auto page = pageForTab(*tab, tabItem, gameDetailItem);
      if (!page) continue;
      pages.push_back(page);
      items.push_back(tabItem);
    }
  }
  // The menu is given the same list of titles that matches the returned pages, then redrawn.
  tabScrollMenu()->menus = items;
  tabScrollMenu()->reloadData();
  return pages;
}

// ---- Web tab --------------------------------------------------------------------------------

void TVQGameDetailWebViewController::viewDidLoad() {
  // Set before the base viewDidLoad runs, so that step already sees it.
  hideLoadingAnimation = true;
  ActivityWebViewController::viewDidLoad();
  auto scroll = webView()->scrollView();
  // Both insets get the same values (36 top, 64 bottom), so the scroll bar lines up with the
  // padded content.
  const ui::EdgeInsets insets(kTopInset, 0, kBottomInset, 0);
  scroll->setContentInset(insets);
  scroll->setScrollIndicatorInsets(insets);
}

void TVQGameDetailWebViewController::viewWillAppear(bool animated) {
  ActivityWebViewController::viewWillAppear(animated);
  if (shouldCanGobackAtWebView) {
    // Sends a statistics event only when shouldCanGobackAtWebView is set; a page without a detail
    // reports an empty source.
    TVQGameStaticsManager::sharedManager()->event("GAME_detail",
                                                  gameDetailItem ? gameDetailItem->game_src.description() : "");
  }
}

bool TVQGameDetailWebViewController::shouldStartLoadWithRequest(ui::WebView&, const net::Request& request,
                                                                ui::WebViewNavigationType type, bool) {
  if (type == ui::WebViewNavigationType::LinkClicked && shouldNewOpenFotClickAtWeb) {
    TVQGameNavigationManager::navigationToWebViewControllerWithURLString(request.url, "", sharedAs<ui::ViewController>());
    // Returning false stops the tapped link from loading in this tab.
    return false;
  }
  return true;
}

// ---- Page -----------------------------------------------------------------------------------

std::shared_ptr<TVQGameGameDetailViewController> TVQGameGameDetailViewController::initWithGameInfoItem(
    std::shared_ptr<TVQGameGameInfoItem> item) {
  auto page = std::make_shared<TVQGameGameDetailViewController>();
  // A null item becomes an empty one, so later code can dereference gameInfoItem without checking.
  page->gameInfoItem = item ? std::move(item) : std::make_shared<TVQGameGameInfoItem>();
  return page;
}

void TVQGameGameDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  gameTableViewCell = TVQGameGameTableViewCell::loadGameTableViewCell();
  auto frame = gameTableViewCell->frame();
  frame.size.width = ui::Screen::main().bounds().width();
  gameTableViewCell->setFrame(frame);
  gameTableViewCell->shouldShowOnGameDetail = true;
  gameTableViewCell->contentView()->setBackgroundColor(ui::Color::white());
  // The header is filled now only for a game that already has a name; otherwise handleDetail fills
  // it from the detail.
  if (gameInfoItem->game_name) gameTableViewCell->setupItem(gameInfoItem, ui::IndexPath::forRow(0, 0));
  view()->addSubview(gameTableViewCell);
  startLoading();
}

void TVQGameGameDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // The button captures a weak pointer, so it does not keep the page alive.
  std::weak_ptr<TVQGameGameDetailViewController> weak = sharedAs<TVQGameGameDetailViewController>();
  auto back = ui::BarButtonItem::withImage(ui::Image::named("icon_back"), ui::BarButtonItemStyle::Plain,
                                           [weak](ui::BarButtonItem&) {
                                             if (auto page = weak.lock()) page->backClicked();
                                           });
  // The fixed space of -8 comes before the back button in the left items.
  navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8), back});
  // Every appearance without a detail asks again; the loading_ guard in loadDataSource stops
  // duplicate requests.
  if (!gameDetailItem) loadDataSource();
}

void TVQGameGameDetailViewController::backClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TVQGameGameDetailViewController::loadDataSource() {
  // One request at a time: a page covered and shown again before the reply waits for it.
  if (loading_) return;
  loading_ = true;
  // "del_cache" is always sent; "gameSrc" is added only when the game has a source code.
  nlohmann::json parameters = {{"del_cache", "1"}};
  if (gameInfoItem->game_src) parameters["gameSrc"] = gameInfoItem->game_src.description();
  std::weak_ptr<TVQGameGameDetailViewController> weak = sharedAs<TVQGameGameDetailViewController>();
  TVQAppGameDataSource::shared()->getTvqAppGameDetailDataSourcesWithRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [weak](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // loading_ is cleared before handleDetail, so the retry from the failure view can send a
        // new request.
        self->loading_ = false;
        self->stopLoading();
        UIViewControllerAdditions::hideNetFailedView(*self);
        std::shared_ptr<TVQGameGameDetailItem> detail;
        if (!error && result) {
          // The pointer form of any_cast gives null when dataSource holds another type; detail
          // then stays null and the failure view appears.
          if (const auto* item = std::any_cast<std::shared_ptr<TVQGameGameDetailItem>>(&result->dataSource)) detail = *item;
        }
        self->handleDetail(detail);
      });
}

void TVQGameGameDetailViewController::handleDetail(const std::shared_ptr<TVQGameGameDetailItem>& detail) {
  if (!detail) {
    // A failed request and a reply without a detail alike: nothing to build a pager from.
    std::weak_ptr<TVQGameGameDetailViewController> weak = sharedAs<TVQGameGameDetailViewController>();
    UIViewControllerAdditions::showNetFailedView(*this, [weak] {
      if (auto self = weak.lock()) self->loadDataSource();
    });
    return;
  }
  gameDetailItem = detail;
  // Only a page opened without a name copies the detail into its header; a game from the list
  // keeps its own fields.
  if (!gameInfoItem->game_name) {
    gameInfoItem->game_name = detail->title;
    gameInfoItem->game_type = detail->type;
    gameInfoItem->gameSize = detail->size;
    gameInfoItem->img_url = detail->avatarUrl;
    gameInfoItem->game_url = detail->detailUrl;
    gameInfoItem->gameVersion = detail->gameVersion;
    gameInfoItem->rewardContent = detail->rewardContent;
    gameInfoItem->rewardName = detail->reward_name;
    gameTableViewCell->setupItem(gameInfoItem, ui::IndexPath::forRow(0, 0));
  }
  setupDetailUI();
}

void TVQGameGameDetailViewController::setupDetailUI() {
  // The pager is built only once; later details update gameDetailItem but not the pager.
  if (detailPagerTableViewController || !gameDetailItem) return;
  auto pager = std::make_shared<TVQGameDetailPagerTableViewController>();
  pager->gameDetailItem = gameDetailItem;
  detailPagerTableViewController = pager;
  addChildViewController(pager);
  auto pagerView = pager->view();
  auto frame = view()->bounds();
  // The pager fills the view below the header. Example: bounds of 600 high give the pager y 80 and
  // height 520.
  frame.origin.y += kHeaderHeight;
  frame.size.height -= kHeaderHeight;
  pagerView->setFrame(frame);
  // The pager goes below the header cell, so the header stays on top.
  view()->insertSubviewBelow(pagerView, gameTableViewCell);
  // Called after the child is added and its view placed, completing the containment sequence.
  pager->didMoveToParentViewController(sharedAs<ui::ViewController>());
}
