#pragma once
// The app under the dead-control crawler: kestrel-services with its seed in the test process,
// the whole app launched on the virtual clock and logged in as kestrel01 through its login
// screen, the first-run sheet and guides seen. Every screen (a stop) is opened from the same
// home: whatever is presented, shown over the window or typed in taken away, the tab bar made
// anew with fresh tab roots, and the device's wall clock set to the same time (so that what it
// shows by the time, such as the password and its countdown, is the same at every opening).
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/controllers/navigation_controller.h"
#include "tests/kestrel/crawl/dead_control_crawler.h"
#include "tests/support/fixture.h"

class AppDelegate;
class TVQGameCommunityTableViewController;
class TVQGamePostTweetViewController;
class TVQGameTweetDetailTableViewController;
class TVQGameVideoItem;
namespace services {
class KestrelServices;
struct Fault;
}

namespace crawl {

class DeadControlsTest;

// Whether a request (a kind as takeRequests gives it) may change what the services hold.
bool isChangingRequest(const std::string& kind);

// The device's second account, which the walk-away check logs in first (kestrel01 is the first).
inline constexpr const char* kOtherAccount = "kestrel02";
// The current account's name, "" when nobody is logged in.
std::string currentAccount();
// Makes the listed account current as the account page's row does; whether it did.
bool switchTo(const std::string& account);
// What a page reads from the app's stored objects (a list kept on the device) is read on the shared
// cache's own queue, in real time, however long the machine takes: waits until the reads asked so
// far have ended and their answers have reached the page.
void waitForStoredReads();

// A screen the crawler visits. `open` shows it from the home and waits until it holds its data;
// false when it cannot.
struct Stop {
  std::string name;
  std::function<bool(DeadControlsTest&)> open;
  // Leaves out targets of the screen that another stop taps (by default the tab bar's buttons,
  // which the tab bar's own stop taps).
  std::function<bool(const Target&)> skip = {};
  // The failing-services check fails the services every way in turn on this stop (a tab), not
  // only the way its turn gives.
  bool failedEveryWay = false;
  // What a user does on the opened stop that asks the services (a shake, a tap on a role), and
  // whether it did what it is for: the failing-services check does it with the services
  // failing, then once they answer again.
  std::function<bool(DeadControlsTest&)> act = {};
};

// A control that does nothing on purpose, and why: a target of a stop by its whole name (no
// pattern, so that a new dead control of the same kind is not excused by it).
struct KnownDead {
  std::string stop;
  std::string target;
  std::string reason;
  bool matches(const std::string& stopName, const std::string& targetName) const;
};

// A control whose double tap is known to send twice (or to open or pop twice), with what it was
// seen to do: a target of a stop by its whole name, as for KnownDead.
struct KnownDoubleSender {
  std::string stop;
  std::string target;
  std::string seen;  // the check's own words for it ("twice community POST /index.php act=…")
};

// What a stop is known to do wrong while the services fail, in the check's own words ("the empty
// view \"这里什么都没有呢~\" after a failed load"): a stop by its whole name, as for KnownDead.
struct KnownFailureShown {
  std::string stop;
  std::string seen;
};

// A control whose reply, once the player walked away from it, is known to land where it was not
// asked (see walk_away_check.cpp), with what it was seen to do, as for KnownDoubleSender.
struct KnownLateReply {
  std::string stop;
  std::string target;
  std::string seen;  // the check's own words for it ("alert \"…\" over tab 2 root …")
};

// What the app fetched once at its launch and a screen needs (the token whose password the
// tools tab's strip shows, the push registration that brings the player's pushes): `show` brings
// that screen up as the player does (from where the app stands, never a new start of its tabs),
// `has` whether it shows what was fetched (or the services hold what it set up).
struct LaunchNeed {
  std::string name;
  std::function<void(DeadControlsTest&)> show;
  std::function<bool(DeadControlsTest&)> has;
};
// The app's screens that need what its launch fetches.
std::vector<LaunchNeed> launchNeeds();
// Those, and what else the launch asks for that no screen shows at once (the device uuid, the
// store-review flag, the activity package and banner, the version report).
std::vector<LaunchNeed> slowLaunchNeeds();

// What a crawl of the stops checks: that every control does something, what a double tap on
// each does, what each shows while the services fail and once they answer again, or where a reply
// lands once the player walked away. A crawl test runs once for each (its fixture's
// INSTANTIATE_CRAWL_CHECKS).
enum class Check { DeadControls, DoubleTaps, FailingServices, WalkAway };

// What a check found, by (stop, target), held to its known list (entries with `stop`, `target`
// and `seen`): a fault not listed fails, a listed one seen otherwise fails, and a listed one
// whose target was not tapped or that did nothing wrong fails too (the list stays true).
// `doing` names the fault in the check's words ("double tap on", "walked away from"), `listedAs`
// the list ("double-sending", "a late reply"), `rightNow` what a mended entry does ("acts once now").
template <typename Known>
void holdToKnownList(const std::map<std::pair<std::string, std::string>, std::string>& faultsByTarget,
                     const std::set<std::pair<std::string, std::string>>& tapped, const std::vector<Known>& known,
                     const char* doing, const char* listedAs, const char* rightNow) {
  for (const auto& [at, what] : faultsByTarget) {
    auto listed = std::find_if(known.begin(), known.end(), [&at = at](const auto& k) { return k.stop == at.first && k.target == at.second; });
    if (listed == known.end()) {
      ADD_FAILURE() << doing << " " << at.first << ": " << at.second << ": " << what;
    } else {
      EXPECT_EQ(listed->seen, what) << "listed as " << listedAs << " but does otherwise now, on " << at.first << ": " << at.second;
    }
  }
  for (const auto& k : known) {
    if (!tapped.count({k.stop, k.target})) {
      ADD_FAILURE() << "listed as " << listedAs << " but no such target on " << k.stop << ": " << k.target;
    } else if (!faultsByTarget.count({k.stop, k.target})) {
      ADD_FAILURE() << "listed as " << listedAs << " but " << rightNow << ", on " << k.stop << ": " << k.target << " (was: " << k.seen << ")";
    }
  }
}

class DeadControlsTest : public test::KestrelTest, public ::testing::WithParamInterface<Check> {
 public:
  // The tab selected (the home's tab bar), with its navigation controller.
  std::shared_ptr<ui::NavigationController> selectTab(long index);
  // Pushes a page on a tab's navigation, as the app pushes its pages, and waits for it to settle.
  bool push(const std::shared_ptr<ui::ViewController>& page, long tab = 3);
  // Presents a page over the tab bar.
  bool present(const std::shared_ptr<ui::ViewController>& page);
  // Runs the loop until `done`, letting virtual time pass (at most `seconds` of it).
  bool waitFor(const std::function<bool()>& done, double seconds = 15);
  std::shared_ptr<ui::NavigationController> navigation(long tab);
  // The root page of a tab, selected, once `ready` says it shows its data; null otherwise.
  template <class Root>
  std::shared_ptr<Root> tabRoot(long tab, const std::function<bool(Root&)>& ready) {
    auto stack = selectTab(tab);
    auto root = stack && !stack->viewControllers().empty()
                    ? std::dynamic_pointer_cast<Root>(stack->viewControllers().front())
                    : nullptr;
    return root && waitFor([&] { return ready(*root); }) ? root : nullptr;
  }
  // Binds the app's token to kestrel01's passport as the token pages do (the passport login, its
  // SMS code, the bind); whether it is bound.
  bool bindToken();

