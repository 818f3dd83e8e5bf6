// The player's bars over a generated clip on the virtual clock: the times' texts, live
// durations, the 0.5-second sampler between the playing state and the next pause, the
// danmaku on/off button appearing with playback, the play button flipping at once, a seek
// refused before the clip is prepared, and the danmaku input's send key.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "kestrel/media/player/movie_player_bars.h"
#include "platform/base/files.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/components/progress_hud.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

// Whole seconds round half up (59.4 gives 00:59, 59.5 gives 01:00). Minutes are not folded into
// hours, so 4500 gives 75:00. NaN, negative and huge values all give 00:00.
TEST(PlayerBarTexts, TimesAndLiveDurations) {
  struct Time {
    double seconds;
    const char* text;
  } times[] = {{0, "00:00"}, {59.4, "00:59"}, {59.5, "01:00"}, {4500, "75:00"}, {NAN, "00:00"}, {-3, "00:00"}, {1e300, "00:00"}};
  for (const auto& t : times) EXPECT_EQ(moviePlayerTimeText(t.seconds), t.text) << t.seconds;
  // Zero, non-finite, negative and very large durations all count as live; an ordinary 12 seconds
  // does not.
  for (double live : std::vector<double>{0.0, static_cast<double>(FLT_MAX), INFINITY, NAN, -1.0, 1e39}) EXPECT_TRUE(isLiveDuration(live)) << live;
  EXPECT_FALSE(isLiveDuration(12));
}

// Records each delegate call. A play tap records the button's selected state at the moment of the
// call.
class BarsRecorder : public MoviePlayerBottomBarViewDelegate, public MoviePlayerBarrageInputViewDelegate {
 public:
  void playButtonDidSelected(ui::Button& b) override { playTaps.push_back(b.isSelected()); }
  void movieDidPlayToTimePoint(double seconds) override { positions.push_back(seconds); }
  void didSendBarrage(const std::string& text) override { sent.push_back(text); }
  std::vector<bool> playTaps;
  std::vector<double> positions;
  std::vector<std::string> sent;
};

class PlayerBarsTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    clip = base::files::join(root(), "clip.mp4");
    // Writes a 2-second test clip; success is expected to return an empty or false result.
    ASSERT_FALSE(media::writeTestPatternClip(clip, 2.0));
    player = media::VideoPlayer::create(clip);
    recorder = std::make_shared<BarsRecorder>();
    // The bar sits along the bottom 53 points of a 667 × 375 window.
    bar = MoviePlayerBottomBarView::make(ui::Rect(0, 375 - 53, 667, 53));
    bar->shouldShowProgress = bar->shouldShowBarrage = true;
    bar->delegatePlayer = player;
    bar->delegate = recorder;
    // Forwards every playback state change to the bar, which starts and stops its sampler from it.
    // TearDown removes this observer before shutting the player down.
    token = base::NotificationCenter::defaultCenter().addObserver(
        media::kVideoPlayerPlaybackStateDidChangeNotification, player.get(),
        [this](const base::Notification&) { bar->playStateChanged(static_cast<int>(player->playbackState())); });
    window->addSubview(bar);
  }
  void TearDown() override {
    base::NotificationCenter::defaultCenter().removeObserver(token);
    player->shutdown();
    UITest::TearDown();
  }
  std::string clip;
  std::shared_ptr<media::VideoPlayer> player;
  std::shared_ptr<BarsRecorder> recorder;
  std::shared_ptr<MoviePlayerBottomBarView> bar;
  base::NotificationCenter::Token token;
};

TEST_F(PlayerBarsTest, TheSamplerRunsWhilePlayingAndHandsOverThePosition) {
  EXPECT_TRUE(bar->sendBarrageButton()->isHidden());
  EXPECT_FALSE(bar->isSampling());
  // A seek before the clip is prepared is refused with the loading notice.
  bar->progressView()->setValue(1.5);
  bar->progressView()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_DOUBLE_EQ(bar->progressView()->value(), 0);
  EXPECT_EQ(ui::ProgressHUD::HUDForView(window)->labelText(), "视频正在加载中,请稍后再试");
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0);

  player->prepareToPlay();
  player->play();
  ASSERT_TRUE(runUntil([&] { return player->isPlaying(); }));
  EXPECT_FALSE(bar->sendBarrageButton()->isHidden());
  EXPECT_TRUE(bar->isSampling());
  // Positions from before playback are cleared, so the two half-second steps give exactly two
  // samples, near 0.5 and 1.0.
  recorder->positions.clear();
  advance(0.5);
  advance(0.5);
  ASSERT_EQ(recorder->positions.size(), 2u);
  EXPECT_NEAR(recorder->positions[0], 0.5, 0.05);
  EXPECT_NEAR(recorder->positions[1], 1.0, 0.05);
  EXPECT_EQ(bar->totalDurationLabel()->text(), "00:02");
  EXPECT_EQ(bar->readDurationLabel()->text(), "00:01");
  EXPECT_DOUBLE_EQ(bar->progressView()->maximumValue(), player->duration());
  EXPECT_FALSE(bar->progressView()->isHidden());

  // The play button flips at once, before anything happens to the video; pausing stops the
  // sampler.
  bar->playButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(recorder->playTaps, std::vector<bool>{true});
  // Pausing reaches the bar through the notification once the loop runs idle. After that, two more
  // seconds produce no samples.
  player->pause();
  runUntilIdle();
  EXPECT_FALSE(bar->isSampling());
  advance(2);
  EXPECT_EQ(recorder->positions.size(), 2u);

  // A seek once prepared moves the player and starts it again.
  bar->progressView()->setValue(1.5);
  bar->progressView()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_NEAR(player->currentPlaybackTime(), 1.5, 0.01);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(bar->playButton()->isSelected());
}

TEST_F(PlayerBarsTest, TheInputBarSendsItsTextOnReturn) {
  // The input starts hidden above the top edge and is shown by becoming first responder.
  auto input = MoviePlayerBarrageInputView::make(ui::Rect(0, -50, 667, 50));
  input->setHidden(true);
  input->delegate = recorder;
  window->addSubview(input);
  EXPECT_EQ(input->inputTextField()->placeholder(), "来吐槽两句吧！");
  input->becomeFirstResponderForInputTextField();
  EXPECT_FALSE(input->isHidden());
  EXPECT_TRUE(input->inputTextField()->isFirstResponder());
  input->inputTextField()->setText("前方高能");
  // Return hands the text to the delegate; finishSend then clears the field, hides the view and
  // resigns the keyboard.
  input->shouldReturn(*input->inputTextField());
  EXPECT_EQ(recorder->sent, std::vector<std::string>{"前方高能"});
  input->finishSend();
  EXPECT_EQ(input->inputTextField()->text(), "");
  EXPECT_TRUE(input->isHidden());
  EXPECT_FALSE(input->inputTextField()->isFirstResponder());
}

}  // namespace
