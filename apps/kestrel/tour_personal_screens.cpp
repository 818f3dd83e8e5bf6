// The tour's stops for the personal centre's lists, on the logged-in player's tab: the player's
// posts, the bookmarks pager (channels, posts, and the posts in edit mode with a row chosen),
// the bookmarked videos page and its edit mode, the two-page bookmarked videos / watch history,
// the comments pager, the likes pager and the my-channels pager, each with both pages.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"
#include "kestrel/personal/centre/tvq_game_personal_my_videos.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"

namespace kestrel_program {

namespace {

// Waits until the pager's page `index` holds rows (10 s at most); whether it does (a wait that
// runs out fails `stop`).
bool waitForPersonalRows(ui::PagerTabStripViewController& pager, size_t index, const std::string& stop) {
  const auto& pages = pager.pagerTabStripChildViewControllers();
  if (index >= pages.size()) return false;
  auto list = std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(pages[index]);
  const bool shown = !list || tourWait(stop, [list] { return !list->dataSource().empty(); }, 10);
  settle(1.0);
  return shown;
}

// Shoots a segmented pager's two pages, switching with its control.
bool shootSegmentPages(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot,
                       ui::PagerTabStripViewController& pager, const std::shared_ptr<ui::SegmentedControl>& control,
                       const std::string& first, const std::string& second) {
  bool ok = waitForPersonalRows(pager, 0, first);
  ok = shootLoggedIn(app, shoot, first) && ok;
  if (!control) return false;
  control->setSelectedSegmentIndex(1);
  control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  ok = waitForPersonalRows(pager, 1, second) && ok;
  return shootLoggedIn(app, shoot, second) && ok;
}

}  // namespace

bool tourPersonalScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation) return false;
  bool ok = true;
  auto push = [&](const ui::ViewControllerPtr& page) {
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(0.5);
  };

  push(TVQGameChannelMyDisscussionTableViewController::initWithUid(""));
  ok = tourWait("personal-my-posts", [&] {
    auto list = std::dynamic_pointer_cast<TVQBasePullDownRefreshTableViewController>(navigation->topViewController());
    return list && !list->dataSource().empty();
  }, 10) && ok;
  settle(1.0);
  ok = shootLoggedIn(app, shoot, "personal-my-posts") && ok;
  navigation->popToRootViewController(false);

  // The player bookmarks three channels and two posts, as the channel and post pages would.
  int answered = 0;
  const std::pair<const char*, const char*> marks[] = {{"1", "1"}, {"1", "2"}, {"1", "18"}, {"2", "25"}, {"2", "3"}};
  for (const auto& [type, id] : marks) {
    TVQGameCommunityDataSourceManager::requestUserBookMarkWithType(type, ModelValue(id), [&answered](const auto&, const auto&) { ++answered; });
  }
  ok = tourWait("personal-collections-channels", [&] { return answered == 5; }, 10) && ok;

  auto collections = std::make_shared<TVQGamePersonalMyCollectionsPagerController>();
  push(collections);
  ok = waitForPersonalRows(*collections, 0, "personal-collections-channels") && ok;
  ok = shootLoggedIn(app, shoot, "personal-collections-channels") && ok;
  collections->tabScrollMenu()->setSelectedIndex(1, false, true);  // as a tap on the tab
  ok = waitForPersonalRows(*collections, 1, "personal-collections-posts") && ok;
  ok = shootLoggedIn(app, shoot, "personal-collections-posts") && ok;
  // Edit mode on the shown page with its first row chosen.
  auto shootEditing = [&](size_t index, const std::string& name) {
    collections->rightBarButtonClicked();
    settle(1.0);
    if (auto page = std::dynamic_pointer_cast<TVQGamePersonalMyCollectionsTableViewController>(
            collections->pagerTabStripChildViewControllers()[index])) {
      page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 0));
    }
    settle(1.0);
    ok = shootLoggedIn(app, shoot, name) && ok;
    collections->rightBarButtonClicked();
    settle(0.5);
  };
  shootEditing(1, "personal-collections-editing");

  // The videos watched earlier in the tour are bookmarked, as the player's favourite button would.
  auto manager = TVQGameAppManager::manager();
  bool read = false;
  manager->watchHistoryDataSource()->getDiskCacheDataSourceWithRequestSerializer(
      nullptr, [&read, manager](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error>) {
        auto videos = TVQGameVideoListStore::videosOf(reply);
        for (auto it = videos.rbegin(); it != videos.rend(); ++it) manager->myChannelDataSource()->addItemToDiskCache(*it);
        read = true;
      });
  ok = tourWait("personal-collections-videos", [&read] { return read; }, 10) && ok;
  collections->tabScrollMenu()->setSelectedIndex(2, false, true);  // as a tap on the tab
  ok = waitForPersonalRows(*collections, 2, "personal-collections-videos") && ok;
  ok = shootLoggedIn(app, shoot, "personal-collections-videos") && ok;
  shootEditing(2, "personal-collections-videos-editing");
  navigation->popToRootViewController(false);
  settle(0.5);

  auto myVideos = std::make_shared<TVQGamePersonalMyChannelTableViewController>();
  push(myVideos);
  ok = shootSegmentPages(app, shoot, *myVideos, myVideos->segmentedControl(), "personal-video-bookmarks",
                         "personal-watch-history") && ok;
  navigation->popToRootViewController(false);
  settle(0.5);

  auto comments = std::make_shared<TVQGamePersonalMyCommentsSegmentController>();
  push(comments);
  ok = shootSegmentPages(app, shoot, *comments, comments->segmentedControl(), "personal-comments-received",
                         "personal-comments-sent") && ok;
  navigation->popToRootViewController(false);

  auto likes = std::make_shared<TVQGameCommunityAppreciationsSegmentController>();
  push(likes);
  ok = shootSegmentPages(app, shoot, *likes, likes->segmentedControl(), "personal-likes-received",
                         "personal-likes-given") && ok;
  navigation->popToRootViewController(false);

  auto channels = std::make_shared<TVQGameChannelsHomeViewController>();
  push(channels);
  ok = shootSegmentPages(app, shoot, *channels, channels->segmentedControl(), "personal-channels-joined",
                         "personal-channels-created") && ok;
  navigation->popToRootViewController(false);
  settle(0.4);
  return ok;
}

}  // namespace kestrel_program
