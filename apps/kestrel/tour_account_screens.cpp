// The tour's stops for the login and account screens: the login screen over the tabs (drawn
// empty, then filled in with one of the services' seed accounts and sent, so the tour goes on
// logged in), the account management, settings and about pages on the selected tab, the interest questionnaire
// (a question and, after five answers, the result; closed without finishing, so nothing is
// stored).
#include <cstdio>
#include <optional>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/question/tvq_game_question_view_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/image_view.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

namespace {

// What shows over the pages in the view tree below `view`: mission reward notices and busy
// HUDs, which go by themselves, and message HUDs.
struct TourNotices {
  bool passing = false;
  std::optional<std::string> message;
};

void findTourNotices(const ui::ViewPtr& view, TourNotices& found) {
  if (!view || view->isHidden() || view->alpha() <= 0) return;
  if (std::dynamic_pointer_cast<BHTaskHUD>(view) || std::dynamic_pointer_cast<TVQTaskAlertView>(view)) {
    found.passing = true;
    return;
  }
  if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) {
    if (hud->mode() == ui::ProgressHUDMode::Text || hud->mode() == ui::ProgressHUDMode::CustomView) {
      if (!found.message) found.message = hud->labelText().value_or(hud->detailsLabelText().value_or(""));
    } else {
      found.passing = true;
    }
    return;
  }
  for (const auto& subview : view->subviews()) findTourNotices(subview, found);
}

TourNotices tourNotices(const std::shared_ptr<AppDelegate>& app) {
  TourNotices found;
  findTourNotices(app->window(), found);
  return found;
}

}  // namespace

bool shootLoggedIn(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot,
                   const std::string& name) {
  const bool gone = tourWait(name, [&app] { return !tourNotices(app).passing; }, 6);
  auto notices = tourNotices(app);
  bool ok = shoot(name) && gone;
  if (notices.message) {
    std::fprintf(stderr, "kestrel: %s was drawn under the notice \"%s\"\n", name.c_str(), notices.message->c_str());
    return false;
  }
  return ok;
}