  // Held replies: every service answers each request at once (what it changes is changed and
  // logged) but holds the reply back until releaseReplies, as a slow network would. While they
  // are held, time passes with `passHeld` (what waits for the network would wait for them).
  void holdReplies();
  void releaseReplies();
  void passHeld(double seconds);
  // Every service's next replies faulted (a failing network); `clearFaults` ends it.
  void faultEveryService(const services::Fault& fault);
  void clearFaults();

  const std::shared_ptr<AppDelegate>& app() const { return app_; }
  services::KestrelServices& services() { return *services_; }

 protected:
  void SetUp() override;
  void TearDown() override;

  // Crawls the stops for the check the test runs: crawlDeadControls, doubleTapStops or
  // failingServicesStops or walkAwayStops.
  void crawlStops(const std::vector<Stop>& stops, const std::vector<KnownDead>& knownDead,
                  const std::vector<KnownDoubleSender>& knownDoubleSenders = {},
                  const std::vector<KnownFailureShown>& knownFailures = {},
                  const std::vector<KnownLateReply>& knownLateReplies = {});
  // Every tap target that changed nothing fails the test unless `known` lists it; a known one
  // that works now, or that matches no dead target of its stop, fails it too (the list stays
  // true); so does a target not found again to tap, and a text that, tapped, is edited under the
  // keyboard (textUnderKeyboard).
  void crawlDeadControls(const std::vector<Stop>& stops, const std::vector<KnownDead>& known);
  // Double-taps every control of the stops, as a finger does, with the replies held (see
  // tests/kestrel/crawl/double_tap_check.cpp): a control that sends a changing request twice,
  // opens two alerts, dialogs or pages, or pops more than one page fails the test unless `known`
  // lists it; a listed one that no longer does, or matches no target, fails it too.
  void doubleTapStops(const std::vector<Stop>& stops, const std::vector<KnownDoubleSender>& known);
  // Opens every stop with the services failing (see tests/kestrel/crawl/failing_services_check.cpp)
  // and judges what it shows, then whether it works again once they answer: what goes wrong fails
  // the test unless `known` lists it; a listed fault no longer seen fails it too.
  void failingServicesStops(const std::vector<Stop>& stops, const std::vector<KnownFailureShown>& known);
  // The same check over a first launch on a fresh home (freshHome_) with every service failing
  // the `failing` ways from before the launch: the first-run sheet's games and people, each tab
  // and each page of the discover tab, judged, then each brought back once they answer. The
  // launch's fetches failed for all that time; once the services answer, each of the `needs`
  // must show what was fetched without a new start (within the longest wait of an asking again,
  // or at once when its screen asks as it comes back).
  void failingServicesFirstLaunch(const std::vector<services::Fault>& failing,
                                  const std::vector<LaunchNeed>& needs = launchNeeds());
  // Taps every control of the stops that sends a request, with the replies held, walks away
  // (back, another tab, and another account for a changing tap; forward to the stop's first
  // page-opening control for a changing tap too), then lets the replies go (see
  // tests/kestrel/crawl/walk_away_check.cpp): a page, alert, sheet, notice or sound that appears
  // then, a page popped from under, rows or a picture that change on the page walked to, a
  // request for another account than the one that tapped, or services left otherwise than by the
  // same tap where the player stays fails the test unless `known` lists it; a listed one that no
  // longer does fails too.
  void walkAwayStops(const std::vector<Stop>& stops, const std::vector<KnownLateReply>& known);
  // The account-switch walk, after the walk away (which logs the device's second account in):
  // each stop opened for the first account, another tab, the other account made current, and
  // the stop's tab again (see tests/kestrel/crawl/account_switch_walk.cpp): a page that shows an
  // account's state and then shows other words than the same stop opened anew for the other
  // account fails the test.
  void accountSwitchWalk(const std::vector<Stop>& stops);
  // The failing-services check over a launch whose every reply is held (freshHome_, the holds set
  // in beforeLaunch) well past the welcome page's 3 seconds, within every deadline, while the
  // player goes to the community tab: once the replies come, the update alert shows over the page
  // in front, each tab shows its content, and each of the `needs` shows what the launch asked for.
  void slowServicesLaunch(const std::vector<LaunchNeed>& needs = slowLaunchNeeds());

