// The failing-services check (tests/kestrel/crawl/failing_services_check.cpp) over a first launch
// on a fresh home with every service failing, and over a planted page that swallows its failure,
// which the check must fail on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/network/http_clients.h"
#include "platform/ui/controls/label.h"
#include "services/core/faults.h"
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

}  // namespace
