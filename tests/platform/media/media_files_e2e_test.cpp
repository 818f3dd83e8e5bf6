#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/media/audio/audio_player.h"
#include "platform/media/video/video_player.h"
#include "platform/net/transport.h"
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
  ASSERT_TRUE(runUntil([&] { return player->isPreparedToPlay() || finished != -1; }));
  ASSERT_TRUE(player->isPreparedToPlay());
  EXPECT_NEAR(player->duration(), 2.0, 0.05);
  EXPECT_EQ(player->naturalSize(), (ui::Size{128, 72}));
  advance(1);
  auto frame = player->currentFrame();
  ASSERT_TRUE(frame);
  EXPECT_GT(player->playableDuration(), 0);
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
  base::NotificationCenter::defaultCenter().removeObserver(token);
  base::NotificationCenter::defaultCenter().removeObserver(missingToken);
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
  EXPECT_DOUBLE_EQ((*player.value)->duration(), 1.5);
}

}  // namespace