  // Back to the home every stop is opened from.
  void goHome();
  // The stop opened anew from the home and given time to settle; whether it opened.
  bool openStop(const Stop& stop);
  // The stop's targets that a tap acts on: not those it leaves to another stop, nor a text to
  // type in (a tap only puts the caret there).
  static std::vector<Target> tappableTargets(const Stop& stop);
  // The requests the services answered since the last call, by kind (service, method, path and
  // act: "community POST /index.php act=like mod=TvqApp").
  std::vector<std::string> takeRequests();
  // Whether the stop leaves the target to another stop (or to no one: a web page's text).
  static bool skips(const Stop& stop, const Target& target);

  // While set, every round of waitFor calls `waitWatch_` and waits `waitLimit_` virtual seconds at
  // most (a check that watches what a stop's opening shows, and bounds it).
  std::function<void()> waitWatch_;
  double waitLimit_ = 1e9;

  // A fixture that sets `freshHome_` launches the app on a home that has seen nothing (no
  // first-run sheet or guide, nobody logged in), after `beforeLaunch`, and leaves it as it
  // stands once launched.
  bool freshHome_ = false;
  virtual void beforeLaunch() {}

 private:

  std::unique_ptr<services::KestrelServices> services_;
  std::shared_ptr<AppDelegate> app_;
  std::string requestLog_;
  size_t requestLogRead_ = 0;
  double stageTime_ = 0;
};

// Tables of kestrel-services as a stop's first opening found them, put back at each later
// opening: what a tap wrote there (a message read, a player followed) does not change what the
// next tap's opening shows.
class KeptRows {
 public:
  explicit KeptRows(std::vector<std::string> tables) : tables_(std::move(tables)) {}
  void keepOrPutBack(services::KestrelServices& services);

