/*
 * Implements the shared recording pager and its two subclasses. Each time the strip asks for
 * children, the base calls the willBuildPages hook and then builds one tab item and one child per
 * entry of its fixed page list. After loading it calls observeRecordPageIndex, and on each
 * appearance it calls restoreRecordedPage. The discover subclass sends statistics events when the
 * pages are built, when the page-index block reports index 1, and when the indicator moves to a
 * page (chosen by position). It also tints its tab menu on each appearance. The video home only
 * sets its pages, title and tab item.
 */
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"

#include <algorithm>

#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/controllers/bar_items.h"

namespace {

// Sends one named statistics event through the shared manager; every event in this file goes
// through here.
void discoverEvent(const char* name) { TVQGameStaticsManager::sharedManager()->event(name); }

}  // namespace

// ---- Recording pager -------------------------------------------------------------------------

void TVQGameRecordingPagerViewController::viewDidLoad() {
  TVQBasePagerTabViewController::viewDidLoad();
  observeRecordPageIndex();
}

std::vector<ui::ViewControllerPtr> TVQGameRecordingPagerViewController::childViewControllersForPagerTabStrip(
    ui::PagerTabStripViewController&) {
  // The hook runs before any page is built, so the discover subclass sends "SUBTAB_MVN_PV" each
  // time the strip asks for its children.
  willBuildPages();
  std::vector<std::shared_ptr<TabItem>> items;
  std::vector<ui::ViewControllerPtr> children;
  // Items and children are filled in the order of pages_, so tab i always matches child i. The
  // menu receives the items only after the whole list is built, and then reloads.
  for (const auto& page : pages_) setupTabItems(items, children, page);
  tabScrollMenu()->menus = items;
  tabScrollMenu()->reloadData();
  return children;
}

void TVQGameRecordingPagerViewController::viewWillAppear(bool animated) {
  TVQBasePagerTabViewController::viewWillAppear(animated);
  // Called after the base appearance, so the recorded page is restored on every appearance, not
  // only the first.
  restoreRecordedPage();
}

// ---- Discover ---------------------------------------------------------------------------------

TVQGameDiscoverHomeViewController::TVQGameDiscoverHomeViewController()
    : TVQGameRecordingPagerViewController({
          {{"title", "资讯"}, {"className", page_names::kNewsList}, {"eventID", "109"}},
          {{"title", "视频"}, {"className", page_names::kVideoGrid}, {"eventID", "96"}},
          {{"title", "活动"}, {"className", page_names::kActivities}, {"eventID", "0"}},
      }) {
  setTitle(std::string("发现"));
  setTabBarItem(ui::TabBarItem::make(std::string("发现"), UIViewAdditions::skinTabBarImage("tabbar_find_nor"),
                                     UIViewAdditions::skinTabBarImage("tabbar_find_selected")));
}

void TVQGameDiscoverHomeViewController::willBuildPages() { discoverEvent("SUBTAB_MVN_PV"); }

void TVQGameDiscoverHomeViewController::viewDidLoad() {
  TVQGameRecordingPagerViewController::viewDidLoad();
  // Only index 1 sends "TAB_NEWS" here; updateIndicatorToViewController also sends "TAB_NEWS" when
  // the second page is shown.
  PageIndexChangedBlock = [](size_t index) {
    if (index == 1) discoverEvent("TAB_NEWS");
  };
}

void TVQGameDiscoverHomeViewController::viewWillAppear(bool animated) {
  TVQGameRecordingPagerViewController::viewWillAppear(animated);
  // The tint is read again on each appearance, so a skin change made elsewhere shows when the tab
  // returns. The indicator and the selected menu buttons use the same colour.
  const auto& tint = TVQSkinTintColor();
  tabScrollMenu()->setIndicatorTintColor(tint);
  tabScrollMenu()->setupMenuItemButtonSelectedColor(tint);
}

void TVQGameDiscoverHomeViewController::updateIndicatorToViewController(ui::PagerTabStripViewController& pager,
                                                                        const ui::ViewControllerPtr& to,
                                                                        const ui::ViewControllerPtr& from) {
  // The base updates the indicator first; the events below only add statistics on top of it.
  TVQGameRecordingPagerViewController::updateIndicatorToViewController(pager, to, from);
  const auto& pages = pagerTabStripChildViewControllers();
  // The target's position among the strip's children chooses the events. For example, offset 1
  // sends "SUBTAB_NEWS_PV" and then "TAB_NEWS". A controller not among the children sends nothing.
  auto it = std::find(pages.begin(), pages.end(), to);
  if (it == pages.end()) return;
  switch (it - pages.begin()) {
    case 0:
      discoverEvent("SUBTAB_MVN_PV");
      break;
    case 1:
      discoverEvent("SUBTAB_NEWS_PV");
      discoverEvent("TAB_NEWS");
      break;
    case 2:
      discoverEvent("SUBTAB_VIDEO_PV");
      break;
    default:
      break;
  }
}

// ---- Video home -------------------------------------------------------------------------------

TVQGameVideoHomeViewController::TVQGameVideoHomeViewController()
    : TVQGameRecordingPagerViewController({
          {{"title", "正在热播"}, {"className", page_names::kVideoGrid}, {"eventID", "94"}},
          {{"title", "动漫"}, {"className", page_names::kVideoGrid}, {"eventID", "98"}},
      }) {
  setTitle(std::string("游戏"));
  // Unlike the discover tab, this tab item gets a single image, looked up through
  // skinImageWithImageName.
  setTabBarItem(ui::TabBarItem::make(std::string("游戏"), UIViewAdditions::skinImageWithImageName("tabbar_movie_nor")));
}
