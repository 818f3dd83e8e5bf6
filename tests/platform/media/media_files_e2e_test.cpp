/*
 * Plays media served by the network services fixture's "media" host. Video tests create a
 * VideoPlayer for a URL and watch the default NotificationCenter for its finish notification,
 * reading the reason and error. The clock is advanced to drive loading and playback. One test also
 * injects a Truncate fault into the host's replies. The audio test downloads a WAV with a raw
 * request and hands the body to AudioPlayer.
 */
#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/media/audio/audio_player.h"
#include "platform/media/video/video_player.h"
#include "platform/net/transport.h"
#include "services/core/faults.h"
#include "tests/platform/net/services_fixture.h"

namespace {

using namespace media;

class MediaFilesTest : public test::NetServicesTest {};

TEST_F(MediaFilesTest, TheSeedVideoPlaysOverHTTP) {
  auto player = VideoPlayer::create(base("media") + "media/clip.mp4");
  int finished = -1;
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      kVideoPlayerPlaybackDidFinishNotification, player.get(),
      [&](const base::Notification& n) { finished = n.value<int>(kVideoPlayerPlaybackDidFinishReasonKey, -2); });
  player->prepareToPlay();
  player->play();
  // Waiting for either condition lets a failure to prepare end the wait early instead of running
  // until the timeout.
  ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay() || finished != -1; }));
  ASSERT_TRUE(player->isPreparedToPlay());
  EXPECT_NEAR(player->duration(), 2.0, 0.05);
  EXPECT_EQ(player->naturalSize(), (ui::Size{128, 72}));
  advance(1);
  auto frame = player->currentFrame();
  ASSERT_TRUE(frame);
  EXPECT_GT(player->playableDuration(), 0);
  // One second plus 1.1 seconds is 2.1 s in total, past the clip's 2.0 s duration, so the end of
  // playback has been reported.
  advance(1.1);
  EXPECT_EQ(finished, static_cast<int>(VideoFinishReason::PlaybackEnded));

  auto missing = VideoPlayer::create(base("media") + "media/none.mp4");
  int reason = -1;
  auto missingToken = base::NotificationCenter::defaultCenter().addObserver(
      kVideoPlayerPlaybackDidFinishNotification, missing.get(),
      [&](const base::Notification& n) { reason = n.value<int>(kVideoPlayerPlaybackDidFinishReasonKey, -2); });
  missing->prepareToPlay();
  ASSERT_TRUE(runUntil([&] { return reason != -1; }));
  EXPECT_EQ(reason, static_cast<int>(VideoFinishReason::PlaybackError));
  // The observers capture locals by reference, so they are removed before those locals go out of
  // scope.
  base::NotificationCenter::defaultCenter().removeObserver(token);
  base::NotificationCenter::defaultCenter().removeObserver(missingToken);
}

// Every sample video of the media host plays to its end as the player's view reads it: after a
// seek back to the start (a replay, the progress bar dragged back), and when the reply breaks off
// half way (the rest is asked for from where it broke off).
TEST_F(MediaFilesTest, EverySampleVideoPlaysToItsEndAfterASeekBackAndABrokenReply) {
  for (const char* name : {"video-1.mp4", "video-2.mp4", "clip.mp4"}) {
    for (bool broken : {false, true}) {
      SCOPED_TRACE(std::string(name) + (broken ? ", the reply broken off" : ""));
      // The fault applies to the media host, so this player's reply is cut short.
      if (broken) services_->injectFault("media", {services::Fault::Kind::Truncate, 1, ""});
      auto player = VideoPlayer::create(base("media") + "media/" + name);
      int finished = -1;
      std::string error;
      auto token = base::NotificationCenter::defaultCenter().addObserver(
          kVideoPlayerPlaybackDidFinishNotification, player.get(), [&](const base::Notification& n) {
            finished = n.value<int>(kVideoPlayerPlaybackDidFinishReasonKey, -2);
            error = n.value<std::string>(kVideoPlayerPlaybackErrorKey, "");
          });
      player->prepareToPlay();
      player->play();
      ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay() || finished != -1; }));
      ASSERT_GT(player->duration(), 1);
      bool sought = false;
      // The loop is capped at 200 steps of 0.25 s, which is 50 s of clock time, so a player that
      // never finishes fails instead of looping forever.
      for (int frames = 0; finished == -1 && frames < 200; ++frames) {
        advance(0.25);
        // Each step reads a frame, the way the player's view would.
        player->currentFrame();
        // The seek back happens only once, at the first step past halfway, so the clip then has to
        // play right through to finish.
        if (!sought && player->currentPlaybackTime() > player->duration() / 2) {
          sought = true;
          player->setCurrentPlaybackTime(0);
        }
      }
      EXPECT_TRUE(sought);
      EXPECT_EQ(finished, static_cast<int>(VideoFinishReason::PlaybackEnded)) << error;
      base::NotificationCenter::defaultCenter().removeObserver(token);
    }
  }
}

TEST_F(MediaFilesTest, VoiceClipsDownloadAndPlay) {
  net::Request request;
  request.url = base("media") + "media/voice-2.wav";
  std::optional<net::RawReply> reply;
  net::sendRawRequest(request, [&](const net::RawReply& r) { reply = r; });
  ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
  ASSERT_EQ(reply->response.statusCode, 200);
  EXPECT_EQ(reply->response.mimeType(), "audio/wav");
  auto player = AudioPlayer::createWithData(reply->body);
  ASSERT_TRUE(player);
  // The exact 1.5 s shows the WAV body arrived whole.
  EXPECT_DOUBLE_EQ((*player.value)->duration(), 1.5);
}

}  // namespace
