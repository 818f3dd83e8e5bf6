// The tour's stops for a post's page: a post with pictures, a voice clip and comments (its top
// and its comments), the share sheet over it and the report page; then a player's profile and
// that player's fans and picture posts; the likes the player gave.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_appreciations_to_others_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_complain_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_image_collection_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

bool tourPostDetailScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation) return false;
  bool ok = true;

  // Post 25 of the seed: text, pictures, a voice clip and five comments.
  auto record = std::make_shared<TVQGameFeedItem>();
  record->feedID = "25";
  auto page = TVQGameTweetDetailTableViewController::initWithFeedItem(record);
  page->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(page, false);
  settle(2.0);
  ok = shootLoggedIn(app, shoot, "post-detail") && ok;
  auto table = page->tableView();
  table->setContentOffset(ui::Point(0, std::max(0.0, table->contentSize().height - table->bounds().height())));
  settle(0.8);
  ok = shootLoggedIn(app, shoot, "post-detail-comments") && ok;
  table->setContentOffset(ui::Point(0, 0));
  settle(0.3);

  page->shareAction();
  settle(1.2);
  ok = shoot("post-share-sheet") && ok;
  if (auto sheet = page->shareViewController()) sheet->dismiss();
  settle(0.6);

  page->reportAction();
  settle(0.8);
  if (auto report = std::dynamic_pointer_cast<TVQGameCommunityComplainViewController>(navigation->topViewController())) {
    report->textView()->resignFirstResponder();
    settle(0.4);
  }
  ok = shoot("post-report") && ok;
  navigation->popToRootViewController(false);
  settle(0.4);

  // Player 1001's profile, then her fans.
  auto profile = TVQGameChannelUserProfileViewController::initWithUidString("1001");
  profile->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(profile, false);
  settle(2.0);
  ok = shootLoggedIn(app, shoot, "profile") && ok;
  auto fans = TVQFansListController::initWithUid("1001", 0);
  fans->setTitle(profile->controllerTitleWithText("粉丝"));
  navigation->pushViewController(fans, false);
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "profile-fans") && ok;
  navigation->popViewController(false);
  settle(0.4);
  if (auto user = profile->userInfoModel()) {
    auto works = TVQImageCollectionController::imageCollectionControllerWithUid(
        "1001", user->avatar_middle.description(), user->uname.description(), user->collections_list_total);
    navigation->pushViewController(works, false);
    settle(2.0);
    ok = shootLoggedIn(app, shoot, "profile-image-collection") && ok;
  }
  navigation->popToRootViewController(false);
  settle(0.4);

  // The likes the player gave, as the personal centre's likes pager shows them.
  auto likes = std::make_shared<TVQGameCommunityAppreciationsToOthersTableViewController>();
  likes->setTitle("发出的赞");
  likes->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(likes, false);
  settle(1.5);
  ok = shootLoggedIn(app, shoot, "likes-given") && ok;
  navigation->popToRootViewController(false);
  settle(0.4);
  return ok;
}

}  // namespace kestrel_program
