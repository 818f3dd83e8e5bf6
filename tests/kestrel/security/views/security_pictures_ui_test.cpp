// Pictures of the security views and pages with real fonts, written under
// <build>/pictures/kestrel_app/security for looking at.
#include <gtest/gtest.h>

#include "kestrel/security/views/tvq_game_scret_segment_view.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/screen_checks.h"

namespace {

// Fixture for pictures of the security views. SetUp switches to real fonts when FreeType can be
// created and paints the window near-white. Each test builds views, then calls shoot, which lays
// out, writes a PNG and renders the same window again for pixel checks.
class SecurityPicturesTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // If the FreeType backend cannot be created, the current font backend stays in place.
    if (auto freeType = ui::FreeTypeFontBackend::create()) ui::setFontBackend(freeType);
    window->setBackgroundColor(ui::Color::white(0.94));
  }
  // Writes the picture for looking at and returns it for checking what it shows.
  ui::ImagePtr shoot(const std::string& name) {
    window->layoutIfNeeded();
    runUntilIdle();
    // Both calls use scale 2. A failed write only marks the test failed and does not stop it.
    EXPECT_TRUE(ui::Renderer::writePNG(*window, test::securityPicturePath(name), 2)) << name;
    return ui::Renderer::render(*window, 2);
  }
  ::testing::AssertionResult shows(const std::string& text) {
    std::string why;
    // When shownLabel leaves no reason, the failure reads "no such label".
    if (test::shownLabel(window, text, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\": " << (why.empty() ? "no such label" : why);
  }
};

TEST_F(SecurityPicturesTest, PasswordStripAndSegments) {
  test::installToken();
  auto strip = TVQGameSecretToolView::make(ui::Rect(0, 64, 375, TVQGameSecretToolView::kHeight));
  window->addSubview(strip);
  TVQGameSecretToolViews::connectTokenRenewal(strip);
  strip->updateSerialNumber(std::string("密保未开启"));
  advance(2.5);
  auto made = TVQGameScretSegmentView::make(ui::Rect(37, 220, 300, 61), {"1", "2", "3", "4", "5", "6"});
  ASSERT_TRUE(made);
  auto segments = *made.value;
  // The same teal is checked after shooting, at a pixel 3 points inside the view's corner at (37,
  // 220).
  segments->setBackgroundColor(ui::Color::rgb255(13, 210, 203));
  window->addSubview(segments);
  // The loop below checks each of the six digits of "802413" separately.
  segments->updateSecretString("802413");
  auto picture = shoot("password_strip");
  EXPECT_TRUE(shows("密保未开启"));
  for (const char* digit : {"8", "0", "2", "4", "1", "3"}) EXPECT_TRUE(shows(digit)) << digit;
  // The segments' teal behind the digits.
  EXPECT_TRUE(test::sameColour(test::colourAt(*picture, ui::Point(40, 223)), {13, 210, 203, 255}));
}

TEST_F(SecurityPicturesTest, SmsDialog) {
  auto dialog = TVQLoginVerifyAlertView::showAlertViewInView(nullptr, nullptr);
  // Typing goes in after the dialog is shown, so the picture is taken with a code entered.
  ui::input::typeText("3141");
  shoot("sms_dialog");
  EXPECT_TRUE(shows("请输入短信验证码"));
  EXPECT_TRUE(shows("为了您的账号安全，使用琉光密保锁需要手机验证，请填写手机号收到的验证码"));
}

}  // namespace
