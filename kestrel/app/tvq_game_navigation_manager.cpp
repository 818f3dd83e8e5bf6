// The router: the pages it opens and the routing of message and banner items.
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"

#include <algorithm>

#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/core/common/orientations.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

// Given to each player this file presents as its autoHideHUDTimeInterval.
constexpr double kPlayerHUDHideInterval = 5;
// Wait handed to RunLoop::after before a banner's sub page is chosen, so the pager is looked up
// only after the tab switch.
constexpr double kSubTabDelay = 0.3;

// A container that is itself a navigation controller is used directly; otherwise its own
// navigationController(), which may be null, is used, and a null container gives null.
std::shared_ptr<ui::NavigationController> navigationFor(const TVQGameNavigationManager::Container& container) {
  if (!container) return nullptr;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(container)) return navigation;
  return container->navigationController();
}

// Does nothing when the page is null or no navigation controller can be found for the container;
// pushes are always animated.
void push(const ui::ViewControllerPtr& page, const TVQGameNavigationManager::Container& container) {
  if (!page) return;
  if (auto navigation = navigationFor(container)) navigation->pushViewController(page, true);
}

// The key window's root, but only when that root is a tab bar controller; null otherwise or when
// there is no key window.
std::shared_ptr<ui::TabBarController> rootTabBarController() {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return nullptr;
  return std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController());
}

// Null unless the selected tab is a navigation controller; then its top screen.
ui::ViewControllerPtr topOfSelectedTab(const std::shared_ptr<ui::TabBarController>& tabBar) {
  if (!tabBar) return nullptr;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabBar->selectedViewController());
  return navigation ? navigation->topViewController() : nullptr;
}

// Strips white space from both ends: "  a b \n" gives "a b", and all-space or empty text gives an
// empty string.
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// The banner's "tabType": one character is the tab alone; a longer text is "<tab>_..._<sub>".
// -1 stands for absent.
std::pair<long, long> tabAndSubTab(const ModelValue& tabType) {
  // Non-text values, including numbers, count as absent.
  if (!tabType.isText()) return {-1, -1};
  const std::string& text = tabType.string();
  // A single character such as "2" gives {2, -1}, parsed by textIntegerValue.
  if (text.size() == 1) return {static_cast<long>(textIntegerValue(text)), -1};
  // The tab is the text before the first underscore and the sub tab the text after the last one,
  // so "2_x_3" gives {2, 3}; with no underscore both halves are the whole text, so "12" gives {12,
  // 12}.
  if (text.size() > 1) {
    auto first = text.substr(0, text.find('_'));
    auto last = text.substr(text.rfind('_') == std::string::npos ? 0 : text.rfind('_') + 1);
    return {static_cast<long>(textIntegerValue(first)), static_cast<long>(textIntegerValue(last))};
  }
  return {-1, -1};
}

}  // namespace

// Presents the player modally over the container, then records the item in the watch history when
// asked; the history entry is written even when no player could be made.
void TVQGameNavigationManager::navigationToMoviceContainerWithItem(const std::shared_ptr<TVQGameVideoItem>& item,
                                                                   bool shouldHistory, const Container& container) {
  if (!item || !container) return;
  base::NotificationCenter::defaultCenter().post(kRecordPageIndexNotificationName);
  auto player = MovieContainerViewer::movieViewControllerWithContentPath(item->url.description(), {});
  if (player) {
    player->sourceId = item->aid.description();
    player->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    player->autoHideHUDTimeInterval = kPlayerHUDHideInterval;
    player->setTitle(item->title.description());
    // The delegate is null when the container does not implement MovieContainerViewerDelegate.
    player->setDelegate(std::dynamic_pointer_cast<MovieContainerViewerDelegate>(container));
    setAllowAllOrientations(true);
    container->presentViewController(player, true);
  }
  if (shouldHistory) {
    if (auto history = TVQGameAppManager::manager()->watchHistoryDataSource()) history->addItemToDiskCache(item);
  }
}

