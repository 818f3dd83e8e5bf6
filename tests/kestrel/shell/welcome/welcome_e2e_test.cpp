// The welcome page against kestrel-services: the activity package is unpacked safely and only
// whole, "Last-Modified" is kept only for a package in place, the day's page shows and opens
// its target, a package the server answers for only after the page went still arrives; and the
// store-review flag stays NO until a reply says otherwise.
#include <cstdint>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_value.h"
#include "kestrel/shell/version/check_helper.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/shell/welcome/zip_archive.h"
#include "platform/base/files.h"
#include "platform/base/queue.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/net/reachability.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/services.h"

namespace {

namespace fs = std::filesystem;

// Records each activity item the view reports as tapped, in order, so a test can count taps and
// check the item's fields.
class Opened : public WelcomeViewDelegate {
 public:
  void welcomeViewDidClicked(const std::shared_ptr<TVQGameLaunchActivityItem>& item) override { items.push_back(item); }
  std::vector<std::shared_ptr<TVQGameLaunchActivityItem>> items;
};

// Each test runs against a fresh service set under its own root, with Wi-Fi forced so the welcome
// view's requests go out; misc is the base address that every package and answer path is appended
// to.
class WelcomeTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    net::Reachability::forceStatus(net::ReachabilityStatus::ViaWiFi);
    services = test::startServices(root());
    ASSERT_TRUE(services);
    misc = services->baseAddress("misc");
  }
  void TearDown() override {
    // Waits for queued background work before the services are reset, so nothing a test started is
    // still running when its server goes away.
    base::Queue::global()->waitIdle();
    services.reset();
    net::Reachability::forceStatus(std::nullopt);
    UITest::TearDown();
  }
  static std::string library() { return base::Sandbox::library(); }
  // An empty optional means no package date is remembered.
  static std::optional<std::string> lastModified() {
    return base::UserDefaults::standard()->stringForKey(TVQWelcomeView::kLastModifiedKey);
  }
  // Downloads and unpacks a package through a welcome view; whether it was put in place.
  bool install(const std::string& path) {
    // A fresh view is made for each call, so each install is independent of any view on the
    // window; the optional tells a false result apart from no answer at all.
    auto view = std::make_shared<TVQWelcomeView>(window->bounds());
    std::optional<bool> unpacked;
    view->downloadZipFile(misc + path, [&](bool done) { unpacked = done; });
    // Uses a limit of 20 instead of the default; on timeout the expectation fails and value_or
    // gives false.
    EXPECT_TRUE(runUntil([&] { return unpacked.has_value(); }, 20));
    return unpacked.value_or(false);
  }
  // Writes the seed answers with the patch merged in as the misc server's answer file; under JSON
  // merge patch, a key set to null in the patch is removed.
  void writeAnswers(const nlohmann::json& patch) {
    auto answers = nlohmann::json::parse(*base::files::read(services::defaultSeedDir() + "/misc/misc.json"));
    answers.merge_patch(patch);
    ASSERT_TRUE(base::files::writeAtomic(root() + "/services/misc.json", answers.dump()));
  }

  std::unique_ptr<services::KestrelServices> services;
  std::string misc;
};

TEST_F(WelcomeTest, EntryNamesThatLeaveTheFolderAreRefused) {
  // Dots that are not a whole ".." component pass, as in "a..b/c" or "..."; the names below are
  // refused: empty, parent components with either slash, absolute paths and a drive prefix.
  for (const char* name : {"a.geojson", "days/2023-11-14.geojson", "a..b/c", "..."}) EXPECT_TRUE(ZipArchive::isSafeEntryName(name)) << name;
  for (const char* name : {"", "../a", "a/../../b", "a/..", "..", "/etc/passwd", "a\\..\\b", "C:/x"})
    EXPECT_FALSE(ZipArchive::isSafeEntryName(name)) << name;
}

TEST_F(WelcomeTest, AHostilePackageLeavesThePreviousOneInPlaceAndIsAskedForAgain) {
  ASSERT_TRUE(install("activity/package.zip"));
  auto kept = lastModified();
  ASSERT_TRUE(kept);
  // The installed listing, compared after each refused package to show it is untouched.
  auto pages = base::files::list(library() + "/activity");
  ASSERT_FALSE(pages.empty());

  // Clearing the date lets each refused install show that it stores none.
  base::UserDefaults::standard()->remove(TVQWelcomeView::kLastModifiedKey);
  for (const char* kind : {"dotdot", "absolute", "link"}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(install(std::string("activity/hostile/") + kind + ".zip"));
    // Nothing escaped: not beside the folder, not at the absolute path, not through the link.
    EXPECT_FALSE(fs::exists(library() + "/escaped.geojson"));
    EXPECT_FALSE(fs::exists(library() + "/escaped-too.geojson"));
    EXPECT_FALSE(fs::exists("/tmp/kestrel-absolute.geojson"));
    EXPECT_FALSE(fs::exists("/tmp/kestrel-through-link.geojson"));
    // The previous package is still whole, no half-unpacked folder is left, and no date is kept.
    EXPECT_EQ(base::files::list(library() + "/activity"), pages);
    // No staging folder is left beside the installed one after a failed unpack.
    EXPECT_FALSE(fs::exists(library() + "/activity.unpacking"));
    EXPECT_FALSE(lastModified());
  }
}

