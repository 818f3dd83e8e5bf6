// The failing-services check (tests/kestrel/crawl/failing_services_check.cpp) over a first launch
// on a fresh home with every service failing, and over two planted pages the check must fail on:
// one that swallows its failure, and one that shows what was fetched once at launch and never
// asked again.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"
#include "platform/ui/controls/label.h"
#include "services/core/faults.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"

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

class FailingServicesPlantedTest : public DeadControlsTest {};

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

class FailingServicesPlantedLaunchTest : public FailingServicesFirstLaunchTest {};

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
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    failingServicesFirstLaunch(failing, {planted});
  }
  std::vector<std::string> said;
  for (int index = 0; index < failures.size(); ++index) said.push_back(failures.GetTestPartResult(index).message());
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& message) {
    return message.find("planted page: does not get what the launch fetched once the services answer") != std::string::npos;
  })) << ::testing::PrintToString(said);
}

}  // namespace
