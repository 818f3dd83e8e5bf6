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

namespace {

class SecurityPicturesTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    if (auto freeType = ui::FreeTypeFontBackend::create()) ui::setFontBackend(freeType);
    window->setBackgroundColor(ui::Color::white(0.94));
  }
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    runUntilIdle();
    ASSERT_TRUE(ui::Renderer::writePNG(*window, test::securityPicturePath(name), 2));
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
  segments->setBackgroundColor(ui::Color::rgb255(13, 210, 203));
  window->addSubview(segments);
  segments->updateSecretString("802413");
  shoot("password_strip");
}

TEST_F(SecurityPicturesTest, SmsDialog) {
  auto dialog = TVQLoginVerifyAlertView::showAlertViewInView(nullptr, nullptr);
  ui::input::typeText("3141");
  shoot("sms_dialog");
}

}  // namespace