// The change test costs the misc server a byte at most, changed package or not; a changed package
// is then fetched once, whole, and an unchanged one not at all.
TEST_F(WelcomeTest, TheChangeTestCostsAByteAndOnlyAChangedPackageIsDownloaded) {
  auto view = std::make_shared<TVQWelcomeView>(window->bounds());
  // Whether the view judges the package changed and asks for a download.
  auto check = [&] {
    std::optional<bool> download;
    view->checkLastModifyDataWithUrlString(misc + "activity/package.zip", [&](bool d) { download = d; });
    EXPECT_TRUE(runUntil([&] { return download.has_value(); }));
    return download.value_or(false);
  };
  // Over 1000 bytes, so the one byte a change test may cost is clearly less than the whole
  // package.
  const auto package = base::files::size(root() + "/services/activity-package.zip");
  ASSERT_GT(package, 1000u);
  // Returns the misc body bytes sent since the previous call: std::exchange stores the new total
  // and yields the old one, so totals of 0 and then 5000 give 5000, and another 5000 gives 0.
  auto sent = [this, before = std::uint64_t(0)]() mutable {
    const auto now = services->context().bodyBytesSent("misc");
    return now - std::exchange(before, now);
  };
  // Sets the baseline for the first measured interval.
  sent();
  // With no date stored, the check asks for a download yet costs at most one body byte.
  EXPECT_TRUE(check());
  EXPECT_LE(sent(), 1u);
  EXPECT_FALSE(lastModified());  // a check alone remembers nothing
  ASSERT_TRUE(install("activity/package.zip"));
  // The install fetches exactly the package's bytes, once.
  EXPECT_EQ(sent(), package);
  // With the date now kept, the check reports no change and the server sends no body.
  EXPECT_FALSE(check());
  EXPECT_EQ(sent(), 0u);
}

TEST_F(WelcomeTest, TheDaysPageShowsAndATapOpensItsTargetWithTheServersTab) {
  ASSERT_TRUE(install("activity/package.zip"));
  auto opened = std::make_shared<Opened>();
  auto view = TVQWelcomeView::initWithFrame(window->bounds());
  view->delegate = opened;
  window->addSubview(view);
  ASSERT_TRUE(view->activityItem());
  EXPECT_EQ(view->activityItem()->title, "新服开启 礼包领取");
  // The activity item is ready as soon as the view is added; the server tab item arrives later.
  ASSERT_TRUE(runUntil([&] { return view->serverItem() != nullptr; }));
  // Half a second lets the content picture reach full alpha.
  advance(0.5);
  runUntilIdle();
  ASSERT_TRUE(view->getContentImageView()->image());
  EXPECT_EQ(view->getContentImageView()->alpha(), 1);
  auto folder = fs::current_path() / "test-pictures" / "shell";
  fs::create_directories(folder);
  EXPECT_TRUE(ui::Renderer::writePNG(*window, (folder / "welcome_activity.png").string()));

  // The tap reports the day's item once, with the server's tab ids, and four seconds later the
  // view has removed itself.
  view->contentViewTap();
  ASSERT_EQ(opened->items.size(), 1u);
  EXPECT_EQ(opened->items[0]->tabId, "2");
  EXPECT_EQ(opened->items[0]->subTapId, "0");
  advance(4);
  runUntilIdle();
  EXPECT_FALSE(view->superview());
}

