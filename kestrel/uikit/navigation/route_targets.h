#pragma once
// The pages of other subsystems that the router opens, with only what they are handed (the
// movie player is the real MovieContainerViewer, which the router includes, and a game's page the real TVQGameGameDetailViewController of kestrel/games/detail,
// which the router and the games screens include). Each
// subsystem registers its page class with the class registry under the class's own name, as
// a kind of the class declared here (the classes that take nothing, such as the shake lottery
// page "TVQShakeItOffViewController" of kestrel/games/lottery, which registerGames registers,
// as a kind of ui::ViewController). Until a page class is registered,
// asking for it logs the missing class and gives null.
#include <map>
#include <memory>
#include <string>

#include "kestrel/core/database/base_data_source.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controllers/view_controller.h"

class TVQGameChannelItem;
class TVQGameFeedItem;
class TVQGameGameInfoItem;

// A page created by class name as a ui::ViewController, or null (logged).
ui::ViewControllerPtr makeRoutedPage(const std::string& className);

// A channel's page: what the router hands it. The page itself is community::
// TVQGameChannelDetailTableViewController (kestrel/community/channel/).
class TVQGameChannelDetailTableViewController : public TVQBaseViewController {
 public:
  static std::shared_ptr<TVQGameChannelDetailTableViewController> initWithChannelItem(
      std::shared_ptr<TVQGameChannelItem> item);
  std::shared_ptr<TVQGameChannelItem> channelItem;
};


