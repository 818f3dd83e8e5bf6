// The password strip against the token around period boundaries on the virtual clock, the
// secret segment control and the SMS verification dialog's code field.
#include <gtest/gtest.h>

#include "kestrel/security/views/tvq_game_scret_segment_view.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "platform/base/clock.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

class PasswordStripTest : public test::UITest {
 protected:
  std::shared_ptr<TVQGameSecretToolView> showStrip() {
    auto strip = TVQGameSecretToolView::make(ui::Rect(0, 64, 375, TVQGameSecretToolView::kHeight));
    window->addSubview(strip);
    TVQGameSecretToolViews::connectTokenRenewal(strip);
    runUntilIdle();
    return strip;
  }
  static std::int32_t leftSeconds(const AuthToken& token) {
    std::int32_t left = 0;
    token.genOTPWithLeftSeconds(&left);
    return left;
  }
};

// The test clock starts 20 seconds into a period: the first password has 10 seconds left.
TEST_F(PasswordStripTest, DigitsAndCountdownFollowTheTokenAcrossPeriods) {
  auto token = test::installToken();
  ASSERT_TRUE(token);
  ASSERT_EQ(leftSeconds(*token), 10);
  auto strip = showStrip();
  auto& row = *strip->numberPropgressView();
  EXPECT_EQ(test::stripDigits(row), token->genOTP());
  // The countdown runs with the password's own seconds (one tick taken at its start).
  EXPECT_EQ(row.passworldMaxUpdateTime(), 9);

  std::string previous = token->genOTP();
  int changes = 0;
  advance(0.5);
  for (int second = 0; second < 75; ++second) {
    advance(1);
    std::string shown = test::stripDigits(row);
    ASSERT_EQ(shown, token->genOTP()) << "at " << second + 1.5 << " s";
    // The tiles drain with the password: seconds left and the countdown agree.
    ASSERT_EQ(row.passworldMaxUpdateTime() + 1, leftSeconds(*token)) << "at " << second + 1.5 << " s";
    if (shown != previous) ++changes, previous = shown;
  }
  EXPECT_EQ(changes, 3);  // boundaries at 10, 40 and 70 seconds
}

TEST_F(PasswordStripTest, AReturnToTheAppMidPeriodRenewsAStalePassword) {
  auto token = test::installToken();
  auto strip = showStrip();
  auto& row = *strip->numberPropgressView();
  // The first return renews at once (nothing was forced yet).
  strip->refreshPwd();
  EXPECT_EQ(test::stripDigits(row), token->genOTP());

  // In the background no timer runs: 45 seconds pass unseen, into the middle of a period.
  base::Clock::advanceVirtual(45);
  ASSERT_NE(test::stripDigits(row), token->genOTP());
  strip->refreshPwd();
  EXPECT_EQ(test::stripDigits(row), token->genOTP());
  EXPECT_EQ(row.passworldMaxUpdateTime() + 1, leftSeconds(*token));

  // Another return within 30 seconds forces nothing; the running countdown keeps up.
  advance(5);
  auto lastForced = strip->lastCreatePwdTime();
  strip->refreshPwd();
  EXPECT_EQ(strip->lastCreatePwdTime(), lastForced);
  advance(20);
  EXPECT_EQ(test::stripDigits(row), token->genOTP());
}

