/*
 * A video grid controller. Selecting an item keeps it in playingVideo, opens the player, and sends
 * statistics chosen by substrings of the video's URL and by the grid's title and section. A
 * column's "more" button pushes a new grid of the same class for that column alone. The player's
 * operation button 0 bookmarks the kept video.
 */
#include "kestrel/media/lists/tvq_game_video_table_view_controller.h"

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/navigation_controller.h"

void TVQGameVideoTableViewController::viewDidLoad() {
  // The extra bottom inset is added before the base viewDidLoad, on top of whatever inset the grid
  // has at that moment.
  if (bottomContentInsetAdjustingValue != 0) {
    auto grid = collectionView();
    auto inset = grid->contentInset();
    inset.bottom += bottomContentInsetAdjustingValue;
    grid->setContentInset(inset);
  }
  TVQBaseGridItemCollectionViewController::viewDidLoad();
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  collectionView()->setBackgroundColor(Configuration::mainBackgroundColor());
}

void TVQGameVideoTableViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  auto video = videoItemAt(indexPath);
  if (video) {
    playingVideo = video;
    TVQGameNavigationManager::navigationToMoviceContainerWithItem(
        video, true, std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
  }
  // Sent even when no item is there; then only the title- and section-based events can fire.
  sendTapEvents(video, indexPath.section);
}

void TVQGameVideoTableViewController::sendTapEvents(const std::shared_ptr<TVQGameVideoItem>& video, long section) {
  auto statistics = TVQGameStaticsManager::sharedManager();
  if (video) {
    std::string url = video->url.description();
    std::string title = video->title.description();
    // The two checks are independent, so a URL containing both "streams" and "live" sends both
    // events, each with the title as its value.
    if (url.find("streams") != std::string::npos) statistics->event("VIDEO_CLICK_COUNT", title);
    if (url.find("live") != std::string::npos) statistics->event("LIVE_VIDEO_CLICK_COUNT", title);
  }
  std::string title = this->title().value_or("");
  // An untitled grid or the "视频" page splits by section: section 0 sends "VIDEO_USERS", section 1
  // sends "VIDEO_GAME", and others send nothing. A page titled "玩家自制" or "游戏视频" sends its event
  // whatever the section.
  if (title.empty() || title == "视频") {
    if (section == 0) statistics->event("VIDEO_USERS");
    if (section == 1) statistics->event("VIDEO_GAME");
  } else if (title == "玩家自制") {
    statistics->event("VIDEO_USERS");
  } else if (title == "游戏视频") {
    statistics->event("VIDEO_GAME");
  }
}

void TVQGameVideoTableViewController::didSelectedMoreButton(const ui::IndexPath& indexPath) {
  auto section = sectionItem(indexPath.section);
  if (!section || !section->videoColumnItem) return;
  std::string name = section->videoColumnItem->name.description();
  // A fresh grid of this class with no fetch limit and no tab menu. Its title and tab item carry
  // the column's name, and the tab item also carries the column's cid. It hides the tab bar when
  // pushed.
  auto more = std::make_shared<TVQGameVideoTableViewController>();
  more->hasFetchLimit = false;
  more->hasTabItemMenu = false;
  more->setTitle(name);
  more->setTabItem(TVQGameTabItem::initailzerTabItemWithTitle(name, section->videoColumnItem->cid.description()));
  more->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(more, true);
  // These events follow the section and are sent even when there is no navigation controller to
  // push on.
  if (indexPath.section == 0) TVQGameStaticsManager::sharedManager()->event("VIDEO_USERSMORE");
  if (indexPath.section == 1) TVQGameStaticsManager::sharedManager()->event("VIDEO_GAMEMORE");
}

void TVQGameVideoTableViewController::didSelectedOperationButton(long operationType, bool selected) {
  if (operationType != 0) return;
  auto video = playingVideo;
  // Unlike the bookmark list, the grid is not reloaded after the change.
  if (!video) return;
  std::weak_ptr<ui::ViewController> weak = std::dynamic_pointer_cast<ui::ViewController>(shared_from_this());
  TVQGameChannelDataSource::bookmarkVideoFromPlayer(video, selected, [weak](const std::string& message) {
    if (auto self = weak.lock()) UIViewControllerAdditions::showHUD(*self, message, true);
  });
}
