// The failing-services check (tests/kestrel/crawl/failing_services_check.cpp) over a first launch
// on a fresh home with every service failing, and over planted pages it must fail on: one that
// swallows its failure, one that shows what was fetched once at launch and never asked again, one
// whose failed refresh takes a count it showed, one whose failure view lies under a see-through bar
// with a white back arrow, one that says protection is on though nothing was read; and over a
// launch whose services answer slowly.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"
#include "platform/base/files.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/scroll_view.h"
#include "services/core/faults.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/support/first_run.h"

namespace {

using crawl::DeadControlsTest;
using FaultKind = services::Fault::Kind;

constexpr int kFailingEveryReply = 100000;

class FailingServicesFirstLaunchTest : public DeadControlsTest {
 protected:
  FailingServicesFirstLaunchTest() { freshHome_ = true; }
  void beforeLaunch() override {
    for (const auto& fault : failing) faultEveryService(fault);
  }
  const std::vector<services::Fault> failing{{FaultKind::Status, kFailingEveryReply, "500"},
                                             {FaultKind::CloseWebSocket, kFailingEveryReply, "1011"}};
};

TEST_F(FailingServicesFirstLaunchTest, EveryPageOfAFirstLaunchSaysItFailedAndComesBack) {
  failingServicesFirstLaunch(failing);
}

// Every service refuses, in every reply shape the app reads at once (the code and message of the
// community and account servers, the errorcode of the content servers, the status and tips of the
// activity server, the passport's ok and failed) with no words under any of them.
class RefusingFirstLaunchTest : public DeadControlsTest {
 protected:
  RefusingFirstLaunchTest() { freshHome_ = true; }
  void beforeLaunch() override {
    for (const auto& fault : failing) faultEveryService(fault);
  }
  const std::vector<services::Fault> failing{
      {FaultKind::Refuse, kFailingEveryReply,
       R"({"code": 0, "msg": "", "errorcode": 0, "message": "", "status": 0, "tips": "", "ok": 0, "failed": ""})"},
      {FaultKind::CloseWebSocket, kFailingEveryReply, "1011"}};
};

TEST_F(RefusingFirstLaunchTest, EveryPageOfAFirstLaunchRefusedWithoutWordsSaysItFailedAndComesBack) {
  failingServicesFirstLaunch(failing);
}

// A page that asks the community for what it lists and, when that fails, shows nothing and says
// nothing (as the discover tab's activity page once did).
class SwallowingPage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    auto label = ui::Label::make(ui::Rect(20, 100, 300, 30));
    view()->addSubview(label);
    shown_ = label;
    std::weak_ptr<ui::Label> weak = label;
    TVQGameCommunityAPI::manager()->POST(
        "/index.php?app=api&mod=TvqApp&act=get_config", nlohmann::json::object(),
        [weak](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json&) {
          if (auto shown = weak.lock()) shown->setText("三个活动");
        },
        [](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {});
  }
  bool filled() const { return shown_ && !shown_->text().empty(); }

 private:
  std::shared_ptr<ui::Label> shown_;
};

// Asks the community for its configuration: `done` with whether it answered.
void askCommunity(std::function<void(bool)> done) {
  TVQGameCommunityAPI::manager()->POST(
      "/index.php?app=api&mod=TvqApp&act=get_config", nlohmann::json::object(),
      [done](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json&) { done(true); },
      [done](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) { done(false); });
}

// A page of four rows under a pull-down whose refresh empties its count before it asks (as the
// personal tab once zeroed its unread counts): a failed refresh takes the "12" away and keeps the
// rest, too little for a page that lost its data as a whole.
class CountLosingPage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    list_ = std::make_shared<ui::ScrollView>(view()->bounds());
    list_->setContentSize(ui::Size(view()->bounds().width(), view()->bounds().height() + 1));
    list_->setAlwaysBounceVertical(true);
    view()->addSubview(list_);
    double y = 100;
    for (const char* title : {"我的评论", "我的赞", "我的消息"}) {
      auto row = ui::Label::make(ui::Rect(20, y, 200, 30));
      row->setText(title);
      list_->addSubview(row);
      y += 40;
    }
    count_ = ui::Label::make(ui::Rect(240, 100, 60, 30));
    list_->addSubview(count_);
    header_ = VRRefreshHeaderView::make();
    header_->attachToScrollView(list_);
    std::weak_ptr<CountLosingPage> weak = std::static_pointer_cast<CountLosingPage>(shared_from_this());
    header_->setAction([weak] {
      if (auto page = weak.lock()) page->refresh();
    });
    refresh();
  }
  void refresh() {
    count_->setText("");
    std::weak_ptr<CountLosingPage> weak = std::static_pointer_cast<CountLosingPage>(shared_from_this());
    askCommunity([weak](bool answered) {
      auto page = weak.lock();
      if (!page) return;
      if (answered) page->count_->setText("12");
      page->header_->endRefreshing();
    });
  }
  bool filled() const { return count_ && !count_->text().empty(); }

 private:
  std::shared_ptr<ui::ScrollView> list_;
  std::shared_ptr<ui::Label> count_;
  std::shared_ptr<VRRefreshHeaderView> header_;
};

