// The shake base: a shake counts once while shaking is enabled, with the sound, the delegate's
// shakeBegin and the begin block; the end block runs whatever the flag says.
#include <gtest/gtest.h>

#include "kestrel/games/base/tvq_base_shake_view_controller.h"
#include "platform/media/audio/sound_output.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

struct ShakeListener : ShakeIfoffDelegate {
  void shakeBegin() override { ++begins; }
  void shakeEnd() override { ++ends; }
  int begins = 0, ends = 0;
};

class ShakeBaseTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    screen = std::make_shared<TVQBaseShakeViewController>();
    screen->setDelegate(listener);
    screen->didShakeBeginBlock = [this] { ++blockBegins; };
    screen->didShakeEndBlock = [this] { ++blockEnds; };
    showInNavigation(screen);
    media::SoundOutput::clear();
  }
  void motion(ui::EventSubtype subtype) {
    auto app = ui::Application::shared();
    app->sendMotion(subtype, ui::MotionPhase::Began);
    app->sendMotion(subtype, ui::MotionPhase::Ended);
  }
  std::shared_ptr<TVQBaseShakeViewController> screen;
  std::shared_ptr<ShakeListener> listener = std::make_shared<ShakeListener>();
  int blockBegins = 0, blockEnds = 0;
};

TEST_F(ShakeBaseTest, AShakeCountsOnceWhileEnabledAndOnlyTheEndBlockHearsEveryEnd) {
  ASSERT_TRUE(screen->isFirstResponder());
  ASSERT_TRUE(screen->avAudioPlayer());
  EXPECT_FLOAT_EQ(screen->avAudioPlayer()->volume(), TVQBaseShakeViewController::kShakeVolume);

  ui::input::shake();  // disabled from the start: silent and unheard, but the end block runs
  EXPECT_TRUE(media::SoundOutput::played().empty());
  EXPECT_EQ(listener->begins + blockBegins, 0);
  EXPECT_EQ(blockEnds, 1);

  screen->shakeEnable();
  motion(ui::EventSubtype::None);  // another kind of motion is nothing
  EXPECT_TRUE(screen->isShakeEnabled());
  EXPECT_EQ(blockEnds, 1);

  ui::input::shake();
  EXPECT_EQ(media::SoundOutput::played().size(), 1u);
  EXPECT_EQ(listener->begins, 1);
  EXPECT_EQ(blockBegins, 1);
  EXPECT_EQ(listener->ends, 0);  // the flag was cleared at the beginning
  EXPECT_EQ(blockEnds, 2);

  ui::input::shake();  // nobody enabled it again
  EXPECT_EQ(listener->begins, 1);
  EXPECT_EQ(media::SoundOutput::played().size(), 1u);

  // A begin block that enables shaking again lets the delegate hear the end.
  screen->didShakeBeginBlock = [this] { screen->shakeEnable(); };
  screen->shakeEnable();
  ui::input::shake();
  EXPECT_EQ(listener->ends, 1);
}

TEST_F(ShakeBaseTest, WithoutTheSoundOrADelegateAShakeStillCounts) {
  auto silent = std::make_shared<TVQBaseShakeViewController>();
  int began = 0;
  silent->didShakeBeginBlock = [&] { ++began; };
  showInNavigation(silent);
  silent->setAvAudioPlayer(nullptr);
  silent->shakeEnable();
  ui::input::shake();
  EXPECT_EQ(began, 1);
  EXPECT_FALSE(silent->isShakeEnabled());
}

}  // namespace
