#include "tests/kestrel/crawl/crawl_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/channel/channel_detail_views.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/uikit/emoticon/wb_emoticon_input_view.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/photo_library.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/support/first_run.h"
#include "tests/support/services.h"

namespace crawl {

namespace {

constexpr const char* kAccount = "kestrel01";
constexpr const char* kPassword = "kestrel-pass-01";
constexpr const char* kPhone = "13800000001";  // kestrel01's passport phone

// What of a request the services logged tells one request from another: the service, the method,
// the path and the act named in the query ("community POST /index.php act=like"), not the
// signature, time or ids that differ each time.
std::string requestKind(const std::string& line) {
  std::string text = line.substr(0, line.find(" → "));
  auto query = text.find('?');
  if (query == std::string::npos) return text;
  std::string kind = text.substr(0, query);
  for (const char* key : {"act=", "mod="}) {
    for (size_t at = text.find(key, query); at != std::string::npos; at = text.find(key, at + 1)) {
      if (text[at - 1] != '?' && text[at - 1] != '&') continue;
      kind += " " + text.substr(at, text.find('&', at) - at);
      break;
    }
  }
  return kind;
}

// The selected tab of a pager's strip, a channel's feed switch or the emoticon keyboard's groups:
// what it shows is on screen already, and a tap there does nothing.
bool isShownTab(const Target& target) {
  auto button = std::dynamic_pointer_cast<ui::Button>(target.view.lock());
  if (!button || !button->isSelected()) return false;
  for (auto at = button->superview(); at; at = at->superview()) {
    if (std::dynamic_pointer_cast<TabScrollMenu>(at) || std::dynamic_pointer_cast<TVQGameChannelMenuView>(at) ||
        std::dynamic_pointer_cast<WBEmoticonInputView>(at)) {
      return true;
    }
  }
  return false;
}

// The device's clock set to the real time, as the services' clock runs: the token's calls check
// the time and the password they carry.
void showRealTime() {
  base::Clock::setVirtualWallTime(
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

void DeadControlsTest::SetUp() {
  KestrelTest::SetUp();
  showRealTime();
  ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
  services_ = test::startServices(root());
  ASSERT_TRUE(services_);
  requestLog_ = services_->context().requestLog().path();
  // The activity and lottery calls encipher their parameters with the key the services keep.
  base::Config::set("activity.public_key", base::files::join(root(), "services/activity-public.pem"));
  registerKestrelClasses();
  // The first-run sheet and guides were seen (the guides' own stop shows one again).
  if (!freshHome_) test::markFirstRunSeen();
  beforeLaunch();
  app_ = AppDelegate::make();
  app_->setRedirectsOutput(false);
  sdk::PushService::shared()->setApplicationState(sdk::ApplicationState::Active);
  app_->didFinishLaunchingWithOptions(nullptr);
  app_->applicationDidBecomeActive();
  // Pushes are not what the crawler taps for: the push service's poll would come between taps.
  sdk::PushService::shared()->setPollInterval(1e9);
  if (freshHome_) return;
  // The welcome page goes by itself; the new-version alert is answered "later".
  waitFor([] { return !ui::AlertPanel::visiblePanels().empty(); }, 5);
  for (const auto& panel : ui::AlertPanel::visiblePanels()) panel->tapButtonAtIndex(panel->cancelButtonIndex());
  waitFor([this] { return !app_->welcomeView(); }, 10);

  // The player logs in through the login screen.
  auto logined = std::make_shared<std::optional<bool>>();
  auto login = TVQLoginViewController::showLogin(app_->tabBarController(), [logined](bool done) { *logined = done; });
  ASSERT_TRUE(login);
  letTimePass(1);
  for (const auto& [field, text] : {std::pair{login->userNameTf(), kAccount}, std::pair{login->passwordTf(), kPassword}}) {
    ASSERT_TRUE(ui::input::tap(field));
    ASSERT_TRUE(ui::input::typeText(text));
  }
  ASSERT_TRUE(ui::input::tap(login->loginButton()));
  ASSERT_TRUE(waitFor([logined] { return logined->has_value(); }, 30));
  ASSERT_EQ(*logined, true);
  // A second into the next password period.
  stageTime_ = std::floor(base::Clock::now() / 30) * 30 + 31;
  goHome();
}

void DeadControlsTest::TearDown() {
  app_.reset();
  sdk::PushService::shared()->stop();
  if (services_) services_->stop();
  KestrelTest::TearDown();
}

bool DeadControlsTest::waitFor(const std::function<bool()>& done, double seconds) {
  seconds = std::min(seconds, waitLimit_);
  for (double passed = 0; passed < seconds; passed += 0.1) {
    waitForQuiet();
    if (waitWatch_) waitWatch_();
    // Work of other threads that the network's quiet does not cover (a websocket's replies).
    if (runUntil(done, 0.02)) return true;
    advance(0.1);
  }
  waitForQuiet();
  return done();
}

std::shared_ptr<ui::NavigationController> DeadControlsTest::navigation(long tab) {
  auto tabs = app_->tabBarController();
  if (!tabs || tab < 0 || tab >= static_cast<long>(tabs->viewControllers().size())) return nullptr;
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[static_cast<size_t>(tab)]);
}

std::shared_ptr<ui::NavigationController> DeadControlsTest::selectTab(long index) {
  auto tabs = app_->tabBarController();
  if (!tabs) return nullptr;
  tabs->setSelectedIndex(index);
  waitForQuiet();
  return navigation(index);
}

bool DeadControlsTest::push(const std::shared_ptr<ui::ViewController>& page, long tab) {
  auto stack = selectTab(tab);
  if (!stack || !page) return false;
  page->setHidesBottomBarWhenPushed(true);
  stack->pushViewController(page, false);
  letTimePass(0.5);
  return stack->topViewController() == page;
}

bool DeadControlsTest::present(const std::shared_ptr<ui::ViewController>& page) {
  auto tabs = app_->tabBarController();
  if (!tabs || !page || !tabs->presentViewController(page, false)) return false;
  letTimePass(0.5);
  return true;
}

void DeadControlsTest::goHome() {
  for (int round = 0; round < 5; ++round) {
    for (const auto& panel : ui::AlertPanel::visiblePanels()) {
      panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
    }
    if (auto tabs = app_->tabBarController(); tabs && tabs->presentedViewController()) {
      tabs->dismissViewController(false);
    }
    runUntilIdle();
  }
  auto window = app_->window();
  window->endEditing(true);
  // What the pages put over the window itself (sheets, overlays, notices) goes with them.
  auto root = app_->tabBarController();
  for (const auto& view : std::vector(window->subviews())) {
    if (!root || view != root->view()) view->removeFromSuperview();
  }
  for (const auto& other : ui::Application::shared()->windows()) {
    if (other != window && !other->isHidden()) other->setHidden(true);
  }
  base::Clock::setVirtualWallTime(stageTime_);
  app_->setupNewRootViewController();
  letTimePass(0.5);
}

std::shared_ptr<TVQGameTweetDetailTableViewController> seedPostPage() {
  auto record = std::make_shared<TVQGameFeedItem>();
  record->feedID = "25";
  return TVQGameTweetDetailTableViewController::initWithFeedItem(record);
}

bool seedPostShown(TVQGameTweetDetailTableViewController& page) { return page.detailItem() && !page.comments().empty(); }

std::shared_ptr<TVQGameVideoItem> seedVideo(const char* aid, const char* title, const char* cover) {
  auto item = std::make_shared<TVQGameVideoItem>();
  item->aid = ModelValue(aid);
  item->cid = ModelValue("961");
  item->title = ModelValue(title);
  item->url = ModelValue("/media/video-1.mp4");
  item->urlType = ModelValue("4");
  item->litPic = ModelValue(cover);
  item->author = ModelValue("官方");
  item->from = ModelValue("官方频道");
  return item;
}

void addLibraryPhotos() {
  double created = 1700000000;
  for (const char* name : {"picture-1.jpg", "cover-1.png", "picture-2.png", "cover-2.png"}) {
    if (auto bytes = base::files::read(services::seedMediaPath(name))) {
      kit_samples::addLibraryPicture(std::string("Camera/kit-") + name, *bytes, created);
    }
    created += 1;
  }
  media::PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
}

std::shared_ptr<TVQGamePostTweetViewController> presentComposer(DeadControlsTest& test) {
  auto page = std::make_shared<TVQGamePostTweetViewController>();
  page->targetID = "1";
  if (!test.present(std::make_shared<TVQBaseNavigationController>(page))) return nullptr;
  kit_samples::fillComposer(*page);
  letTimePass(0.5);
  return page;
}

bool KnownDead::matches(const std::string& stopName, const std::string& targetName) const {
  return stopName == stop && targetName == target;
}

void KeptRows::keepOrPutBack(services::KestrelServices& services) {
  auto& store = services.context().store();
  if (!kept_) {
    for (const auto& table : tables_) rows_.push_back(store.query("SELECT * FROM " + table, nlohmann::json::array()).dump());
    kept_ = true;
    return;
  }
  for (size_t i = 0; i < tables_.size(); ++i) putRowsBack(services, tables_[i], rows_[i]);
}

void putRowsBack(services::KestrelServices& services, const std::string& table, const std::string& rows) {
  auto& store = services.context().store();
  store.run("DELETE FROM " + table, nlohmann::json::array());
  for (const auto& row : nlohmann::json::parse(rows)) {
    std::string columns, marks;
    nlohmann::json values = nlohmann::json::array();
    for (const auto& [column, value] : row.items()) {
      columns += (columns.empty() ? "" : ", ") + column;
      marks += marks.empty() ? "?" : ", ?";
      values.push_back(value);
    }
    store.run("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", values);
  }
}

Stop keeping(const std::shared_ptr<KeptRows>& kept, Stop stop) {
  stop.open = [open = std::move(stop.open), kept](DeadControlsTest& test) {
    kept->keepOrPutBack(test.services());
    return open(test);
  };
  return stop;
}

std::shared_ptr<TVQGameCommunityTableViewController> communityHomeWithSeedPost(DeadControlsTest& test) {
  auto& store = test.services().context().store();
  const auto away = store.query(
      "SELECT feed_id FROM community_feeds WHERE is_del = 0 AND is_announcement = 0 AND feed_id != 25", nlohmann::json::array());
  for (const auto& row : away) store.run("UPDATE community_feeds SET is_del = 1 WHERE feed_id = ?", nlohmann::json::array({row["feed_id"]}));
  // Fresh tab roots: a home selected at the start has loaded already.
  test.app()->setupNewRootViewController();
  letTimePass(0.5);
  auto home = test.tabRoot<TVQGameCommunityTableViewController>(
      0, [](auto& shown) { return !shown.tweetDataSources().empty() && !shown.bannerDataSource().empty(); });
  for (const auto& row : away) store.run("UPDATE community_feeds SET is_del = 0 WHERE feed_id = ?", nlohmann::json::array({row["feed_id"]}));
  return home;
}

bool DeadControlsTest::bindToken() {
  // The token's calls check the time and the password they carry against the services' clock.
  showRealTime();
  return kit_samples::bindToken(
      kPhone, [this](const std::string& phone) { return services_->lastSmsCode(phone); },
      [this](const std::function<bool()>& done) {
        showRealTime();
        return waitFor(done);
      });
}

std::vector<std::string> DeadControlsTest::takeRequests() {
  std::vector<std::string> kinds;
  auto text = base::files::read(requestLog_).value_or("");
  if (text.size() < requestLogRead_) requestLogRead_ = 0;  // a new file after a rotation
  for (size_t at = requestLogRead_, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    kinds.push_back(requestKind(text.substr(at, end - at)));
    requestLogRead_ = end + 1;
  }
  return kinds;
}

bool DeadControlsTest::openStop(const Stop& stop) {
  goHome();
  if (!stop.open(*this)) return false;
  letTimePass(0.6);
  return true;
}

std::vector<Target> DeadControlsTest::tappableTargets(const Stop& stop) {
  auto targets = findTargets();
  std::erase_if(targets, [&stop](const Target& target) {
    auto view = target.view.lock();
    return skips(stop, target) || std::dynamic_pointer_cast<ui::TextField>(view) ||
           std::dynamic_pointer_cast<ui::TextView>(view);
  });
  return targets;
}

bool DeadControlsTest::skips(const Stop& stop, const Target& target) {
  // A web page's links are its controls; the page itself answers taps only on them.
  if (target.name.find("ui::WebDocumentView") == 0) return true;
  if (isShownTab(target)) return true;
  if (stop.skip) return stop.skip(target);
  // The tab bar is the same on every screen: its own stop taps it.
  return target.name.find("ui::TabBarButton") == 0;
}

void DeadControlsTest::holdReplies() {
  // Ten minutes, the longest delay the services take: far longer than a held phase lasts.
  faultEveryService({services::Fault::Kind::Delay, 100000, "600"});
}

void DeadControlsTest::releaseReplies() { services_->releaseDelays(); }

void DeadControlsTest::passHeld(double seconds) {
  constexpr double kStep = 0.05;
  for (double passed = 0; passed < seconds - 1e-9; passed += kStep) {
    runUntilIdle();
    advance(std::min(kStep, seconds - passed));
  }
  runUntilIdle();
}

void DeadControlsTest::faultEveryService(const services::Fault& fault) {
  for (const auto& [service, address] : services_->addresses()) services_->injectFault(service, fault);
}

void DeadControlsTest::clearFaults() { services_->context().faults().clear(); }

void DeadControlsTest::crawlStops(const std::vector<Stop>& stops, const std::vector<KnownDead>& knownDead,
                                  const std::vector<KnownDoubleSender>& knownDoubleSenders,
                                  const std::vector<KnownFailureShown>& knownFailures,
                                  const std::vector<KnownLateReply>& knownLateReplies) {
  if (GetParam() == Check::DoubleTaps) {
    doubleTapStops(stops, knownDoubleSenders);
  } else if (GetParam() == Check::FailingServices) {
    failingServicesStops(stops, knownFailures);
  } else if (GetParam() == Check::WalkAway) {
    walkAwayStops(stops, knownLateReplies);
    accountSwitchWalk(stops);
  } else {
    crawlDeadControls(stops, knownDead);
  }
}

void DeadControlsTest::crawlDeadControls(const std::vector<Stop>& stops, const std::vector<KnownDead>& known) {
  std::map<std::string, std::vector<std::string>> deadByStop, aliveByStop;
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    Crawler crawler({.open =
                         [this, &stop] {
                           goHome();
                           return stop.open(*this);
                         },
                     .takeRequests = [this] { return takeRequests(); }});
    auto result = crawler.crawl([&stop](const Target& target) { return skips(stop, target); });
    EXPECT_TRUE(result.opened) << stop.name << " did not open";
    EXPECT_TRUE(!result.opened || !result.tapped.empty() || !result.lost.empty()) << stop.name << " shows nothing to tap";
    for (const auto& line : result.tapped) std::printf("  %s | %s\n", stop.name.c_str(), line.c_str());
    // Every target the screen showed is tapped: one not found again by its words, its place in
    // the view tree or its kind and place went untapped.
    for (const auto& lost : result.lost) ADD_FAILURE() << "not found again to tap on " << stop.name << ": " << lost;
    // Every text the crawl edits shows above the keyboard, on every form.
    for (const auto& covered : result.underKeyboard) ADD_FAILURE() << "text on " << stop.name << ": " << covered;
    for (const auto& typing : result.typingBeside) ADD_FAILURE() << "text on " << stop.name << ": " << typing;
    deadByStop[stop.name] = result.dead;
    aliveByStop[stop.name] = result.alive;
  }
  for (const auto& [stop, dead] : deadByStop) {
    for (const auto& name : dead) {
      bool listed = std::any_of(known.begin(), known.end(),
                                [&name, &stop = stop](const KnownDead& k) { return k.matches(stop, name); });
      EXPECT_TRUE(listed) << "dead control on " << stop << ": " << name;
    }
  }
  for (const auto& [stop, alive] : aliveByStop) {
    for (const auto& name : alive) {
      for (const auto& k : known) {
        EXPECT_FALSE(k.matches(stop, name)) << "listed as dead but it works now (" << k.reason << "): " << stop << ": " << name;
      }
    }
  }
  // A listed control that no longer matches any dead one (gone, renamed, or its stop left out)
  // is a stale entry: it would excuse whatever comes to match it later.
  for (const auto& k : known) {
    const auto dead = deadByStop.find(k.stop);
    const bool matched = dead != deadByStop.end() && std::any_of(dead->second.begin(), dead->second.end(), [&](const std::string& name) {
                           return k.matches(k.stop, name);
                         });
    EXPECT_TRUE(matched) << "listed as dead but no dead control on " << k.stop << " matches it (" << k.reason << "): " << k.target;
  }
}

}  // namespace crawl
