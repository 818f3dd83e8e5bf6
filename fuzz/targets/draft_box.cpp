// The draft box read back: the input is the stored value of the object cache "tweet_cache"
// under "failure_tweet" (the archived tweet items), as a damaged or old file could hold it.
// The draft box counts and finds its drafts, and its page is opened on the launched app and
// shows them.
#include <memory>
#include <string>

#include "fuzz/app_shell.h"
#include "fuzz/fuzz_target.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/ui/controllers/navigation_controller.h"

KESTREL_FUZZ_SET_UP(draft_box) { fuzz::launchedApp(); }

KESTREL_FUZZ_TARGET(draft_box) {
  auto app = fuzz::launchedApp();
  auto drafts = TVQGameDraftBoxManager::manager();
  auto cache = drafts->tweetCache();
  cache->memoryCache().removeAllObjects();
  cache->diskCache().setObject(std::string(reinterpret_cast<const char*>(data), size),
                               TVQGameDraftBoxManager::kListKey);
  (void)drafts->numberOfFailureTweetItem();
  (void)drafts->findTweetItemByID("1");
  auto tabs = app->tabBarController();
  auto navigation = tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
  if (navigation) {
    auto page = std::make_shared<TVQGameDraftBoxTableViewController>();
    navigation->pushViewController(page, false);
    fuzz::settle();
    (void)page->rows();
  }
  fuzz::returnToTabs();
  return 0;
}