// A page drawn under a see-through bar with a white title and back arrow that, when its load
// fails, lays a failure view of its own over itself, white up to the top of the screen.
class WhiteBarFailurePage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    setTitle(std::string("计划页"));
    view()->setBackgroundColor(ui::Color::white());
    shown_ = ui::Label::make(ui::Rect(20, 100, 300, 30));
    view()->addSubview(shown_);
    std::weak_ptr<WhiteBarFailurePage> weak = std::static_pointer_cast<WhiteBarFailurePage>(shared_from_this());
    askCommunity([weak](bool answered) {
      auto page = weak.lock();
      if (!page) return;
      if (answered) {
        page->shown_->setText("三个活动");
        if (page->failed_) page->failed_->setHidden(true);
        return;
      }
      if (!page->failed_) {
        page->failed_ = TVQRefreshView::make(page->view()->bounds());
        page->view()->addSubview(page->failed_);
      }
      page->failed_->setHidden(false);
    });
  }
  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) lookOf(*navigation->navigationBar(), true);
  }
  void viewWillDisappear(bool animated) override {
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) lookOf(*navigation->navigationBar(), false);
  }
  bool filled() const { return shown_ && !shown_->text().empty(); }

 private:
  static void lookOf(ui::NavigationBar& bar, bool seeThrough) {
    bar.setTranslucent(true);
    bar.setBackgroundAlpha(seeThrough ? 0 : 1);
    bar.setTintColor(seeThrough ? ui::Color::white() : ui::Color::lightGray());
    bar.setTitleTextAttributes({std::nullopt, seeThrough ? ui::Color::white() : ui::Color::black()});
  }
  std::shared_ptr<ui::Label> shown_;
  std::shared_ptr<TVQRefreshView> failed_;
};

class FailingServicesPlantedTest : public DeadControlsTest {
 protected:
  // The check's failures over one planted stop, as said.
  std::vector<std::string> failuresOver(const crawl::Stop& stop) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      failingServicesStops({stop}, {});
    }
    std::vector<std::string> said;
    for (int index = 0; index < failures.size(); ++index) said.push_back(failures.GetTestPartResult(index).message());
    return said;
  }
  static bool saysOne(const std::vector<std::string>& said, const std::string& words) {
    return std::any_of(said.begin(), said.end(), [&words](const std::string& message) {
      return message.find(words) != std::string::npos;
    });
  }
};

TEST_F(FailingServicesPlantedTest, ARefreshThatTakesOneCountFailsTheCheck) {
  auto said = failuresOver(crawl::pushing<CountLosingPage>(
      "planted page", 3, [] { return std::make_shared<CountLosingPage>(); }, [](CountLosingPage& page) { return page.filled(); }));
  EXPECT_TRUE(saysOne(said, "planted page: a refresh that failed took away what the page showed")) << ::testing::PrintToString(said);
}

TEST_F(FailingServicesPlantedTest, AWhiteBackArrowOverAFailureViewFailsTheCheck) {
  auto said = failuresOver(crawl::pushing<WhiteBarFailurePage>(
      "planted page", 3, [] { return std::make_shared<WhiteBarFailurePage>(); },
      [](WhiteBarFailurePage& page) { return page.filled(); }));
  EXPECT_TRUE(saysOne(said, "planted page: over its network-failure view the navigation bar: its back control cannot be seen"))
      << ::testing::PrintToString(said);
}

TEST_F(FailingServicesPlantedTest, APageThatSwallowsItsFailureFailsTheCheck) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    failingServicesStops({crawl::pushing<SwallowingPage>(
                             "planted page", 3, [] { return std::make_shared<SwallowingPage>(); },
                             [](SwallowingPage& page) { return page.filled(); })},
                         {});
  }
  std::vector<std::string> said;
  for (int index = 0; index < failures.size(); ++index) said.push_back(failures.GetTestPartResult(index).message());
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& message) {
    return message.find("planted page: a blank page") != std::string::npos;
  })) << ::testing::PrintToString(said);
}