// On a slow network the page is gone (3 seconds) before "bannerapi.php" answers: the package
// and the banner it names still arrive for the next launch, whose page opens the day's target
// under the finger.
TEST_F(WelcomeTest, WhatThePageAskedForArrivesAfterThePageWentAndTheNextPageShowsIt) {
  // Holds the misc server's answers back until releaseDelays is called below.
  services->injectFault("misc", {services::Fault::Kind::Delay, 1, "600"});
  // A weak pointer shows the view being freed after it removes itself; the scope drops the only
  // strong reference the test holds.
  std::weak_ptr<TVQWelcomeView> gone;
  {
    auto view = TVQWelcomeView::initWithFrame(window->bounds());
    window->addSubview(view);
    gone = view;
  }
  // One second past the show duration, the view is gone, and no package has been unpacked yet.
  advance(TVQWelcomeView::kShowDuration + 1);
  runUntilIdle();
  ASSERT_TRUE(gone.expired());
  ASSERT_FALSE(base::files::exists(library() + "/activity"));

  // Released answers still reach the download started by the vanished view; the loop waits up to
  // 20 for both the date and the banner address to be stored.
  services->releaseDelays();
  ASSERT_TRUE(runUntil([&] {
    return lastModified() && base::UserDefaults::standard()->stringForKey(TVQWelcomeView::kBannerImageKey);
  }, 20));
  EXPECT_EQ(base::UserDefaults::standard()->stringForKey(TVQWelcomeView::kBannerImageKey), misc + "activity/banner.png");

  auto opened = std::make_shared<Opened>();
  auto next = TVQWelcomeView::initWithFrame(window->bounds());
  next->delegate = opened;
  window->addSubview(next);
  advance(0.5);
  runUntilIdle();
  // A real tap on the next view reports the day's item built from what the earlier view stored.
  ASSERT_TRUE(ui::input::tap(next));
  ASSERT_EQ(opened->items.size(), 1u);
  EXPECT_EQ(opened->items[0]->title, "新服开启 礼包领取");
  EXPECT_EQ(opened->items[0]->tabId, "2");
}

TEST_F(WelcomeTest, WithoutADaysPageTheDefaultPictureShowsAndTapsDoNothing) {
  // With no network, there is no day's page, so the default picture and the launch image show.
  net::Reachability::forceStatus(net::ReachabilityStatus::NotReachable);
  auto opened = std::make_shared<Opened>();
  auto view = TVQWelcomeView::initWithFrame(window->bounds());
  view->delegate = opened;
  window->addSubview(view);
  advance(0.5);
  runUntilIdle();
  EXPECT_FALSE(view->activityItem());
  ASSERT_TRUE(view->getContentImageView()->image());
  EXPECT_EQ(TVQWelcomeView::launchImageName(), "Default-667h");
  ASSERT_TRUE(view->launchImageView()->image());
  auto folder = fs::current_path() / "test-pictures" / "shell";
  fs::create_directories(folder);
  EXPECT_TRUE(ui::Renderer::writePNG(*window, (folder / "welcome_default.png").string()));
  // Without an item, a tap neither reports anything nor removes the view; the view leaves on its
  // own after three and a half seconds.
  view->contentViewTap();
  EXPECT_TRUE(opened->items.empty());
  EXPECT_TRUE(view->superview());
  advance(3.5);
  runUntilIdle();
  EXPECT_FALSE(view->superview());
}

TEST_F(WelcomeTest, TheStoreReviewFlagIsNoUntilAReplySaysYes) {
  auto manager = TVQGameAppreviewManager::sharedAppreviewManager();
  auto ask = [&] {
    bool ended = false;
    manager->requestServerGetAppreviewingStatus([&] { ended = true; });
    EXPECT_TRUE(runUntil([&] { return ended; }));
    return manager->appReviewing();
  };
  // A fresh manager says NO before any reply.
  EXPECT_FALSE(manager->appReviewing());
  // The build is "1".
  writeAnswers({{"review", {{"minVersion", 1}}}});
  EXPECT_TRUE(ask());
  writeAnswers({{"review", {{"minVersion", "2"}}}});
  EXPECT_FALSE(ask());
  writeAnswers({{"review", {{"minVersion", "1"}}}});
  EXPECT_TRUE(ask());
  for (const nlohmann::json& unreadable : {nlohmann::json::object(), nlohmann::json{{"minVersion", "soon"}}}) {
    // The key is first removed with a null patch and the raw value written directly, because
    // merging an empty object would leave the old minVersion in place.
    writeAnswers({{"review", nullptr}});
    auto answers = nlohmann::json::parse(*base::files::read(root() + "/services/misc.json"));
    answers["review"] = unreadable;
    ASSERT_TRUE(base::files::writeAtomic(root() + "/services/misc.json", answers.dump()));
    // An empty object or a minVersion that is not a number leaves the last flag, YES, unchanged.
    EXPECT_TRUE(ask()) << unreadable.dump();  // unchanged
  }
  // The flag is not kept across a relaunch: the new shared manager starts at NO.
  relaunch();
  EXPECT_FALSE(TVQGameAppreviewManager::sharedAppreviewManager()->appReviewing());
}

TEST_F(WelcomeTest, TheUpdateOfferNamesTheNewerVersionAndItsStorePage) {
  std::optional<std::tuple<bool, std::string, std::string>> result;
  CheckHelper::checkNewVersionWithURL(misc + "appversion.php", [&](bool newer, const std::string& version,
                                                                   const std::string&, const std::string& page) {
    result = {newer, version, page};
  }, nullptr);
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(std::get<0>(*result));  // the installed version is 1.0.0
  EXPECT_EQ(std::get<1>(*result), "1.6.1");
  EXPECT_EQ(std::get<2>(*result).rfind("https://", 0), 0u);
}

}  // namespace