// Unlike the item variant, this one ignores shouldHistory, posts no page-index notification,
// leaves orientations alone, and also sets the container as the player's data source.
void TVQGameNavigationManager::navigationToMoviceContainerWithArticleItem(const std::shared_ptr<TVQGameVideoItem>& item,
                                                                          bool /*shouldHistory*/,
                                                                          const Container& container) {
  if (!container) return;
  // A missing item, or a URL that is not text, shows a HUD on the container instead of a player.
  if (!item || !item->url.isText()) {
    UIViewControllerAdditions::showHUD(*container, "无视频地址", true);
    return;
  }
  auto player = MovieContainerViewer::movieViewControllerWithContentPath(item->url.string(), {});
  if (!player) return;
  player->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  player->autoHideHUDTimeInterval = kPlayerHUDHideInterval;
  player->setTitle(item->title.description());
  player->setDelegate(std::dynamic_pointer_cast<MovieContainerViewerDelegate>(container));
  player->dataSource = std::dynamic_pointer_cast<MovieContainerViewerDataSource>(container);
  container->presentViewController(player, true);
}

// Opens the address in an ActivityWebViewController with the bottom bar hidden, pushed onto the
// navigation found for the container.
void TVQGameNavigationManager::navigationToWebViewControllerWithURLString(const std::string& urlString,
                                                                          const std::string& title,
                                                                          const Container& container) {
  // Trimmed before the scheme test, so that white space in front cannot end up inside the
  // address behind "http://".
  std::string address = trimmed(urlString);
  if (address.rfind("http", 0) != 0) address = "http://" + address;
  auto page = std::make_shared<ActivityWebViewController>(address);
  page->setTitle(title);
  page->progressTintColor = Configuration::mainTintColor();
  page->setHidesBottomBarWhenPushed(true);
  push(page, container);
}

// The detail screen gets a feed item carrying only the ID, and nothing is pushed when construction
// fails.
void TVQGameNavigationManager::navigationToTweetDetailWithURLString(const std::string& feedID, const std::string& title,
                                                                    const Container& container) {
  auto item = std::make_shared<TVQGameFeedItem>();
  item->feedID = feedID;
  auto page = TVQGameTweetDetailTableViewController::initWithFeedItem(item);
  if (!page) return;
  page->setTitle(title);
  push(page, container);
}

// Wraps the ID and title in a channel item and goes through the item variant.
void TVQGameNavigationManager::navigationToChannelWithURLString(const std::string& channelID, const std::string& title,
                                                                const Container& container) {
  auto item = std::make_shared<TVQGameChannelItem>();
  item->channelID = channelID;
  item->title = title;
  navigationToChannelWithChannelItem(item, container);
}

void TVQGameNavigationManager::navigationToChannelWithChannelItem(const std::shared_ptr<TVQGameChannelItem>& item,
                                                                  const Container& container) {
  push(TVQGameChannelDetailTableViewController::initWithChannelItem(item), container);
}

// Hands off to the notification manager with the root tab bar and its selected tab's top screen,
// either of which may be null.
void TVQGameNavigationManager::navigationWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& item) {
  auto tabBar = rootTabBarController();
  TVQGameNotificationManager::handleNotificationWithMessageItem(item, tabBar, topOfSelectedTab(tabBar));
}

namespace {

void routeBannerItem(const std::shared_ptr<TVQGameVideoItem>& item, const std::shared_ptr<ui::TabBarController>& tabBar,
                     const std::shared_ptr<ui::NavigationController>& navigation,
                     const TVQGameNavigationManager::Container& container, bool hidesBottomBar);

}  // namespace

// Routes from wherever the app currently stands: the selected tab's navigation controller and its
// top screen act as the container, and the bottom bar stays visible.
void TVQGameNavigationManager::navigationWithBannerItem(const std::shared_ptr<TVQGameVideoItem>& item) {
  if (!item) return;
  auto tabBar = rootTabBarController();
  auto navigation = tabBar ? std::dynamic_pointer_cast<ui::NavigationController>(tabBar->selectedViewController())
                           : nullptr;
  routeBannerItem(item, tabBar, navigation, navigation ? navigation->topViewController() : nullptr, false);
}