// A launch whose every reply the services hold well past the welcome page's 3 seconds (a slow
// network, within every deadline), on a home whose first run is behind it, nobody logged in.
class SlowServicesLaunchTest : public DeadControlsTest {
 protected:
  SlowServicesLaunchTest() { freshHome_ = true; }
  void beforeLaunch() override {
    test::markFirstRunSeen();
    // The misc server will say the build is under review.
    auto answers = nlohmann::json::parse(base::files::read(services::defaultSeedDir() + "/misc/misc.json").value_or("{}"));
    answers["review"]["minVersion"] = 1;
    ASSERT_TRUE(base::files::writeAtomic(base::files::join(root(), "services/misc.json"), answers.dump()));
    holdReplies();
    faultEveryService({FaultKind::DelayWebSocket, kFailingEveryReply, "600"});
    crawl::setNetworkHeld(true);
  }
};

TEST_F(SlowServicesLaunchTest, WhatASlowLaunchAskedForLandsWhereItBelongs) { slowServicesLaunch(); }

// What a planted service keeps: fetched once as the app starts (as the token once was, at
// launch only) and never asked again, whatever came of it.
std::optional<std::string>& fetchedOnce() {
  static std::optional<std::string> value;
  return value;
}
void fetchOnce() {
  fetchedOnce().reset();
  TVQGameCommunityAPI::manager()->POST(
      "/index.php?app=api&mod=TvqApp&act=get_config", nlohmann::json::object(),
      [](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json&) { fetchedOnce() = "三个活动"; },
      [](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {});
}

// A page that shows what the launch fetched, and asks nothing itself.
class LaunchDataPage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    shown_ = ui::Label::make(ui::Rect(20, 100, 300, 30));
    shown_->setText(fetchedOnce().value_or("网络不给力"));
    view()->addSubview(shown_);
  }
  bool filled() const { return shown_ && shown_->text() == "三个活动"; }

 private:
  std::shared_ptr<ui::Label> shown_;
};

class FailingServicesPlantedLaunchTest : public FailingServicesFirstLaunchTest {
 protected:
  // Whether the first-launch check over the planted need says the words.
  bool launchCheckSays(const crawl::LaunchNeed& planted, const std::string& words) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      failingServicesFirstLaunch(failing, {planted});
    }
    std::vector<std::string> said;
    for (int index = 0; index < failures.size(); ++index) said.push_back(failures.GetTestPartResult(index).message());
    const bool says = std::any_of(said.begin(), said.end(), [&words](const std::string& message) {
      return message.find(words) != std::string::npos;
    });
    if (!says) ADD_FAILURE() << ::testing::PrintToString(said);
    return says;
  }
};

TEST_F(FailingServicesPlantedLaunchTest, APageOfWhatTheLaunchFetchedOnceAndNeverAgainFailsTheCheck) {
  fetchOnce();
  const crawl::LaunchNeed planted{
      "planted page",
      [](DeadControlsTest& test) { test.push(std::make_shared<LaunchDataPage>(), 3); },
      [](DeadControlsTest& test) {
        auto stack = test.navigation(3);
        auto page = stack ? std::dynamic_pointer_cast<LaunchDataPage>(stack->topViewController()) : nullptr;
        return page && page->filled();
      }};
  EXPECT_TRUE(launchCheckSays(planted, "planted page: does not get what the launch fetched once the services answer"));
}

// A page that says protection is on before anything was read (as the password strip once began).
class ProtectionOnPage : public ui::ViewController {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    auto label = ui::Label::make(ui::Rect(20, 100, 300, 30));
    label->setText("密保已开启");
    view()->addSubview(label);
  }
};

TEST_F(FailingServicesPlantedLaunchTest, ASecurityStateShownWithoutBeingReadFailsTheCheck) {
  const crawl::LaunchNeed planted{"planted page",
                                  [](DeadControlsTest& test) { test.push(std::make_shared<ProtectionOnPage>(), 3); },
                                  [](DeadControlsTest&) { return true; }};
  EXPECT_TRUE(launchCheckSays(planted, "planted page: a security state shown as known while it was never read: \"密保已开启\""));
}

}  // namespace
