// The dead-control crawler over the shell: the four tabs and their bar, the welcome page, a push,
// the login pages, the account, information, settings and about pages, the questionnaire, the
// first-run sheet and guide, and the skin chooser.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/question/tvq_game_question_view_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "platform/base/config.h"
#include "platform/base/user_defaults.h"
#include "platform/sdk/composers.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/window.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

using crawl::DeadControlsTest;
using crawl::pushing;
using crawl::Stop;

// The login screen over the tabs, as the login gate shows it; its navigation controller.
std::shared_ptr<ui::NavigationController> showLogin(DeadControlsTest& test) {
  // The completion ignores the login's outcome, and 0.6 s of time is let pass so the login's
  // navigation controller is in place before it is read.
  auto login = TVQLoginViewController::showLogin(test.app()->tabBarController(), [](bool) {});
  crawl::letTimePass(0.6);
  // A null result is how each login stop below reports that it did not open.
  return login ? login->navigationController() : nullptr;
}

// The first four stops are the tabs, all marked to be crawled with the services failing every way,
// and the bar comes last as a stop of its own.
TEST_P(DeadControlsTest, TabsAndTheirBar) {
  // The home's post follows its writer, who would then be followed at the next opening.
  const auto follows = std::make_shared<crawl::KeptRows>(std::vector<std::string>{"community_follows"});
  // Tab 0 opens through communityHomeWithSeedPost rather than selectTab, so its home has a post to
  // act on; the stop fails when that does, and 2 s let pass lets the feed settle.
  std::vector<Stop> stops{crawl::keeping(follows, {"tab 0", [](DeadControlsTest& test) {
                                                   if (!crawl::communityHomeWithSeedPost(test)) return false;
                                                   crawl::letTimePass(2);
                                                   return true;
                                                 }})};
  // Tabs 1 to 3 open by selectTab alone; their stops fail only when no navigation controller comes
  // back for the index.
  for (long tab = 1; tab < 4; ++tab) {
    stops.push_back({"tab " + std::to_string(tab), [tab](DeadControlsTest& test) {
                       auto navigation = test.selectTab(tab);
                       crawl::letTimePass(2);
                       return navigation != nullptr;
                     }});
  }
  // The services fail every way on each tab.
  for (auto& tab : stops) tab.failedEveryWay = true;
  // Pushed after the failedEveryWay loop, so the bar's stop runs against working services; its
  // predicate holds for each target whose name does not begin with ui::TabBarButton.
  stops.push_back({"tab bar", [](DeadControlsTest& test) { return test.selectTab(3) != nullptr; },
                   [](const crawl::Target& target) { return target.name.find("ui::TabBarButton") != 0; }});
  // The three trailing lists are the known findings of the plain crawl, of the double-tap check
  // and of the failing services, all empty here.
  crawlStops(stops, {},
      // No control is known to act twice on a double tap.
      {},
      // Nothing is known to go wrong while the services fail.
      {});
}

TEST_P(DeadControlsTest, WelcomeAndPush) {
  crawlStops(
      {
          {"welcome page",
           [](DeadControlsTest& test) {
             // The launch's welcome page fetched the day's activity package; this one shows it.
             auto window = test.app()->window();
             // The view is built over the whole window and given the app as delegate, and holdStay
             // is called before it is added to the window.
             auto welcome = TVQWelcomeView::initWithFrame(window->bounds());
             welcome->delegate = test.app();
             welcome->holdStay();
             window->addSubview(welcome);
             // The stop opens only when the view has an activity item within the 2 s wait.
             return test.waitFor([&] { return welcome->activityItem() != nullptr; }, 2);
           }},
          {"push alert",
           [](DeadControlsTest& test) {
             // messageType 2 with tabId 0 is the case that should end in an alert panel while the
             // app is active.
             nlohmann::json payload = {{"messageType", 2}, {"tabId", 0}, {"title", "新活动"}, {"aps", {{"alert", "霜庭旧梦新春限定礼包火热领取中"}}}};
             // Delivered with the application state Active; the stop waits up to 2 s for any
             // visible alert panel.
             test.app()->didReceiveRemoteNotification(payload, sdk::ApplicationState::Active);
             return test.waitFor([] { return !ui::AlertPanel::visiblePanels().empty(); }, 2);
           }},
          {"push web page",
           [](DeadControlsTest& test) {
             // Tab 3 is selected first because the check below looks for the pushed page on tab
             // 3's stack.
             test.selectTab(3);
             // Message type 1 carries a url under the service address of "pages", which the app
             // handles as a page to open.
             auto page = TVQGameNotificationManager::addMessageWithUserInfo(
                 {{"messageType", 1}, {"title", "活动"}, {"url", base::Config::serviceAddress("pages") + "pages/activity.html"}});
             test.app()->handleNotificationWithMessageItem(page);
             // More than one controller on tab 3's stack means a page was pushed over the tab's
             // root.
             return test.waitFor([&] { return test.navigation(3)->viewControllers().size() > 1; }, 3);
           }},
      },
      {});
}