 private:
  std::vector<std::string> tables_;
  std::vector<std::string> rows_;  // per table, its rows as JSON text
  bool kept_ = false;
};
// Makes a table of kestrel-services hold `rows` again (its rows as JSON text, as a `SELECT *`
// gave them).
void putRowsBack(services::KestrelServices& services, const std::string& table, const std::string& rows);
// The stop, its opening first putting back the rows `kept` holds.
Stop keeping(const std::shared_ptr<KeptRows>& kept, Stop stop);

// The community home, selected, once it shows its banner and the seed's post 25 as its only post:
// the posts it picks come in a new order at each opening, so the others are away while it loads
// (what a tap on the post reads comes after); null when it does not show them.
std::shared_ptr<TVQGameCommunityTableViewController> communityHomeWithSeedPost(DeadControlsTest& test);

// What several stops show: the seed's post 25 (text, pictures, a voice clip, five comments)
// on its page, whether that page shows it, a video of the seed's column 961 as the lists keep
// it, and the services' seed pictures put in the photo library as "Camera/kit-<name>".
std::shared_ptr<TVQGameTweetDetailTableViewController> seedPostPage();
bool seedPostShown(TVQGameTweetDetailTableViewController& page);
std::shared_ptr<TVQGameVideoItem> seedVideo(const char* aid, const char* title, const char* cover);
void addLibraryPhotos();
// The composer of a post in channel 1, presented over the tab bar and filled as its writer
// leaves it (`kit_samples::fillComposer`); null when it could not be shown.
std::shared_ptr<TVQGamePostTweetViewController> presentComposer(DeadControlsTest& test);

// A stop that pushes a new page on a tab and waits until `ready` says it shows its data; `then`
// (when given) brings it to the state the stop is about.
template <class Page>
Stop pushing(std::string name, long tab, std::function<std::shared_ptr<Page>()> make,
             std::function<bool(Page&)> ready = {}, std::function<bool(Page&, DeadControlsTest&)> then = {}) {
  return {std::move(name), [tab, make = std::move(make), ready = std::move(ready), then = std::move(then)](DeadControlsTest& test) {
            auto page = make();
            if (!page || !test.push(page, tab)) return false;
            if (ready && !test.waitFor([&] { return ready(*page); })) return false;
            return !then || then(*page, test);
          }};
}

}  // namespace crawl

// Runs the crawl tests of a fixture once for each check.
#define INSTANTIATE_CRAWL_CHECKS(Fixture)                                                                         \
  INSTANTIATE_TEST_SUITE_P(Crawl, Fixture,                                                                         \
                           ::testing::Values(crawl::Check::DeadControls, crawl::Check::DoubleTaps,                 \
                                             crawl::Check::FailingServices, crawl::Check::WalkAway),               \
                           [](const auto& info) {                                                                \
                             switch (info.param) {                                                               \
                               case crawl::Check::DeadControls: return "DeadControls";                          \
                               case crawl::Check::DoubleTaps: return "DoubleTaps";                              \
                               case crawl::Check::FailingServices: return "FailingServices";                    \
                               default: return "WalkAway";                                                      \
                             }                                                                                    \
                           })