// Routes from the given screen, using that screen's tab bar controller and the navigation
// controller found for it.
void TVQGameNavigationManager::navigationWithBannerItem(const std::shared_ptr<TVQGameVideoItem>& item,
                                                        const Container& container, bool hidesBottomBarWhenPushed) {
  if (!item || !container) return;
  routeBannerItem(item, container->tabBarController(), navigationFor(container), container, hidesBottomBarWhenPushed);
}

namespace {

void routeBannerItem(const std::shared_ptr<TVQGameVideoItem>& item, const std::shared_ptr<ui::TabBarController>& tabBar,
                     const std::shared_ptr<ui::NavigationController>& navigation,
                     const TVQGameNavigationManager::Container& container, bool hidesBottomBar) {
  using Router = TVQGameNavigationManager;
  // Pushes through the resolved navigation controller rather than the container, hiding the bottom
  // bar first when asked.
  auto pushPage = [&navigation, hidesBottomBar](const ui::ViewControllerPtr& page) {
    if (page && hidesBottomBar) page->setHidesBottomBarWhenPushed(true);
    push(page, navigation);
  };
  // urlType picks the target: 1 web page, 2 player, 3 login-gated routed page, 4 game, 5 channel,
  // 6 feed, 7 tab switch; any other value does nothing.
  switch (item->urlType.longLongValue()) {
    case 1:
      Router::navigationToWebViewControllerWithURLString(item->url.description(), item->title.description(), container);
      break;
    case 2:
      Router::navigationToMoviceContainerWithItem(item, false, container);
      break;
    case 3: {
      std::string title = item->title.description();
      // Only a weak reference crosses the login check, so a navigation controller that is gone by
      // the time the check completes is not kept alive and gets no push.
      std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
      TVQGameCommon::checkLoginStatusCompletion(
          [weakNavigation, title, hidesBottomBar](bool loggedIn) {
            auto navigation = weakNavigation.lock();
            // When the player is not logged in, or the navigation stack is gone, nothing is
            // opened.
            if (!loggedIn || !navigation) return;
            auto page = makeRoutedPage(page_names::kShakeLottery);
            if (!page) return;
            page->setTitle(title);
            if (hidesBottomBar) page->setHidesBottomBarWhenPushed(true);
            navigation->pushViewController(page, true);
          },
          container);
      break;
    }
    case 4: {
      // The game detail gets a new info item carrying only the banner's game source.
      auto game = std::make_shared<TVQGameGameInfoItem>();
      game->game_src = item->gameSrc;
      pushPage(TVQGameGameDetailViewController::initWithGameInfoItem(game));
      break;
    }
    case 5: {
      auto channel = std::make_shared<TVQGameChannelItem>();
      channel->channelID = item->channelID;
      pushPage(TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
      break;
    }
    case 6: {
      auto feed = std::make_shared<TVQGameFeedItem>();
      feed->feedID = item->feedID;
      pushPage(TVQGameTweetDetailTableViewController::initWithFeedItem(feed));
      break;
    }
    case 7: {
      auto [tab, subTab] = tabAndSubTab(item->tabType);
      // Tab indices are checked against the tab bar's controllers, and an absent or out-of-range
      // tab changes nothing; with "1_0_2", tab 1 is selected and, after the delay, page 2.
      if (!tabBar || tab < 0 || tab >= static_cast<long>(tabBar->viewControllers().size())) return;
      tabBar->setSelectedIndex(tab);
      // With no sub tab, only the tab switch happens.
      if (subTab < 0) return;
      std::weak_ptr<ui::TabBarController> weakTabBar = tabBar;
      const auto page = static_cast<size_t>(subTab);
      // After the delay the tab bar is looked up again; if it is gone, or the selected tab's top
      // screen is not a pager, nothing happens.
      base::RunLoop::main().after(kSubTabDelay, [weakTabBar, page] {
        auto pager = std::dynamic_pointer_cast<TVQBasePagerTabViewController>(topOfSelectedTab(weakTabBar.lock()));
        if (pager) pager->moveToViewControllerAtIndex(page);  // ignores a page it lacks
      });
      break;
    }
    default:
      break;
  }
}

}  // namespace