TEST_P(DeadControlsTest, LoginPages) {
  crawlStops(
      {
          {"login", [](DeadControlsTest& test) { return showLogin(test) != nullptr; }},
          {"login phone binding",
           [](DeadControlsTest& test) {
             // Each stop shows the login anew and builds its steps on that navigation controller.
             auto steps = showLogin(test);
             if (!steps) return false;
             // The phone binding page is pushed without animation over the login page.
             steps->pushViewController(std::make_shared<TVQBindViewController>(), false);
             crawl::letTimePass(0.6);
             return true;
           }},
          {"login sms check",
           [](DeadControlsTest& test) {
             auto steps = showLogin(test);
             if (!steps) return false;
             // With no user logging in, the account is left unset and the SMS page is still
             // pushed.
             if (auto logining = TVQGameUserAccountManager::sharedUserAccountManager()->loginingUser()) {
               logining->account = "kestrel02";
             }
             steps->pushViewController(std::make_shared<TVQAuthViewController>(), false);
             // A longer 1 s pause than the binding stop gives the SMS check page time to settle.
             crawl::letTimePass(1);
             return true;
           }},
      },
      {});
}

TEST_P(DeadControlsTest, AccountPages) {
  crawlStops(
      {
          pushing<TVQAccountManagerTableViewController>(
              "account management", 3, [] { return std::make_shared<TVQAccountManagerTableViewController>(); }),
          pushing<TVQGamePersonalInfomationTableViewController>(
              "personal information", 3, [] { return std::make_shared<TVQGamePersonalInfomationTableViewController>(); },
              [](auto& page) { return page.avatarImageView()->image() != nullptr; }),
          pushing<TVQSettingViewController>("settings", 3, [] { return std::make_shared<TVQSettingViewController>(); }),
          pushing<TVQSettingViewController>(
              "settings log mail", 3, [] { return std::make_shared<TVQSettingViewController>(); }, {},
              [](auto& page, DeadControlsTest& test) {
                // The stop opens when a mail composer appears, within the waitFor default limit.
                page.sendLogToEmail();
                return test.waitFor([&] { return page.mailComposer() != nullptr; });
              }),
          pushing<TVQAboutViewController>("about", 3, [] { return std::make_shared<TVQAboutViewController>(); }),
      },
      {{"account management", "TVQAccountManagerTableViewCell row 0.0 \"红隼一号\"",
        "the account already current: a tap switches nothing"}},
      // No control is known to act twice on a double tap.
      {});
}

// The one known entry below is the questionnaire's back button, which does nothing on the first
// question.
TEST_P(DeadControlsTest, FirstRunPages) {
  crawlStops(
      {
          {"questionnaire question",
           [](DeadControlsTest& test) { return test.present(std::make_shared<TVQGameQuestionViewController>()); }},
          {"questionnaire result",
           [](DeadControlsTest& test) {
             auto quiz = std::make_shared<TVQGameQuestionViewController>();
             if (!test.present(quiz) || !quiz->questionView()) return false;
             // Five answers, each followed by 0.7 s for the page change, take the quiz to its
             // result; the stop opens even if fewer questions were shown.
             for (long answer : {2, 3, 0, 2, 1}) {
               quiz->questionView()->answer(answer);
               crawl::letTimePass(0.7);
             }
             return true;
           }},
          {"preference games",
           [](DeadControlsTest& test) {
             auto sheet = std::make_shared<TVQUserPreferenceController>();
             // The sheet is ready once its collection holds at least one item.
             return test.present(sheet) && test.waitFor([&] { return sheet->itemCount() > 0; });
           }},
          {"preference people",
           [page = std::make_shared<long>(0)](DeadControlsTest& test) {
             auto showPeople = [&test] {
               auto sheet = std::make_shared<TVQUserPreferenceController>();
               // decltype(sheet)() is a null pointer of the sheet's type, so both returns of the
               // lambda share one type.
               if (!test.present(sheet) || !test.waitFor([&] { return sheet->itemCount() > 0; })) return decltype(sheet)();
               // Choosing item 0.0 moves the sheet from games to people, which is awaited through
               // its users list.
               sheet->didSelectItemAtIndexPath(*sheet->collectionView(), ui::IndexPath(0, 0));
               return test.waitFor([&] { return !sheet->users().empty(); }) ? sheet : nullptr;
             };
             // Each sheet shows the next batch of people: sheets are shown and closed until the
             // next is the batch of the first opening.
             if (*page == 0) *page = TVQUserPreferenceController::currentPage();
             // With 3 recorded and the current page at 5, sheets are shown and dismissed until
             // currentPage reads 3 again, giving up after 10 turns.
             for (int turn = 0; turn < 10 && TVQUserPreferenceController::currentPage() != *page; ++turn) {
               auto skipped = showPeople();
               if (!skipped) return false;
               skipped->dismissViewController(false);
               crawl::letTimePass(0.5);
             }
             // The stop opens only when the recorded batch is current and one more sheet reaches
             // its people.
             return TVQUserPreferenceController::currentPage() == *page && showPeople() != nullptr;
           }},
          {"guide channel list",
           [](DeadControlsTest& test) {
             test.selectTab(0);
             // The key is removed so the channel list guide shows even if it was seen before.
             base::UserDefaults::standard()->remove(TVQGameGuidePageManager::kChannelListKey);
             TVQGameGuidePageManager::manager()->showChannelListGuide();
             // Setting the key again right after showing keeps the guide from coming up on later
             // stops.
             base::UserDefaults::standard()->setBool(TVQGameGuidePageManager::kChannelListKey, true);
             return true;
           }},
          pushing<ui::ViewController>("skin chooser", 3, [] { return ui::ViewController::create(page_names::kSkinChooser); }),
      },
      {
          {"questionnaire question", "ui::Button \"上一题\"",
           "the first question keeps its back button until the first page change, and there it does nothing"},
      });
}

// The crawl tests of the plain fixture, in every file, run once for each check.
INSTANTIATE_CRAWL_CHECKS(DeadControlsTest);

}  // namespace
