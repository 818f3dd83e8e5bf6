// A control's request holds the control: two quick taps through the window send one request
// while the page's operable spinner still lets other controls act; a page covered by a pushed page
// takes no hold; a toggle tapped while its
// request is out settles where the last tap left it, at the server as on the screen.
#include <gtest/gtest.h>

#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

constexpr double kReplyDelay = 2.5;

class ControlRequestTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    page = std::make_shared<TVQBaseViewController>();
    showInNavigation(page);
  }
  template <class C>
  std::shared_ptr<C> add(const ui::Rect& frame) {
    auto control = std::make_shared<C>(frame);
    page->view()->addSubview(control);
    return control;
  }
  std::shared_ptr<TVQBaseViewController> page;
};

TEST_F(ControlRequestTest, TwoQuickTapsSendOneRequestAndTheOperableSpinnerStillLetsOtherControlsAct) {
  auto send = add<ui::Button>(ui::Rect(20, 100, 120, 44));
  auto other = add<ui::Button>(ui::Rect(20, 200, 120, 44));
  int sent = 0, replies = 0, otherTaps = 0;
  send->addTarget(
      [&](ui::Control& sender, const ui::Event*) {
        auto pass = ControlRequest::hold(sender);
        if (!pass) return;
        ++sent;
        UIViewControllerAdditions::startLoadingHUD(*page, true);
        base::RunLoop::main().after(kReplyDelay, [&, pass] {
          pass.release();
          ++replies;
          UIViewControllerAdditions::stopLoadingHUD(*page);
        });
      },
      ui::ControlEvent::TouchUpInside);
  other->addTarget([&](ui::Control&, const ui::Event*) { ++otherTaps; }, ui::ControlEvent::TouchUpInside);

  ASSERT_TRUE(ui::input::tap(send, 2));
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(ControlRequest::held(*send));
  ASSERT_TRUE(ui::input::tap(other));  // through the spinner
  EXPECT_EQ(otherTaps, 1);
  ASSERT_TRUE(ui::input::tap(send));
  EXPECT_EQ(sent, 1);

  settle(kReplyDelay);
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(ControlRequest::held(*send));
  ASSERT_TRUE(ui::input::tap(send));
  EXPECT_EQ(sent, 2);
}

// A page's hold is refused from the moment a page is pushed over it (a second tap that began
// before the push ends during it) and while it stays covered; on top again, it is given.
TEST_F(ControlRequestTest, APageCoveredByAPushedPageTakesNoHold) {
  auto navigation = page->navigationController();
  ASSERT_TRUE(navigation);
  {
    auto pass = ControlRequest::hold(*page);
    ASSERT_TRUE(pass);
    navigation->pushViewController(ui::ViewController::make(), true);
    pass.release();
  }
  EXPECT_FALSE(ControlRequest::hold(*page));  // pushing over it
  settle(1);
  EXPECT_FALSE(ControlRequest::hold(*page));  // covered
  navigation->popViewController(false);
  settle(1);
  EXPECT_TRUE(ControlRequest::hold(*page));
}

// A toggle flips at every tap; the server holds what it was last sent and took. `failFirst`
// makes the first request fail.
struct ToggleCase {
  int taps;
  bool failFirst;
  int requests;
};

class ToggleSettlesTest : public ControlRequestTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleSettlesTest, TheServerEndsWhereTheLastTapLeftTheSwitch) {
  const auto& c = GetParam();
  auto toggle = add<ui::Switch>(ui::Rect(20, 100, 51, 31));
  bool server = false;
  std::vector<bool> sentValues;
  ControlRequest::setServerValue(*toggle, server);
  toggle->addTarget(
      [&](ui::Control& sender, const ui::Event*) {
        auto& on = static_cast<ui::Switch&>(sender);
        ControlRequest::settle(on, on.isOn(), [&](bool value, SettlingRequest<bool>::Done done) {
          const bool fail = c.failFirst && sentValues.empty();
          sentValues.push_back(value);
          base::RunLoop::main().after(kReplyDelay, [&server, value, fail, done] {
            if (!fail) server = value;
            done(!fail);
          });
        });
      },
      ui::ControlEvent::ValueChanged);

  ASSERT_TRUE(ui::input::tap(toggle, c.taps));
  EXPECT_EQ(toggle->isOn(), c.taps % 2 == 1);
  EXPECT_EQ(sentValues.size(), 1u);  // one request out at a time
  settle(kReplyDelay);
  settle(kReplyDelay);
  settle(kReplyDelay);
  EXPECT_EQ(static_cast<int>(sentValues.size()), c.requests);
  EXPECT_EQ(server, toggle->isOn());
}

INSTANTIATE_TEST_SUITE_P(OnOffOnWhileOut, ToggleSettlesTest,
                         ::testing::Values(ToggleCase{1, false, 1},   // on
                                           ToggleCase{2, false, 2},   // on, then off once on is taken
                                           ToggleCase{3, false, 1},   // on, off, on: on was all it took
                                           ToggleCase{3, true, 2},    // on failed: on again
                                           ToggleCase{2, true, 1}));  // on failed, off is what the server holds

}  // namespace
