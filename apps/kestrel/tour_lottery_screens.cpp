// The tour's lottery stops: the shake lottery page of the seeded open round, after a shake its
// draw-recorded card, then every lottery overlay over it (not open, no win, win, the prompt, the
// award cards, the winners' list), the page's activity switcher and winners' marquee, and the
// video player's lottery overlay.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/games/games_registration.h"
#include "kestrel/games/lottery/lottery_award_alerts.h"
#include "kestrel/games/lottery/lottery_prompt_view.h"
#include "kestrel/games/lottery/lottery_result_alerts.h"
#include "kestrel/games/lottery/reward_list_view.h"
#include "kestrel/games/base/tvq_lottery_view_controller.h"
#include "kestrel/games/lottery/tvq_shake_it_off_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/marquee_label.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace kestrel_program {

namespace {

struct WinnerNames : RewardListDataSource {
  std::optional<std::string> itemStrForRewardAtRow(long row) override {
    static const char* names[] = {"kestrel01 获得 限定坐骑", "星野 获得 礼包码", "霜庭 获得 500 金币", "ql2 玩家 获得 头像框"};
    return std::string(names[row % 4]);
  }
};

}  // namespace

bool tourLotteryScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerGames();
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  if (!navigation) return false;
  bool ok = true;

  auto page = std::make_shared<TVQShakeItOffViewController>();
  page->setTitle("摇一摇");
  page->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(page, false);
  ok = tourWait("lottery-shake-page", [&] { return page->requstStatus == 0 && page->lotteryStatus() == 1; }, 20) && ok;
  if (page->lotteryStatus() != 1) {
    std::fprintf(stderr, "kestrel: the tour's lottery round is not open\n");
    ok = false;
  }
  settle(1);
  ok = shootLoggedIn(app, shoot, "lottery-shake-page") && ok;

  // A shake draws once the phone halves met again: the draw-recorded card.
  page->shakeEnable();
  ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Began);
  ui::Application::shared()->sendMotion(ui::EventSubtype::MotionShake, ui::MotionPhase::Ended);
  ok = tourWait("lottery-draw-recorded", [&] { return page->signUpAlertView() && page->signUpAlertView()->viewShowed(); }, 20) && ok;
  settle(0.5);
  ok = shoot("lottery-draw-recorded") && ok;
  if (auto card = page->signUpAlertView()) card->closeClicked();

  page->showLotteryClosedAlertView();
  settle(0.3);
  ok = shoot("lottery-not-open") && ok;
  page->lotteryCloseAlertView()->closeBtnClicked();

  page->showUnWin();
  settle(0.3);
  ok = shoot("lottery-no-win") && ok;
  page->winFailAlertView()->closeClicked();

  page->showWinAlertView();
  settle(1);
  ok = shoot("lottery-win") && ok;
  page->winAlertView()->closeAlertView();

  // The page's pieces that it shows by no path of its own: the activity switcher on the second
  // item, and the winners' marquee with its caption over the dark background.
  page->bgImageView();
  page->initPageByType();
  page->rollLabel()->setText("kestrel01 获得 限定坐骑    星野 获得 礼包码    霜庭 获得 500 金币");
  page->activityContainerView()->switchToRight();
  settle(1);
  ok = shoot("lottery-activity-switcher") && ok;
  page->activityContainerView()->removeFromSuperview();

  auto prompt = VRAlertView::make();
  prompt->setTitle("每日摇一摇已开启，快来试试手气");
  prompt->leftButton->setTitle("下次再说", ui::ControlState::Normal);
  prompt->rightButton->setTitle("马上摇奖", ui::ControlState::Normal);
  prompt->setAwardCount(3);
  prompt->show();
  settle(0.3);
  ok = shoot("lottery-prompt") && ok;
  prompt->removeFromSuperview();

  auto noAward = DailyActivityNoAwardAlertView::alertViewWithAwardCount(2, nullptr);
  settle(0.3);
  ok = shoot("lottery-not-yet-card") && ok;
  noAward->removeFromSuperview();

  auto award = OffLineActivityAwardAlertView::make();
  award->setTitle("恭喜获得限定坐骑");
  award->show();
  settle(0.3);
  ok = shoot("lottery-award-card") && ok;
  award->removeFromSuperview();

  // The video player's overlay over a lottery screen, and the winners' list below it.
  auto screen = std::make_shared<TVQLotteryViewController>();
  screen->setTitle("视频");
  screen->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(screen, false);
  settle(0.3);
  screen->view()->setBackgroundColor(ui::Color::black());
  auto overlay = PlayerLotteryView::LotteryCloseView();
  double width = ui::Screen::main().bounds().width();
  overlay->setCenter(ui::Point(width / 2, 180));
  overlay->setStatus(1);
  screen->view()->addSubview(overlay);
  auto names = std::make_shared<WinnerNames>();
  auto winners = RewardListView::loadView();
  if (winners) {
    winners->dataSource = names;
    winners->rewardListView->reloadData();
    winners->setCenter(ui::Point(width / 2, 400));
    screen->view()->addSubview(winners);
  }
  settle(0.5);
  ok = shootLoggedIn(app, shoot, "lottery-player-overlay") && ok;
  if (winners) winners->stopAnimation();

  navigation->popToRootViewController(false);
  settle(0.3);
  app->tabBarController()->setSelectedIndex(start);
  return ok;
}

}  // namespace kestrel_program
