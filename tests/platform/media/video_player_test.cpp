/*
 * Drives VideoPlayer over a two-second test-pattern clip written in SetUp, stepping virtual time
 * with advance and checking states, frames and notifications. observe registers for four of the
 * player's notifications and logs each as a short label, with the playback state or finish reason
 * appended; TearDown removes each registration. frameIndexOf turns the pattern's grey level back
 * into a frame number, so positions can be checked from the pictures alone.
 */
#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/video/video_player.h"
#include "tests/support/fixture.h"

namespace {

using namespace media;

class VideoPlayerTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    clip = base::files::join(root(), "clip.mp4");
    auto error = writeTestPatternClip(clip, 2.0);
    // writeTestPatternClip returns an error only on failure.
    ASSERT_FALSE(error) << error->debugDescription();
  }
  void TearDown() override {
    // Removes every registration, so no block holding this fixture outlives the test.
    for (auto& token : tokens) base::NotificationCenter::defaultCenter().removeObserver(token);
    KestrelTest::TearDown();
  }

  // Records the player's notifications as short names, with the playback state at the time.
  void observe(const std::shared_ptr<VideoPlayer>& player) {
    const std::pair<const char*, const char*> names[] = {
        {kVideoPlayerPreparedToPlayDidChangeNotification, "prepared"},
        {kVideoPlayerLoadStateDidChangeNotification, "load"},
        {kVideoPlayerPlaybackStateDidChangeNotification, "state"},
        {kVideoPlayerPlaybackDidFinishNotification, "finish"}};
    for (auto [name, label] : names) {
      std::string tag = label;
      tokens.push_back(base::NotificationCenter::defaultCenter().addObserver(
          name, player.get(), [this, tag, player = player.get()](const base::Notification& n) {
            std::string entry = tag;
            // The expected logs show state1 after play, state2 after pause and state0 when
            // stopped.
            if (tag == "state") entry += std::to_string(static_cast<int>(player->playbackState()));
            // The reason is -1 when the key is missing; the tests expect 0 at the end of the clip
            // and 1 for bad input.
            if (tag == "finish") entry += std::to_string(n.value<int>(kVideoPlayerPlaybackDidFinishReasonKey, -1));
            events.push_back(entry);
          }));
    }
  }

  // Which frame of the test pattern is on screen: frame i has the luma 16 + 4i, which is
  // the grey 4i * 255 / 219 in RGB.
  static int frameIndexOf(const ui::ImagePtr& frame) {
    if (!frame) return -1;
    // Reads the green channel of the top-right pixel, which serves because the pattern is grey.
    int grey = frame->pixel(frame->bitmap().width() - 1, 0).g;
    // Inverts the formula: frame 12 has grey 4 * 12 * 255 / 219 = 55.9, stored as 56, and 56 * 219
    // / 255 / 4 = 12.02 rounds back to 12.
    return static_cast<int>(std::lround(grey * 219.0 / 255.0 / 4.0));
  }

  std::string clip;
  std::vector<std::string> events;
  std::vector<base::NotificationCenter::Token> tokens;
};

TEST_F(VideoPlayerTest, PlaysAGeneratedClipWithStatesNotificationsAndASeek) {
  auto player = VideoPlayer::create(clip);
  observe(player);
  player->prepareToPlay();
  // A play call before preparation is kept; prepared, load and state1 arrive once preparation
  // ends.
  player->play();  // before prepared: starts once it is
  EXPECT_FALSE(player->isPreparedToPlay());
  ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "load", "state1"}));
  EXPECT_NEAR(player->duration(), 2.0, 0.05);
  EXPECT_DOUBLE_EQ(player->playableDuration(), player->duration());
  EXPECT_EQ(player->loadState(), VideoLoadState::Playable | VideoLoadState::PlaythroughOK);
  EXPECT_EQ(player->naturalSize(), (ui::Size{64, 48}));
  EXPECT_EQ(frameIndexOf(player->currentFrame()), 0);

  // Half a second of playing moves the position exactly 0.5 and the picture to frame 12.
  advance(0.5);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.5);
  EXPECT_EQ(frameIndexOf(player->currentFrame()), 12);
  player->pause();
  // While paused, passing time leaves the position unchanged.
  advance(3);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.5);

  // A seek updates currentFrame at once, without a loop turn.
  player->setCurrentPlaybackTime(1.2);  // forward
  EXPECT_EQ(frameIndexOf(player->currentFrame()), 30);
  player->setCurrentPlaybackTime(0.2);  // and back
  EXPECT_EQ(frameIndexOf(player->currentFrame()), 5);
  player->play();
  // From 0.2 this stops 0.01 short of the end, and 0.02 more crosses it, ending on the last frame,
  // 49, in the Stopped state with finish reason 0.
  advance(player->duration() - 0.2 - 0.01);
  EXPECT_TRUE(player->isPlaying());
  advance(0.02);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->playbackState(), VideoPlaybackState::Stopped);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "load", "state1", "state2", "state1", "state0", "finish0"}));
  EXPECT_EQ(frameIndexOf(player->currentFrame()), 49);

  // play at the end restarts from 0.
  player->play();  // from the end starts again
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0);
  player->stop();
  // After shutdown the frame is released and the last logged state stays state0.
  player->shutdown();
  advance(5);
  EXPECT_EQ(events.back(), "state0");
  EXPECT_EQ(player->currentFrame(), nullptr);
}

