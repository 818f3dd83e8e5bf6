#pragma once
// The pages of other subsystems that screens open, with only what they are handed: a
// subsystem's screens never include another subsystem's screens, they create its pages by
// class name (page_names.h) through these. Each subsystem registers its page class with the
// class registry under the class's own name, as a kind of the class declared here or as a
// ui::ViewController that implements the target declared here (the classes that take nothing,
// such as the shake lottery page "TVQShakeItOffViewController" of kestrel/games/lottery, as a
// kind of ui::ViewController). The movie player is presented by the router
// (kestrel/app/tvq_game_navigation_manager.cpp), a game's page is the real
// TVQGameGameDetailViewController of kestrel/games/detail, which the router and the games
// screens include. Until a page class is registered, asking for it logs the missing class and
// gives null.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kestrel/core/database/base_data_source.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controllers/view_controller.h"

class TVQGameChannelItem;
class TVQGameFeedItem;
class TVQGameGameDetailItem;
class TVQGameGameInfoItem;

// A page created by class name as a ui::ViewController, or null (logged).
ui::ViewControllerPtr makeRoutedPage(const std::string& className);

// What a list that opened a channel's page hears.
class TVQGameChannelDetailTableViewControllerDelegate {
 public:
  virtual ~TVQGameChannelDetailTableViewControllerDelegate() = default;
  virtual void didUnmarkChannelItem(const std::shared_ptr<TVQGameChannelItem>& item) { (void)item; }
};

// A channel's page: what the router and the lists hand it. The page itself is community::
// TVQGameChannelDetailTableViewController (kestrel/community/channel/).
class TVQGameChannelDetailTableViewController : public TVQBaseViewController {
 public:
  static std::shared_ptr<TVQGameChannelDetailTableViewController> initWithChannelItem(
      std::shared_ptr<TVQGameChannelItem> item);
  std::shared_ptr<TVQGameChannelItem> channelItem;
  std::weak_ptr<TVQGameChannelDetailTableViewControllerDelegate> delegate;
};

// What a list that opened a post's page hears; every argument is the page's `feedItem`.
class TVQGameTweetDetailTableViewControllerDelegate {
 public:
  virtual ~TVQGameTweetDetailTableViewControllerDelegate() = default;
  virtual void didDeleteFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) { (void)item; }
  virtual void didReloadFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) { (void)item; }
  virtual void didUnmarkFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) { (void)item; }
  virtual void didCancelDiggingATweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) { (void)item; }
  virtual void didCancelDiggingACommentInTweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) { (void)item; }
  virtual void didDeleteSomeComment() {}
};

// A post's page (community's TVQGameTweetDetailTableViewController, kestrel/community/detail):
// the post it shows and the list that hears what becomes of it.
class TVQGamePostPageTarget {
 public:
  virtual ~TVQGamePostPageTarget() = default;
  virtual void showPost(std::shared_ptr<TVQGameFeedItem> item,
                        std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> delegate) = 0;
};

// The page of the post (page_names::kPostDetail), or null (logged).
ui::ViewControllerPtr makePostPage(std::shared_ptr<TVQGameFeedItem> item,
                                   std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> delegate = {});

// A user's profile page (community's TVQGameChannelUserProfileViewController): whose it is.
class TVQGameUserProfilePageTarget {
 public:
  virtual ~TVQGameUserProfilePageTarget() = default;
  virtual void showUser(const std::string& uid) = 0;
};

// The profile page of the user (page_names::kUserProfile), or null (logged).
ui::ViewControllerPtr makeUserProfilePage(const std::string& uid);

// The first-run preference sheet (TVQUserPreferenceController of kestrel/shell/preference): what
// runs just before it goes.
class TVQGamePreferenceSheetTarget {
 public:
  virtual ~TVQGamePreferenceSheetTarget() = default;
  virtual void setWillDismissBlock(std::function<void()> block) = 0;
};

// A page of the personal centre's video pager (the bookmarked videos or the watch history of
// kestrel/media/history) that its clear-all button empties.
class TVQGameClearableListTarget {
 public:
  virtual ~TVQGameClearableListTarget() = default;
  virtual void clearAllDataSource() = 0;
};

// A page a game's page shows as one of its tabs (the game's news list of kestrel/media/lists, a
// channel's page): it is handed the game's detail and keeps clear of the bottom bar.
class TVQGameDetailTabTarget {
 public:
  virtual ~TVQGameDetailTabTarget() = default;
  virtual void showInGameDetail(std::shared_ptr<TVQGameGameDetailItem> detail) = 0;
};