bool tourAccountScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  bool ok = true;
  auto tabs = app->tabBarController();
  if (!tabs) return false;
  auto logined = std::make_shared<std::optional<bool>>();
  auto login = TVQLoginViewController::showLogin(tabs, [logined](bool done) { *logined = done; });
  settle(0.6);
  ok = shoot("login") && ok;
  if (!login) return false;
  // The pages the login pushes for an account that needs them: the phone binding, drawn empty,
  // and the SMS check, reached as the player reaches it: the account's password typed and sent,
  // after which the page sends a code to the account's bound phone and names it.
  if (auto steps = login->navigationController()) {
    const std::string smsAccount = base::Config::get("tour.sms_account", "kestrel02");
    if (auto logining = TVQGameUserAccountManager::sharedUserAccountManager()->loginingUser()) {
      logining->account = smsAccount;
    }
    steps->pushViewController(std::make_shared<TVQBindViewController>(), false);
    settle(1.0);
    ok = shoot("login-phone-binding") && ok;
    steps->popViewController(false);
    settle(0.3);
    login->userNameTf()->setText(smsAccount);
    login->passwordTf()->setText(base::Config::get("tour.sms_password", "kestrel-pass-02"));
    login->textFieldChanged();
    login->loginButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    const bool sent = tourWait("login-sms-check", [steps] {
      auto check = std::dynamic_pointer_cast<TVQAuthViewController>(steps->topViewController());
      const auto& sentence = check ? check->phoneNumLabel()->attributedText() : std::nullopt;
      return sentence && !sentence->empty();
    }, 20);
    settle(0.3);
    const auto notice = tourNotices(app).message;
    ok = shoot("login-sms-check") && sent && ok;
    if (notice && *notice != TVQAuthViewController::kCodeSentText) {
      std::fprintf(stderr, "kestrel: login-sms-check was drawn under the notice \"%s\"\n", notice->c_str());
      ok = false;
    }
    steps->popToRootViewController(false);
    settle(0.3);
  }
  std::string account = base::Config::get("tour.account", "kestrel01");
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  if (accounts->isLogin() && accounts->currentUser() && accounts->currentUser()->account.description() == account) {
    // A home the tour ran on before: the player is logged in already.
    login->finish(false);
  } else {
    // The player types an account and taps the login button.
    login->userNameTf()->setText(account);
    login->passwordTf()->setText(base::Config::get("tour.password", "kestrel-pass-01"));
    login->textFieldChanged();
    login->loginButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    base::RunLoop::main().runUntil([logined] { return logined->has_value(); }, 20);
    if (*logined != true) {
      std::fprintf(stderr, "kestrel: the tour's login did not finish\n");
      if (!logined->has_value()) login->finish(false);
      ok = false;
    }
  }
  settle(0.6);

  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!navigation) return false;
  auto push = [&](const ui::ViewControllerPtr& page, const std::string& name) {
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(0.4);
    ok = shootLoggedIn(app, shoot, name) && ok;
  };
  push(std::make_shared<TVQAccountManagerTableViewController>(), "account-management");
  {
    // The avatar comes from the media service: the picture waits for it.
    auto personal = std::make_shared<TVQGamePersonalInfomationTableViewController>();
    personal->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(personal, false);
    settle(0.4);
    ok = tourWait("personal-information", [personal] { return personal->avatarImageView()->image() != nullptr; }, 10) && ok;
    settle(0.2);
    ok = shootLoggedIn(app, shoot, "personal-information") && ok;
  }
  auto settings = std::make_shared<TVQSettingViewController>();
  push(settings, "settings");
  // "发送日志": the mail composer's sheet with the zipped logs, then cancelled.
  settings->sendLogToEmail();
  tourWait("settings-log-mail", [settings] { return settings->mailComposer() != nullptr; }, 10);
  if (auto mail = settings->mailComposer()) {
    settle(0.6);
    ok = shoot("settings-log-mail") && ok;
    mail->userCancel();
    settle(0.6);
  } else {
    std::fprintf(stderr, "kestrel: the log mail did not open\n");
    ok = false;
  }
  push(std::make_shared<TVQAboutViewController>(), "about");
  navigation->popToRootViewController(false);
  settle(0.3);

  auto quiz = std::make_shared<TVQGameQuestionViewController>();
  tabs->presentViewController(quiz, false);
  settle(0.3);
  ok = shoot("questionnaire-question") && ok;
  if (auto view = quiz->questionView()) {
    for (long answer : {2, 3, 0, 2, 1}) {
      view->answer(answer);
      settle(0.7);
    }
  }
  ok = shoot("questionnaire-result") && ok;
  quiz->dismissViewController(false);
  ui::Application::shared()->setStatusBarHidden(false);
  settle(0.3);

  // The first-run preference sheet: the games, then the people of the chosen one; the choice
  // it stores is taken back, so that the home stays as a first run left it.
  auto sheet = std::make_shared<TVQUserPreferenceController>();
  tabs->presentViewController(sheet, false);
  ok = tourWait("preference-games", [sheet] { return sheet->itemCount() > 0; }, 10) && ok;
  settle(0.5);
  ok = shoot("preference-games") && ok;
  if (sheet->itemCount() > 0) {
    sheet->didSelectItemAtIndexPath(*sheet->collectionView(), ui::IndexPath(0, 0));
    ok = tourWait("preference-people", [sheet] { return !sheet->users().empty(); }, 10) && ok;
    settle(0.5);
    ok = shoot("preference-people") && ok;
  }
  sheet->dismissViewController(false);
  base::UserDefaults::standard()->remove(TVQUserPreferenceController::kGameCodeKey);
  settle(0.3);

  return ok;
}

}  // namespace kestrel_program