TEST_F(PasswordStripTest, TilesDrainFiveSecondsEachAndExpiryRestarts) {
  auto row = BHProgressNumberView::make(ui::Rect(0, 0, 246, 36));
  int restarts = 0;
  row->setRestarTimingCompletion([&] { ++restarts; });
  struct Case {
    std::int64_t seconds;
    std::vector<double> bars;
  };
  // Tile k stands for seconds 5k+1 … 5k+5; tiles past it are empty, tiles before it full.
  const Case cases[] = {
      {30, {1, 1, 1, 1, 1, 1}},
      {26, {1, 1, 1, 1, 1, 0.2}},
      {17, {1, 1, 1, 0.4, 0, 0}},
      {1, {0.2, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    row->startTimingWithMaxUpdateTime(c.seconds);
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(row->tile(i)->progress(), c.bars[i]) << c.seconds << " s, tile " << i;
  }
  EXPECT_EQ(restarts, 0);
  advance(1);  // 1 → 0: the row expires, all bars full, the host asked for a new password
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(row->isTiming());
  for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(row->tile(i)->progress(), 1);
}

TEST_F(PasswordStripTest, LayoutOnA750PixelScreenAndTaps) {
  auto strip = TVQGameSecretToolView::make(ui::Rect(0, 64, 375, TVQGameSecretToolView::kHeight));
  window->addSubview(strip);
  auto& row = *strip->numberPropgressView();
  EXPECT_EQ(row.itemWidth(), 38);
  for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(row.tile(i)->frame().origin.x, 41.0 * static_cast<double>(i));
  EXPECT_DOUBLE_EQ(row.frame().size.width, 246.25);
  EXPECT_EQ(test::stripDigits(row), "333333");  // until the first password
  strip->updateSerialNumber(std::nullopt);
  EXPECT_EQ(strip->serialNumberLabel()->text(), TVQGameSecretToolView::kUnknownStatusText);  // until the host reads the passport

  int selected = 0, locks = 0;
  strip->setDidSelectedSecretCompletion([&] { ++selected; });
  strip->setDidClickedGameLockBlock([&] { ++locks; });
  window->layoutIfNeeded();
  // The hint lets the tap through to the strip.
  ui::input::tapAt(ui::input::screenPoint(*strip->settingButton()));
  runUntilIdle();
  EXPECT_EQ(selected, 1);
  ui::input::tapAt(ui::input::screenPoint(*strip, row.center()));
  runUntilIdle();
  EXPECT_EQ(selected, 2);
  ASSERT_TRUE(ui::input::tap(strip->scanButton()));
  runUntilIdle();
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(selected, 2);
}

// ---- Secret segment control ------------------------------------------------------------------

class Listener : public TVQSegmentViewDelegate {
 public:
  void segmentViewSelectIndex(std::int64_t index) override { selected.push_back(index); }
  std::vector<std::int64_t> selected;
};

using SecretSegmentTest = test::UITest;

TEST_F(SecretSegmentTest, GeometrySelectionAndPassword) {
  EXPECT_EQ(TVQGameScretSegmentView::make(ui::Rect(0, 0, 300, 61), {"1"}).error->domain, "items count error");
  auto made = TVQGameScretSegmentView::make(ui::Rect(20, 100, 300, 61), {"a", "b", "c", "d", "e", "f"});
  ASSERT_TRUE(made);
  auto segments = *made.value;
  window->addSubview(segments);
  EXPECT_EQ(segments->bgView()->frame(), ui::Rect(0, 10, 300, 41));
  ASSERT_EQ(segments->itemsArray().size(), 6u);
  ASSERT_EQ(segments->linesArray().size(), 5u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(segments->itemsArray()[i]->frame(), ui::Rect(50.0 * static_cast<double>(i), 0, 50, 41));
    EXPECT_EQ(segments->itemsArray()[i]->isSelected(), i == 0);
  }
  for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(segments->linesArray()[i]->frame().origin.x, 50.0 * static_cast<double>(i + 1));

  auto listener = std::make_shared<Listener>();
  segments->setDelegate(listener);
  window->layoutIfNeeded();
  // The cover lies over the segments but lets touches through.
  ASSERT_TRUE(ui::input::tap(segments->itemsArray()[3]));
  ASSERT_TRUE(ui::input::tap(segments->itemsArray()[3]));  // selecting it again reports it again
  EXPECT_EQ(listener->selected, (std::vector<std::int64_t>{3, 3}));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(segments->itemsArray()[i]->isSelected(), i == 3);

  auto titles = [&] {
    std::string out;
    for (auto& item : segments->itemsArray()) out += item->titleLabel()->text();
    return out;
  };
  segments->updateSecretString("1234567");
  EXPECT_EQ(titles(), "123456");
  segments->updateSecretString("98");
  EXPECT_EQ(titles(), "983456");
  segments->updateSecretString("");
  EXPECT_EQ(titles(), "983456");

  segments->setTintColor(ui::Color::red());
  EXPECT_EQ(segments->tintColor(), ui::Color::red());
  EXPECT_EQ(segments->linesArray()[0]->backgroundColor(), ui::Color::red());
}

// ---- SMS verification dialog -----------------------------------------------------------------

using SmsDialogTest = test::UITest;

TEST_F(SmsDialogTest, SixCharactersAreHandedOverOnceAndAgainAfterACorrection) {
  std::vector<std::string> codes;
  std::vector<std::string> labelsAtHandover;
  std::shared_ptr<TVQLoginVerifyAlertView> dialog;
  dialog = TVQLoginVerifyAlertView::showAlertViewInView(nullptr, [&](const std::string& code) {
    codes.push_back(code);
    labelsAtHandover.push_back(dialog->numberView()->labelsArray()[5]->text());
  });
  runUntilIdle();
  // Shown without a view, it covers the key window, editing.
  EXPECT_EQ(dialog->superview(), window);
  EXPECT_EQ(dialog->frame(), window->bounds());
  auto field = dialog->numberView()->textField();
  EXPECT_TRUE(field->isFirstResponder());

  ASSERT_TRUE(ui::input::typeText("12345"));
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(dialog->numberView()->labelsArray()[4]->text(), "5");
  ASSERT_TRUE(ui::input::typeText("6"));
  EXPECT_EQ(codes, std::vector<std::string>{"123456"});
  EXPECT_EQ(labelsAtHandover, std::vector<std::string>{""});  // the sixth label fills after the call
  EXPECT_EQ(dialog->numberView()->labelsArray()[5]->text(), "6");
  EXPECT_FALSE(field->isFirstResponder());  // the keyboard went down

  // A rejected code: the player corrects the last digit and the code goes again.
  dialog->numberView()->beginEditing();
  ASSERT_TRUE(ui::input::deleteBackward());
  EXPECT_EQ(dialog->numberView()->labelsArray()[5]->text(), "");
  ASSERT_TRUE(ui::input::typeText("7"));
  EXPECT_EQ(codes, (std::vector<std::string>{"123456", "123457"}));
}

TEST_F(SmsDialogTest, APasteIsCutToSixAndTheCloseButtonDismisses) {
  int ready = 0;
  auto container = ui::View::make(ui::Rect(0, 0, 375, 667));
  window->addSubview(container);
  auto dialog = TVQLoginVerifyAlertView::showAlertViewInView(container, [&](const std::string&) { ++ready; });
  auto field = dialog->numberView()->textField();
  field->insertText("1234567");
  EXPECT_EQ(field->text(), "123456");
  EXPECT_EQ(ready, 0);
  for (auto& label : dialog->numberView()->labelsArray()) EXPECT_EQ(label->text(), "");

  // A tap on the dimmed ground only hides the keyboard.
  window->layoutIfNeeded();
  ui::input::tapAt(ui::input::screenPoint(*dialog, ui::Point(20, 100)));
  runUntilIdle();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(dialog->superview(), container);

  bool stillShownWhenDismissing = false;
  dialog->setOnDismissBlock([&] { stillShownWhenDismissing = dialog->superview() != nullptr; });
  ASSERT_TRUE(ui::input::tap(dialog->closeButton()));
  runUntilIdle();
  EXPECT_TRUE(stillShownWhenDismissing);
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_EQ(ready, 0);
}

}  // namespace
