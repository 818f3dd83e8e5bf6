// The screenshot tour's news and media stops: the discover tab's news list and video grid
// filled from kestrel-services, the watch history after two videos, and a news article's page.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"
#include "kestrel/media/base/tvq_base_grid_item_collection_view_controller.h"
#include "kestrel/media/web/base_news_web_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/web/web_view.h"

namespace kestrel_program {

namespace {

// Finds the discover home as the root page of the second tab's navigation stack, and returns null
// when there are fewer than two tabs, when that tab is not a navigation controller, or when its
// root is another type.
std::shared_ptr<TVQGameDiscoverHomeViewController> tourDiscoverHome(const std::shared_ptr<AppDelegate>& app) {
  auto tabs = app->tabBarController();
  if (!tabs || tabs->viewControllers().size() < 2) return nullptr;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
  return navigation ? std::dynamic_pointer_cast<TVQGameDiscoverHomeViewController>(navigation->viewControllers().front())
                    : nullptr;
}

}  // namespace

// A table or collection CMS page counts as filled once its data source has any row. Any other page
// type counts as filled at once, so a wait on it never stalls.
bool discoverPageFilled(const ui::ViewControllerPtr& page) {
  if (auto table = std::dynamic_pointer_cast<TVQBaseCMSDataSourceTableViewController>(page)) {
    return !table->dataSource().empty();
  }
  if (auto grid = std::dynamic_pointer_cast<TVQBaseCMSDataSourceCollectionViewController>(page)) {
    return !grid->dataSource().empty();
  }
  return true;
}

// Waits up to 10 s for the pager's current page to be filled, then settles one second in every
// case so the shot shows drawn content. Returns whether the wait succeeded, or false at once when
// no discover home is found.
bool waitForDiscoverHome(const std::shared_ptr<AppDelegate>& app, const std::string& stop) {
  auto home = tourDiscoverHome(app);
  if (!home) return false;
  const bool shown = tourWait(
      stop,
      [home] {
        const auto& pages = home->pagerTabStripChildViewControllers();
        return !pages.empty() && discoverPageFilled(pages[home->currentIndex()]);
      },
      10);
  settle(1.0);
  return shown;
}

// Pops the second tab back to its root and returns the pager to page 0, so a later stop starts
// again on the news list, then reselects the tab the tour came from.
void leaveDiscoverTab(const std::shared_ptr<AppDelegate>& app, long previousTab) {
  auto tabs = app->tabBarController();
  if (!tabs) return;
  if (tabs->viewControllers().size() > 1) {
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1])) {
      navigation->popToRootViewController(false);
    }
  }
  if (auto home = tourDiscoverHome(app)) home->moveToViewControllerAtIndex(0, false);
  tabs->setSelectedIndex(previousTab);
  settle(0.3);
}

// Returns false without switching tabs when there is no tab bar or discover home. After that, each
// step is written as `ok = step && ok`, so the step runs first and the tour goes on after any
// failed wait or shot, with only the result turned false.
bool tourMediaScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto home = tourDiscoverHome(app);
  if (!tabs || !home) return false;
  long previous = tabs->selectedIndex();
  tabs->setSelectedIndex(1);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  bool ok = true;
  // Page 0 is selected before the wait so that the wait checks the news list rather than whichever
  // page was shown last.
  home->moveToViewControllerAtIndex(0, false);
  ok = waitForDiscoverHome(app, "media-news-list") && ok;
  ok = shoot("media-news-list") && ok;

  home->moveToViewControllerAtIndex(1, false);
  ok = waitForDiscoverHome(app, "media-video-grid") && ok;
  ok = shoot("media-video-grid") && ok;

  // Two videos watched (the first twice), as the grid's taps record them.
  auto grid = std::dynamic_pointer_cast<TVQBaseGridItemCollectionViewController>(home->pagerTabStripChildViewControllers()[1]);
  // This part is skipped when there is no watch history source or when page 1 is not a grid. Any
  // index path with no video item is passed over.
  if (auto history = TVQGameAppManager::manager()->watchHistoryDataSource(); history && grid) {
    for (const auto& indexPath : {ui::IndexPath(0, 0), ui::IndexPath(0, 1), ui::IndexPath(1, 0)}) {
      if (auto video = grid->videoItemAt(indexPath)) history->addItemToDiskCache(video);
    }
  }
  auto watched = std::make_shared<TVQGameWatchHistorysTableViewController>();
  watched->setTitle(std::string("观看历史"));
  watched->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(watched, false);
  // The history page counts as ready once its data source has any row. It is given 5 s, half the
  // discover pages' limit.
  ok = tourWait("media-watch-history", [watched] { return !watched->dataSource().empty(); }, 5) && ok;
  settle(1.0);
  ok = shoot("media-watch-history") && ok;
  navigation->popToRootViewController(false);

  // A news article in the news web page, once its first load has finished.
  std::string host = TVQGameCMSAPI::manager()->baseURL();
  // Drops one trailing slash so the join below gives a single slash, e.g. a base ending in "/"
  // would otherwise yield "//news/20001.html".
  if (!host.empty() && host.back() == '/') host.pop_back();
  auto article = std::make_shared<BaseNewsWebViewController>(host + "/news/20001.html");
  article->setTitle(std::string("资讯"));
  article->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(article, false);
  // The page clears firstLoad when its first load finishes, so the wait holds until then, 10 s at
  // most.
  ok = tourWait("media-news-page", [article] { return !article->firstLoad; }, 10) && ok;
  settle(1.0);
  ok = shoot("media-news-page") && ok;
  leaveDiscoverTab(app, previous);
  return ok;
}

}  // namespace kestrel_program
