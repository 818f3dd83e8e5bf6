/*
 * Checks the block-based alert and action-sheet helpers. Each test shows a panel whose blocks
 * write to a log, taps a button through the fixture, then compares the log with the expected order
 * of will and did calls and the index each one reports. Alerts report the tapped button's position
 * among the other titles, starting at 0 whether or not there is a cancel button. Action sheets
 * count the cancel button first, then any destructive one, so their other titles start higher.
 * Tapping cancel runs only the cancel blocks, will before did.
 */
#include "kestrel/core/views/block_alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/components/alert_view.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

class BlockAlertsTest : public test::KestrelTest {
 protected:
  // Every block writes what it heard into the log.
  BlockAlerts::IndexBlock index(const std::string& name) {
    // The block captures the fixture by pointer, so it is only usable while the test runs; a call
    // with 1 on a block named "did" logs "did 1".
    return [this, name](long i) { log.push_back(name + " " + std::to_string(i)); };
  }
  BlockAlerts::CancelBlock cancel(const std::string& name) {
    return [this, name] { log.push_back(name); };
  }
  // Taps a button and lets the panel go away.
  void tap(ui::AlertPanel& panel, long buttonIndex) {
    panel.tapButtonAtIndex(buttonIndex);
    // The second of time covers the dismissal, so by the time the log is read both the will and
    // the did entries are expected to be there.
    advance(1);
  }

  std::vector<std::string> log;
};

TEST_F(BlockAlertsTest, AlertsReportThePositionAmongTheOtherTitles) {
  auto alert = UIAlertViewAdditions::showAlertViewWithTitle("删除", "确定删除吗？", std::string("取消"),
                                                            {"删除", "举报"}, index("did"), index("will"),
                                                            cancel("didCancel"), cancel("willCancel"));
  ASSERT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->numberOfButtons(), 3);
  tap(*alert, 2);  // the second other title
  EXPECT_EQ(log, (std::vector<std::string>{"will 1", "did 1"}));
  EXPECT_FALSE(alert->isVisible());

  log.clear();
  auto again =
      UIAlertViewAdditions::showAlertViewWithTitle("删除", std::nullopt, std::string("取消"), {"删除"}, index("did"),
                                                   index("will"), cancel("didCancel"), cancel("willCancel"));
  // A cancel tap reaches only the cancel blocks; neither index block logs anything.
  tap(*again, again->cancelButtonIndex());
  EXPECT_EQ(log, (std::vector<std::string>{"willCancel", "didCancel"}));

  // Without a cancel button the first other title is still 0.
  log.clear();
  auto noCancel = UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, "提示", std::nullopt, {"好", "再看看"},
                                                               index("did"), nullptr, nullptr, nullptr);
  tap(*noCancel, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"did 0"}));
  // Only a did block was given (the will block was null), so only that one is kept on the panel.
  EXPECT_TRUE(UIAlertViewAdditions::alertViewDidDismissCompletion(*noCancel));
  EXPECT_FALSE(UIAlertViewAdditions::alertViewWillDismissCompletion(*noCancel));
}

TEST_F(BlockAlertsTest, ActionSheetsCountWithTheCancelButtonFirst) {
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  auto sheet = UIActionSheetAdditions::actionSheetWithTitle("分享", {"微信", "微博"}, window, index("did"),
                                                            index("will"), cancel("didCancel"), cancel("willCancel"));
  ASSERT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  // Button 0 is reported as 1 because the cancel button is counted ahead of the other titles.
  tap(*sheet, 0);  // "微信"
  EXPECT_EQ(log, (std::vector<std::string>{"will 1", "did 1"}));

  log.clear();
  auto destructive =
      UIActionSheetAdditions::actionSheetWithTitle(std::nullopt, std::string("删除"), {"编辑"}, window, index("did"),
                                                   index("will"), cancel("didCancel"), cancel("willCancel"));
  // With a destructive button the numbering runs cancel, destructive, then the other titles, so
  // the destructive tap reports 1.
  tap(*destructive, destructive->destructiveButtonIndex());
  tap(*destructive, 0);  // gone already: nothing more
  EXPECT_EQ(log, (std::vector<std::string>{"will 1", "did 1"}));

  log.clear();
  // Null will blocks are accepted; only the did block logs.
  auto other = UIActionSheetAdditions::actionSheetWithTitle(std::nullopt, std::string("删除"), {"编辑"}, window,
                                                            index("did"), nullptr, cancel("didCancel"), nullptr);
  tap(*other, 1);  // "编辑", after the destructive button
  EXPECT_EQ(log, (std::vector<std::string>{"did 2"}));

  log.clear();
  auto cancelled = UIActionSheetAdditions::actionSheetWithTitle(
      std::nullopt, {"编辑"}, window, index("did"), index("will"), cancel("didCancel"), cancel("willCancel"));
  tap(*cancelled, cancelled->cancelButtonIndex());
  EXPECT_EQ(log, (std::vector<std::string>{"willCancel", "didCancel"}));
}

}  // namespace
