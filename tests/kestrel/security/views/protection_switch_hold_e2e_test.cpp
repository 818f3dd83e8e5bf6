// The game protection page's switches that the passport takes once per password period (a game's
// protection, the dynamic trade password, the account lock), double-tapped with slow replies:
// one change is sent, a spinner stands in the switch's place until the answer, and no second
// change follows the answer to be refused within the period ("…秒后才可操作").
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kestrel/core/models/tool_models.h"
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "tests/kestrel/security/views/security_pages_test.h"
#include "tests/support/services.h"

namespace {

using SecurityPagesTest = test::SecurityPagesTest;

// A switch of the page, the passport call its change sends, and what the passport holds once it
// took the change.
struct HeldSwitchCase {
  const char* name;
  ui::IndexPath row;
  const char* call;
  std::function<bool()> changed;
};

TEST_F(SecurityPagesTest, ADoubleTappedPassportSwitchSendsOneChangeAndWaitsForItsAnswer) {
  auto page = std::make_shared<TVQGameProtectViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3; }));
  // The token bound behind the SMS dialog, then the first game protected: the locks are offered.
  ASSERT_TRUE(ui::input::tap(page->switchBtn()));
  answerSmsDialog();
  ASSERT_TRUE(waitFor([&] { return page->bindStatus(); }));
  auto table = page->tableView();
  auto heldSwitch = [&](const ui::IndexPath& row) -> std::shared_ptr<HeldSwitch> {
    auto cell = table->cellForRowAtIndexPath(row);
    if (auto game = std::dynamic_pointer_cast<GameProtectTitleCell>(cell)) return game->heldSwitch();
    if (auto lock = std::dynamic_pointer_cast<GameDynamicSubTitleCell>(cell)) return lock->heldSwitch();
    return nullptr;
  };
  nextPeriod();
  const ui::IndexPath firstGame(0, 0), accountLock(0, 2);
  ASSERT_TRUE(ui::input::tap(heldSwitch(firstGame)->control()));
  ASSERT_TRUE(waitFor([&] {
    auto lockRow = table->cellForRowAtIndexPath(accountLock);
    return heldSwitch(firstGame)->control()->isOn() && lockRow && lockRow->isUserInteractionEnabled();
  }));

  const HeldSwitchCase cases[] = {
      {"a game's protection", ui::IndexPath(1, 0), "tvqappapi/linkgame/", [this] { return protectedGames().size() == 2; }},
      {"the trade password", ui::IndexPath(0, 1), "tvqappapi/tradestpgames/", [this] { return passport().value("trade", 0) == 1; }},
      {"the account lock", ui::IndexPath(0, 2), "tvqappapi/lockpassport/", [this] { return passport().value("locked", 0) == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nextPeriod();
    const long before = test::requestsTaken(*services, c.call);
    services->injectFault("token", services::Fault{services::Fault::Kind::Delay, 8, "0.5"});
    auto held = heldSwitch(c.row);
    ASSERT_TRUE(held);
    ASSERT_FALSE(held->control()->isOn());
    ASSERT_TRUE(ui::input::tap(held->control(), 2));
    // The spinner stands in the switch's place until the answer.
    EXPECT_TRUE(heldSwitch(c.row)->waiting());
    ASSERT_TRUE(waitFor([&] { return c.changed() && !heldSwitch(c.row)->waiting(); }));
    runUntil([] { return false; }, 1.5);  // what a kept tap would send after the answer
    settle();
    EXPECT_EQ(test::requestsTaken(*services, c.call) - before, 1);
    EXPECT_TRUE(c.changed());
    EXPECT_TRUE(heldSwitch(c.row)->control()->isOn());
    for (const auto& shown : notices(window)) EXPECT_EQ(shown.find("秒后才可操作"), std::string::npos) << shown;
  }
}

}  // namespace
