// The tour's stops for the community tab: the seeded home (banner, hot channels, hot posts),
// the home scrolled to its posts, a channel's page with its latest and hot posts.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

namespace {

std::shared_ptr<ui::NavigationController> communityNavigation(const std::shared_ptr<AppDelegate>& app) {
  auto tabs = app->tabBarController();
  if (!tabs || tabs->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
}

}  // namespace

// Removes every window subview that covers exactly the window's bounds with a black background at
// half alpha, which can be more than one, and does nothing when the app has no window.
void dismissCommunityGuide(const std::shared_ptr<AppDelegate>& app) {
  auto window = app->window();
  if (!window) return;
  // The guides the community shows on a first launch: a half-black mask over the window.
  auto subviews = window->subviews();
  for (const auto& view : subviews) {
    if (view->frame() == window->bounds() && view->backgroundColor() == ui::Color(0, 0, 0, 0.5)) {
      view->removeFromSuperview();
    }
  }
}

// Ready once the root controller of the first tab's stack has both posts and banner entries, with
// a limit of 10 on the wait. The one-second settle runs even when the wait fails, and the result
// reports only whether the data arrived.
bool waitForCommunityHome(const std::shared_ptr<AppDelegate>& app, const std::string& stop) {
  auto navigation = communityNavigation(app);
  if (!navigation) return false;
  auto home = std::dynamic_pointer_cast<TVQGameCommunityTableViewController>(navigation->viewControllers().front());
  if (!home) return false;
  const bool shown =
      tourWait(stop, [home] { return !home->tweetDataSources().empty() && !home->bannerDataSource().empty(); }, 10);
  settle(1.0);  // the pictures
  return shown;
}

// The channel item carries only its ID. The page is pushed before the wait, so on a null return it
// is still on the stack and the caller must pop it. Only the latest posts (normalDataSource) are
// waited for.
std::shared_ptr<community::TVQGameChannelDetailTableViewController> openChannelPage(
    const std::shared_ptr<ui::NavigationController>& navigation, const std::string& channelID, const std::string& stop) {
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = ModelValue(channelID);
  auto page = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(
      TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
  if (!page) return nullptr;
  page->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(page, false);
  const bool shown = tourWait(stop, [page] { return !page->normalDataSource().empty(); }, 10);
  settle(1.0);
  return shown ? page : nullptr;
}

// Shot results accumulate in ok with the shot first, as in shoot(...) && ok, so every stop is
// still shot after an earlier failure. The selected tab is saved in start and put back at the end.
bool tourCommunityTab(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation = communityNavigation(app);
  if (!tabs || !navigation) return false;
  const long start = tabs->selectedIndex();
  tabs->setSelectedIndex(0);
  navigation->popToRootViewController(false);
  bool ok = waitForCommunityHome(app, "community-home-posts");
  dismissCommunityGuide(app);
  auto home = std::dynamic_pointer_cast<TVQGameCommunityTableViewController>(navigation->viewControllers().front());
  if (home) {
    // The offset is the header's height minus 64, so the first rows begin 64 points below the
    // table's top; a 300-point header gives an offset of 236.
    home->tableView()->setContentOffset(ui::Point(0, home->tableView()->tableHeaderView()->frame().height() - 64), false);
    settle(1.0);
    ok = shoot("community-home-posts") && ok;
    // Back to the top so the home starts unscrolled afterwards.
    home->tableView()->setContentOffset(ui::Point(0, 0), false);
  }

  if (auto page = openChannelPage(navigation, "3", "community-channel")) {
    dismissCommunityGuide(app);  // the post button's guide of a first launch
    ok = shoot("community-channel") && ok;
    // Switches the page's menu to its hot list; the wait is for hotDataSource.
    page->menu()->hotClicked();
    ok = tourWait("community-channel-hot", [page] { return !page->hotDataSource().empty(); }, 10) && ok;
    settle(1.0);
    dismissCommunityGuide(app);
    ok = shoot("community-channel-hot") && ok;
  } else {
    ok = false;
  }
  // This also pops a channel page that openChannelPage pushed but reported null for.
  navigation->popToRootViewController(false);
  tabs->setSelectedIndex(start);
  settle(0.5);
  return ok;
}

}  // namespace kestrel_program
