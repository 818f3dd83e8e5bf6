// The double-tap check fails on a second tap that lands on what the first tap opened under the
// finger: a page whose confirmation alert is planted to come at once, as alerts came before they
// came with their animation, with its "确定" right where "删除" is. The same page with a plain
// alert, which holds the touches while it comes, passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

// An alert that comes and goes at once: nothing holds the touches meanwhile.
class PlantedAlert : public ui::AlertView {
 public:
  using ui::AlertView::AlertView;

 protected:
  double dismissDuration() const override { return 0; }
};

std::shared_ptr<ui::AlertView> confirmation(bool planted) {
  if (planted) {
    return std::make_shared<PlantedAlert>(std::string("删除"), std::string("删除这条评论？"), std::weak_ptr<ui::AlertViewDelegate>(),
                                          std::nullopt, std::vector<std::string>{"确定"});
  }
  return ui::AlertView::make(std::string("删除"), std::string("删除这条评论？"), {}, std::nullopt, std::vector<std::string>{"确定"});
}

// "删除" asks to confirm; it is placed where the confirmation's "确定" comes once the page shows.
std::shared_ptr<TVQBaseViewController> pageWithConfirmation(bool planted) {
  auto page = std::make_shared<TVQBaseViewController>();
  page->setTitle(std::string("确认"));
  auto remove = ui::Button::make(ui::ButtonType::System, ui::Rect(0, 0, 80, 44));
  remove->setTitle("删除", ui::ControlState::Normal);
  remove->addTarget([planted](ui::Control&, const ui::Event*) { confirmation(planted)->show(); }, ui::ControlEvent::TouchUpInside);
  page->view()->addSubview(remove);
  return page;
}

crawl::Stop confirmationStop(bool planted) {
  return {planted ? "planted confirmation" : "confirmation", [planted](crawl::DeadControlsTest& test) {
            auto page = pageWithConfirmation(planted);
            if (!test.push(page, 3)) return false;
            auto probe = confirmation(false);
            probe->show();
            const auto place = probe->buttons().front();
            const ui::Point under = ui::input::screenPoint(*place);
            probe->dismissWithClickedButtonIndex(0, false);
            const ui::Point origin = ui::input::screenPoint(*page->view(), ui::Point());
            page->view()->subviews().back()->setCenter(ui::Point(under.x - origin.x, under.y - origin.y));
            return true;
          }};
}

class DoubleTapPlantTest : public crawl::DeadControlsTest {};

TEST_F(DoubleTapPlantTest, ASecondTapOnAnAlertThatCameAtOnceUnderTheFingerFailsTheCheck) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         &failures);
    doubleTapStops({confirmationStop(true)}, {});
  }
  std::string messages;
  for (int i = 0; i < failures.size(); ++i) messages += std::string(failures.GetTestPartResult(i).message()) + "\n";
  EXPECT_NE(messages.find("planted confirmation: ui::Button \"删除\": the second tap went to ui::Button \"确定\""), std::string::npos)
      << messages;

  // An alert that comes with its animation holds the touches meanwhile: nothing falls on it.
  doubleTapStops({confirmationStop(false)}, {});
}

}  // namespace
