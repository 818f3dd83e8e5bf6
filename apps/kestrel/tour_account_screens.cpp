// The tour's stops for the login and account screens: the login screen over the tabs, the
// account management, settings and about pages on the selected tab, the interest questionnaire
// (a question and, after five answers, the result; closed without finishing, so nothing is
// stored) and the community's first guide overlay.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/shell/app/app_delegate.h"
#include "kestrel/shell/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/guide/tvq_game_guide_page_manager.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/question/tvq_game_question_view_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

bool tourAccountScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  bool ok = true;
  auto tabs = app->tabBarController();
  if (!tabs) return false;
  auto login = TVQLoginViewController::showLogin(tabs, [](bool) {});
  settle(0.6);
  ok = shoot("login") && ok;
  if (login) login->finish(false);
  settle(0.6);

  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!navigation) return false;
  auto push = [&](const ui::ViewControllerPtr& page, const std::string& name) {
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(0.4);
    ok = shoot(name) && ok;
  };
  push(std::make_shared<TVQAccountManagerTableViewController>(), "account-management");
  push(std::make_shared<TVQSettingViewController>(), "settings");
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

  // The first overlay of the community's guide sequence, shown once per installation; the tour
  // leaves it unseen.
  if (!base::UserDefaults::standard()->contains(TVQGameGuidePageManager::kChannelListKey)) {
    TVQGameGuidePageManager::manager()->showChannelListGuide();
    settle(0.3);
    ok = shoot("guide-channel-list") && ok;
    if (auto window = app->window(); window && !window->subviews().empty()) window->subviews().back()->removeFromSuperview();
    settle(0.2);
  }
  return ok;
}

}  // namespace kestrel_program