TEST_F(VideoPlayerTest, BadInputEndsWithThePlaybackErrorReason) {
  std::string junk = base::files::join(root(), "junk.mp4");
  ASSERT_TRUE(base::files::writeAtomic(junk, std::string(4096, 'x')));
  // Unreadable content and a missing file are each expected to log only finish1, never prepared or
  // a state change.
  for (const std::string& url : {junk, base::files::join(root(), "missing.mp4")}) {
    SCOPED_TRACE(url);
    // Each pass starts with fresh registrations and an empty log, so posts from the previous
    // player are not counted.
    for (auto& token : tokens) base::NotificationCenter::defaultCenter().removeObserver(token);
    tokens.clear();
    events.clear();
    auto player = VideoPlayer::create(url);
    observe(player);
    player->prepareToPlay();
    player->play();
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"finish1"}));
    EXPECT_FALSE(player->isPreparedToPlay());
    EXPECT_EQ(player->duration(), 0);
    EXPECT_EQ(player->currentFrame(), nullptr);
  }
}

TEST_F(VideoPlayerTest, InterruptionSuspendsAndResumes) {
  auto player = VideoPlayer::create(clip);
  player->prepareToPlay();
  ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay(); }));
  player->play();
  advance(0.5);
  // An interruption switches to Interrupted and holds the position through 5 seconds; when it
  // ends, playback resumes from 0.5, and 0.25 seconds more reaches 0.75.
  AudioSession::sharedInstance()->simulateInterruption(true);
  runUntilIdle();
  EXPECT_EQ(player->playbackState(), VideoPlaybackState::Interrupted);
  advance(5);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.5);
  AudioSession::sharedInstance()->simulateInterruption(false);
  runUntilIdle();
  EXPECT_TRUE(player->isPlaying());
  advance(0.25);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.75);
}

}  // namespace

#include "platform/media/video/video_view.h"
#include "platform/ui/render/renderer.h"

namespace {

TEST_F(VideoPlayerTest, TheViewDrawsTheFrameAtThePositionByTheScalingMode) {
  auto player = VideoPlayer::create(clip);
  player->prepareToPlay();
  ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay(); }));
  auto view = player->view();
  // view returns the same object on each call.
  EXPECT_EQ(view, player->view());
  // A 128 by 48 view around a 64 by 48 clip: fitting keeps scale 1 and centres the picture,
  // leaving 32-pixel black bars, so x = 5 is black and x = 64 lies in the picture.
  view->setFrame({0, 0, 128, 48});  // twice as wide as the clip
  player->setCurrentPlaybackTime(1.0);
  auto picture = ui::Renderer::render(*view, 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(5, 24), (ui::RGBA{0, 0, 0, 255}));  // fitted: black bars at the sides
  auto inside = picture->pixel(64, 24);
  // Reads the grey back as frameIndexOf does: 1.0 seconds shows frame 25.
  EXPECT_NEAR(inside.g * 219.0 / 255.0 / 4.0, 25, 1);  // frame 25 of the pattern
  // Fill scales by 2 to cover the view's width, so the pattern reaches x = 5 too.
  player->setScalingMode(VideoScalingMode::Fill);
  picture = ui::Renderer::render(*view, 1);
  EXPECT_NEAR(picture->pixel(5, 24).g * 219.0 / 255.0 / 4.0, 25, 1);
}

}  // namespace
