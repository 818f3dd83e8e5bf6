// The tour's stops for channel creation (the empty form, its hint card, the category picker and
// the form filled in with a cover picture), the channel ranking, channel search with stored history,
// the hot people page and the share sheet's SMS editor.
#include <cstdint>

#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/detail/tvq_community_hot_controller.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/community/search/tvq_game_search_view_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"

namespace kestrel_program {

namespace {

// Walks the channel form as a player would. It shoots the empty form, then the hint card that
// submitting it empty brings up, then the category picker, then the form filled by hand. It pops
// back to the root so the next stop starts from the tab's home.
bool tourChannelCreation(const std::shared_ptr<AppDelegate>& app, const std::shared_ptr<ui::NavigationController>& navigation,
                         const std::function<bool(const std::string&)>& shoot) {
  auto form = std::make_shared<TVQGameCreateChannelViewController>();
  form->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(form, false);
  settle(1.0);
  // Each stop in this file calls `dismissCommunityGuide` after settling and just before its shot.
  dismissCommunityGuide(app);
  bool ok = shoot("community-create-channel");

  form->createChannel();  // nothing filled in: the hint card
  settle(0.3);
  ok = shoot("community-create-channel-hint") && ok;
  // Only a card that is actually shown is dismissed. Otherwise nothing happens and the flow goes
  // on.
  if (auto card = TVQCreateChannelAlertView::shownAlertView()) card->dismiss();

  auto picker = form->pickerView();
  // More than one entry is needed because entry 1, not entry 0, is chosen below. With fewer
  // entries the choice is skipped and the picker is only hidden.
  ok = tourWait("community-create-channel-categories", [picker] { return picker->entries().size() > 1; }, 10) && ok;
  form->chooseCategory();
  settle(0.5);
  ok = shoot("community-create-channel-categories") && ok;
  if (picker->entries().size() > 1) picker->chooseEntryAtIndex(1);
  picker->hidePickerView();

  // The picture is stored on the form as well as shown in the avatar cell, the same way the title
  // and description are put straight into their cells.
  form->thumbImage = kit_samples::eveningCover();
  form->avatarCell()->setupCellWithImage(form->thumbImage);
  form->titleCell()->setCurrentTitle("新手互助🌱");
  form->descriptionCell()->textView()->setText("刚入坑的小伙伴在这里提问，老玩家带你熟悉副本和日常。");
  settle(0.5);
  ok = shoot("community-create-channel-filled") && ok;
  navigation->popToRootViewController(false);
  return ok;
}

bool tourRanking(const std::shared_ptr<AppDelegate>& app, const std::shared_ptr<ui::NavigationController>& navigation,
                 const std::function<bool(const std::string&)>& shoot) {
  auto ranking = std::make_shared<TVQGameCategoryTableViewController>();
  ranking->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(ranking, false);
  // The wait's result is kept, but the shot is taken either way. The extra settle gives the
  // channel pictures time to appear.
  bool ok = tourWait("community-ranking", [ranking] { return !ranking->channels().empty(); }, 10);
  settle(1.0);  // the channel pictures
  dismissCommunityGuide(app);
  ok = shoot("community-ranking") && ok;
  navigation->popToRootViewController(false);
  return ok;
}

bool tourSearchHistory(const std::shared_ptr<AppDelegate>& app,
                       const std::shared_ptr<ui::NavigationController>& navigation,
                       const std::function<bool(const std::string&)>& shoot) {
  // The sample history is stored before the search page is created and pushed.
  kit_samples::addSearchHistory();
  auto search = std::make_shared<TVQGameSearchViewController>();
  search->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(search, false);
  bool ok = tourWait("community-search-history", [search] { return !search->recommentChannelArray().empty(); }, 10);
  // Focusing the field brings up the keyboard, as a tap would. It is released before the pop so
  // the keyboard doesn't carry over to the next stop.
  search->textField()->becomeFirstResponder();
  settle(1.0);
  dismissCommunityGuide(app);
  ok = shoot("community-search-history") && ok;
  search->textField()->resignFirstResponder();
  navigation->popToRootViewController(false);
  settle(0.5);
  return ok;
}

bool tourHotPeople(const std::shared_ptr<AppDelegate>& app, const std::shared_ptr<ui::NavigationController>& navigation,
                   const std::function<bool(const std::string&)>& shoot) {
  auto pager = std::make_shared<TVQCommunityHotController>();
  pager->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(pager, false);
  // Two waits: first for the pager to have pages, then for the first page's list to fill.
  bool ok = tourWait("community-hot-people", [pager] { return !pager->pagerTabStripChildViewControllers().empty(); }, 10);
  settle(0.5);
  auto users = pager->pagerTabStripChildViewControllers().empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<TVQCommunityHotUsersListController>(pager->pagerTabStripChildViewControllers().front());
  // A null or mistyped first page makes `ok` false without running the second wait.
  ok = users && tourWait("community-hot-people", [users] { return !users->datas().empty(); }, 10) && ok;
  settle(1.0);  // the avatars
  dismissCommunityGuide(app);
  ok = shoot("community-hot-people") && ok;
  navigation->popToRootViewController(false);
  return ok;
}

bool tourShareSms(const std::shared_ptr<AppDelegate>& app, const std::shared_ptr<ui::NavigationController>& navigation,
                  const std::function<bool(const std::string&)>& shoot) {
  // The sheet is presented from whatever tops the stack, which is the home after the earlier
  // stops' pops.
  auto home = navigation->topViewController();
  auto sheet = kit_samples::channelShareSheet();
  home->presentViewController(sheet, false);
  settle(1.0);
  bool ok = true;
  // Without an "sms" button, no shot is taken and the stop still returns true.
  if (auto sms = sheet->buttonNamed("sms")) {
    sheet->buttonClicked(*sms);
    settle(1.0);
    dismissCommunityGuide(app);
    ok = shoot("share-sms-editor");
    sheet->quitSmsEditor();
    settle(1.0);
  }
  // Dismisses only if something is still presented after the SMS editor is closed.
  if (home->presentedViewController()) home->dismissViewController(false);
  settle(0.5);
  return ok;
}

}  // namespace

// Runs every stop on tab 0's navigation stack. Each stop's result is combined, so one failure
// doesn't skip the rest. The tab selected on entry is restored at the end.
bool tourCommunityMoreScreens(const std::shared_ptr<AppDelegate>& app,
                              const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  if (!tabs || tabs->viewControllers().empty()) return false;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
  if (!navigation) return false;
  const long start = tabs->selectedIndex();
  tabs->setSelectedIndex(0);
  // Clears anything left on the stack so the first stop pushes onto the home.
  navigation->popToRootViewController(false);
  bool ok = tourChannelCreation(app, navigation, shoot);
  ok = tourRanking(app, navigation, shoot) && ok;
  ok = tourSearchHistory(app, navigation, shoot) && ok;
  ok = tourHotPeople(app, navigation, shoot) && ok;
  ok = tourShareSms(app, navigation, shoot) && ok;
  navigation->popToRootViewController(false);
  tabs->setSelectedIndex(start);
  settle(0.5);
  return ok;
}

}  // namespace kestrel_program
