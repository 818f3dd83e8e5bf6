// The shared clip player's notifications as the voice bubbles hear them, and the raw PCM
// wrapper's WAVE files.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/audio/bh_audio_player_manager.h"
#include "kestrel/core/audio/pcm_to_wav.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/media/audio/wav.h"
#include "platform/media/device/proximity_sensor.h"
#include "tests/support/fixture.h"

namespace {

// Fixture that records every begin, finish and cancel notification from the default center as
// "name url" text in heard, with "-" when the notification carries no URL, so tests can compare
// the exact order of events.
class AudioPlayerManagerTest : public test::KestrelTest {
 protected:
  // Each observer token is kept so TearDown can remove the observer while the fixture, whose this
  // pointer the lambda captures, still exists.
  void SetUp() override {
    KestrelTest::SetUp();
    for (const char* name : {kAudioPlayerDidBeginNotification, kAudioPlayerDidFinishPlayingNotification,
                             kAudioPlayerDidCancelNotification}) {
      tokens.push_back(base::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const base::Notification& n) {
            heard.push_back(n.name + " " + audioPlayerNotificationUrl(n).value_or("-"));
          }));
    }
  }
  void TearDown() override {
    // Observers are removed before the base TearDown so no notification posted during teardown
    // reaches a lambda holding a dangling this.
    for (auto& token : tokens) base::NotificationCenter::defaultCenter().removeObserver(token);
    KestrelTest::TearDown();
  }
  // A mono 16 kHz clip of the given length, written under the test's folder.
  std::string clip(const std::string& name, double seconds) {
    // At 16000 frames per second a 2.0 s clip holds 32000 mono samples, all 0.25; the cast drops
    // any fractional frame.
    media::PCMBuffer buffer;
    buffer.format.sampleRate = 16000;
    buffer.format.channels = 1;
    buffer.samples.assign(static_cast<size_t>(seconds * 16000), 0.25f);
    const std::string path = root() + "/" + name + ".wav";
    // EXPECT rather than ASSERT because this helper returns a value; a failed write is reported
    // and the path is still returned.
    EXPECT_TRUE(base::files::writeAtomic(path, media::encodeWAV(buffer)));
    return path;
  }

  std::vector<base::NotificationCenter::Token> tokens;
  std::vector<std::string> heard;
};

// The manager is a shared instance, so state left by earlier calls in this test, such as the last
// clip, carries into each later expectation.
TEST_F(AudioPlayerManagerTest, EachNewClipCancelsTheOneBeforeAndOnlyOnePlays) {
  auto manager = BHAudioPlayerManager::sharedAudioPlayerManager();
  ASSERT_EQ(manager, BHAudioPlayerManager::sharedAudioPlayerManager());
  const std::string a = clip("a", 2.0), b = clip("b", 1.0);

  // Even the first play reports a cancel, with no URL, before a begins, so each play is preceded
  // by a cancel of whatever came before.
  manager->playWithContenFile(a);
  advance(0.5);
  manager->playWithContenFile(b);
  EXPECT_TRUE(manager->isPlaying());
  // b begins at 0.5 s and its 1.0 s runs out at 1.5 s, inside the 2.0 s reached here, while a's
  // 2.0 s would only end now and is never heard.
  advance(1.5);  // b plays to its end; a was stopped and never finishes
  EXPECT_FALSE(manager->isPlaying());
  EXPECT_FALSE(media::ProximitySensor::shared()->isMonitoringEnabled());
  EXPECT_EQ(heard, (std::vector<std::string>{"audioPlayerDidCancel -", "audioPlayerDidBegin " + a,
                                             "audioPlayerDidCancel " + a, "audioPlayerDidBegin " + b,
                                             "audioPlayerDidFinishPlaying " + b}));

  // Stop and pause act only on a playing clip; bytes that are no clip finish without beginning.
  heard.clear();
  // With nothing playing, stop and pause post nothing.
  manager->stop();
  manager->pause();
  EXPECT_TRUE(heard.empty());
  // Undecodable bytes first report a cancel of the previous clip, b here, then a finish with the
  // given URL and no begin; the second call cancels that URL and finishes with "-".
  manager->playWithContenData("not a wave file", std::string("http://media/voice/broken.wav"));
  manager->playWithContenData("still no wave", std::nullopt);
  EXPECT_EQ(heard, (std::vector<std::string>{"audioPlayerDidCancel " + b,
                                             "audioPlayerDidFinishPlaying http://media/voice/broken.wav",
                                             "audioPlayerDidCancel http://media/voice/broken.wav",
                                             "audioPlayerDidFinishPlaying -"}));

  // A playing clip stopped by a list that disappears reports its cancel once.
  manager->playWithContenFile(a);
  heard.clear();
  // Pausing a playing clip posts nothing; the next play then reports the paused clip a as
  // cancelled.
  manager->pause();
  EXPECT_FALSE(manager->isPlaying());
  EXPECT_TRUE(heard.empty());
  manager->playWithContenFile(b);
  manager->stop();
  // The second stop finds nothing playing, so b's cancel appears only once.
  manager->stop();
  EXPECT_EQ(heard, (std::vector<std::string>{"audioPlayerDidCancel " + a, "audioPlayerDidBegin " + b,
                                             "audioPlayerDidCancel " + b}));
}

TEST_F(AudioPlayerManagerTest, PcmToWavWrapsTheBytesBehindAWaveHeaderAndReportsFilesItCannotOpen) {
  std::string pcm;
  // Bytes cycle through 0 to 250, so any byte moved or dropped shows in the comparison below.
  for (int i = 0; i < 3000; ++i) pcm.push_back(static_cast<char>(i % 251));  // spans three copy blocks
  const std::string source = root() + "/voice.pcm", destination = root() + "/voice.wav";
  ASSERT_TRUE(base::files::writeAtomic(source, pcm));

  // The converter returns 0 on success and 1 when it cannot open either file.
  ASSERT_EQ(PcmToWav::a_law_pcm_to_wav(source, destination), 0);
  auto wav = base::files::read(destination);
  ASSERT_TRUE(wav);
  // The output is a 44-byte header followed by the input bytes unchanged.
  ASSERT_EQ(wav->size(), 44 + pcm.size());
  EXPECT_EQ(wav->substr(44), pcm);
  auto decoded = media::decodeWAV(*wav);
  ASSERT_TRUE(decoded) << decoded.error->debugDescription();
  // The header declares 16 kHz mono 8-bit audio, so 3000 bytes decode as 3000 frames.
  EXPECT_EQ(decoded.value->format.sampleRate, 16000);
  EXPECT_EQ(decoded.value->format.channels, 1);
  EXPECT_EQ(decoded.value->format.bitDepth, 8);
  EXPECT_EQ(decoded.value->frames(), 3000);

  // A missing source yields 1 and no output file is left behind.
  EXPECT_EQ(PcmToWav::a_law_pcm_to_wav(root() + "/missing.pcm", root() + "/out.wav"), 1);
  EXPECT_FALSE(base::files::exists(root() + "/out.wav"));
  // A destination whose folder does not exist also yields 1.
  EXPECT_EQ(PcmToWav::a_law_pcm_to_wav(source, root() + "/no/such/folder/out.wav"), 1);
}

}  // namespace
