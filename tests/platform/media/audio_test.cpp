/*
 * Tests audio recording, playback, the audio session and the proximity sensor against the
 * fixture's simulated clock, which `advance` moves forward. RecorderEvents and PlayerEvents store
 * delegate callbacks so the tests can check them later. AudioTest builds each recorder only after
 * granting record permission and setting the Record category. le32 reads fields from the WAV
 * header the recorder writes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/sandbox.h"
#include "platform/media/audio/audio_player.h"
#include "platform/media/audio/audio_recorder.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/sample_source.h"
#include "platform/media/audio/sound_output.h"
#include "platform/media/device/proximity_sensor.h"
#include "tests/support/fixture.h"

namespace {

using namespace media;

// Counts finish callbacks, keeps the success flag of the latest one and collects every encode
// error.
struct RecorderEvents : AudioRecorderDelegate {
  int finished = 0;
  bool success = false;
  std::vector<base::Error> errors;
  void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override {
    ++finished;
    success = ok;
  }
  void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const base::Error& e) override { errors.push_back(e); }
};

struct PlayerEvents : AudioPlayerDelegate {
  std::vector<double> finishedAt;
  // Stores the clock time of each finish so a test can measure how much simulated time passed
  // before it.
  void audioPlayerDidFinishPlaying(AudioPlayer&, bool) override { finishedAt.push_back(base::Clock::monotonic()); }
};

class AudioTest : public test::KestrelTest {
 protected:
  std::shared_ptr<AudioSession> session;
  void SetUp() override {
    KestrelTest::SetUp();
    session = AudioSession::sharedInstance();
  }
  std::string path() { return base::files::join(base::Sandbox::library(), "MySound.wav"); }

  // Recording needs granted permission and a record-capable category; setCategory returns an error
  // that is empty on success, hence EXPECT_FALSE.
  std::shared_ptr<AudioRecorder> makeRecorder(AudioRecorderSettings settings = {}) {
    session->setRecordPermission(RecordPermission::Granted);
    EXPECT_FALSE(session->setCategory(AudioCategory::Record));
    auto made = AudioRecorder::create(path(), settings);
    EXPECT_TRUE(made);
    return *made.value;
  }
};

// Builds a little-endian 32-bit value from four bytes starting at `at`, for example 0x80 0x3E 0x00
// 0x00 gives 16000. The top byte is widened to uint32 before the shift by 24 so a value above 0x7f
// does not shift into an int's sign bit.
std::uint32_t le32(const std::string& d, size_t at) {
  return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8) |
         (static_cast<unsigned char>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24);
}

TEST_F(AudioTest, RecordedWaveHasTheHeaderAndLengthOfTheRecording) {
  Microphone::setSource(SampleSource::tone(440, 0.5));
  auto recorder = makeRecorder();
  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  ASSERT_TRUE(recorder->prepareToRecord());
  ASSERT_TRUE(recorder->record());
  advance(2.5);
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.5);
  recorder->setMeteringEnabled(true);
  recorder->updateMeters();
  // A sine of amplitude 0.5 has an RMS of 0.5/√2, about 0.354, giving roughly -9.03 dB average;
  // its peak of 0.5 gives about -6.02 dB.
  EXPECT_NEAR(recorder->averagePowerForChannel(0), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.2);
  EXPECT_NEAR(recorder->peakPowerForChannel(0), 20 * std::log10(0.5), 0.2);
  recorder->stop();
  EXPECT_EQ(recorder->currentTime(), 0);
  runUntilIdle();
  EXPECT_EQ(events->finished, 1);
  EXPECT_TRUE(events->success);

  auto data = base::files::read(path());
  ASSERT_TRUE(data);
  // The header checks below show 16000 Hz mono 16-bit output, so 2.5 s × 16000 × 2 bytes is 80000
  // data bytes, plus the 44-byte header makes 80044.
  ASSERT_EQ(data->size(), 44u + 2.5 * 16000 * 2);
  EXPECT_EQ(data->substr(0, 4), "RIFF");
  // The RIFF size field excludes its own 8-byte chunk header: 80044 - 8 = 80036.
  EXPECT_EQ(le32(*data, 4), data->size() - 8);
  EXPECT_EQ(data->substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(*data, 20) & 0xffff, 1u);        // linear PCM
  EXPECT_EQ(le32(*data, 20) >> 16, 1u);           // one channel
  EXPECT_EQ(le32(*data, 24), 16000u);             // sample rate
  EXPECT_EQ(le32(*data, 28), 32000u);             // bytes a second
  // The low half holds the 2-byte frame size (block align) and the high half holds 16 bits per
  // sample.
  EXPECT_EQ(le32(*data, 32), (16u << 16) | 2u);   // 16 bits, 2-byte frames
  EXPECT_EQ(data->substr(36, 4), "data");
  EXPECT_EQ(le32(*data, 40), 80000u);
  auto pcm = decodeWAV(*data);
  ASSERT_TRUE(pcm);
  EXPECT_DOUBLE_EQ(pcm.value->duration(), 2.5);
  // Sample 10 lies at t = 10/16000 s on the 440 Hz tone.
  EXPECT_NEAR(pcm.value->samples[10], 0.5 * std::sin(2 * M_PI * 440 * 10 / 16000.0), 1e-3);
}

TEST_F(AudioTest, RecordForDurationStopsByItselfAndPauseHoldsTheClock) {
  auto recorder = makeRecorder({{8000, 2, 8, false}});
  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  // Recording runs 1 s, then a 10 s pause that does not count, then 1.9 s more: 2.9 s in total, so
  // it is still recording. The next 0.2 s passes 3 s, so it stops and finishes exactly once, and
  // the file holds exactly 3 s.
  ASSERT_TRUE(recorder->recordForDuration(3));
  advance(1);
  recorder->pause();
  advance(10);  // paused time does not count
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 1);
  ASSERT_TRUE(recorder->record());
  advance(1.9);
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(events->finished, 0);
  advance(0.2);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(events->finished, 1);
  auto pcm = decodeWAV(*base::files::read(path()));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm.value->format.channels, 2);
  EXPECT_DOUBLE_EQ(pcm.value->duration(), 3);
}

TEST_F(AudioTest, RecordingNeedsTheRecordCategoryAndPermission) {
  auto recorder = makeRecorder();
  // The Playback category refuses to record; PlayAndRecord is accepted but still refuses while
  // permission is Denied.
  ASSERT_FALSE(session->setCategory(AudioCategory::Playback));
  EXPECT_FALSE(recorder->record());
  ASSERT_FALSE(session->setCategory(AudioCategory::PlayAndRecord));
  session->setRecordPermission(RecordPermission::Denied);
  EXPECT_FALSE(recorder->record());
  session->setRecordPermission(RecordPermission::Granted);
  EXPECT_TRUE(recorder->record());

  // create rejects each of these three settings with kAudioErrorUnsupportedFormat: a 12-bit depth,
  // the second settings field set to true, and a zero sample rate.
  for (auto settings : {AudioRecorderSettings{{16000, 1, 12, false}}, AudioRecorderSettings{{16000, 1, 16, false}, true},
                        AudioRecorderSettings{{0, 1, 16, false}}}) {
    auto bad = AudioRecorder::create(path(), settings);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error->code, kAudioErrorUnsupportedFormat);
  }
}

TEST_F(AudioTest, UnwritableFileReportsAnEncodeErrorAndAFailedFinish) {
  session->setRecordPermission(RecordPermission::Granted);
  ASSERT_FALSE(session->setCategory(AudioCategory::Record));
  std::string folder = base::files::join(root(), "clips");
  auto recorder = *AudioRecorder::create(base::files::join(folder, "clip.wav"), {}).value;
  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  ASSERT_TRUE(recorder->record());
  advance(1);
  // Replacing the folder with a plain file makes the write on stop fail. The test expects one
  // kAudioErrorFile encode error and a finish callback with success false.
  ASSERT_TRUE(base::files::remove(folder));  // the folder goes away while recording
  ASSERT_TRUE(base::files::writeAtomic(folder, "x"));
  recorder->stop();
  runUntilIdle();
  ASSERT_EQ(events->errors.size(), 1u);
  EXPECT_EQ(events->errors[0].code, kAudioErrorFile);
  EXPECT_EQ(events->finished, 1);
  EXPECT_FALSE(events->success);

  // A regular file used as the parent directory lets create succeed, but record then fails.
  std::string blocker = base::files::join(root(), "file");
  ASSERT_TRUE(base::files::writeAtomic(blocker, "x"));
  auto blocked = *AudioRecorder::create(base::files::join(blocker, "clip.wav"), {}).value;
  EXPECT_FALSE(blocked->record());  // the file cannot even be created
}

TEST_F(AudioTest, PermissionIsAnsweredOnAnotherThreadAndRemembered) {
  // The permission callback runs off the main thread, so everything it writes is atomic.
  session->setUserAnswer(false);
  std::atomic<int> answers{0};
  std::atomic<bool> onMain{true}, granted{true};
  session->requestRecordPermission([&](bool ok) {
    onMain = base::RunLoop::isMainThread();
    granted = ok;
    ++answers;
  });
  ASSERT_TRUE(runUntil([&] { return answers == 1; }));
  EXPECT_FALSE(onMain);
  EXPECT_FALSE(granted);
  // Once the user has been asked, a later request returns the remembered Denied even though the
  // simulated answer has changed to yes.
  session->setUserAnswer(true);  // asked once: the first answer stays
  session->requestRecordPermission([&](bool ok) {
    granted = ok;
    ++answers;
  });
  ASSERT_TRUE(runUntil([&] { return answers == 2; }));
  EXPECT_FALSE(granted);
  EXPECT_EQ(session->recordPermission(), RecordPermission::Denied);
}

TEST_F(AudioTest, SessionFailuresAndRoutes) {
  // Only the next category change fails: the category stays SoloAmbient, and the retry right after
  // succeeds.
  session->failNextCategoryChange(base::Error("session", 561017449, "busy"));
  auto error = session->setCategory(AudioCategory::Record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 561017449);
  EXPECT_EQ(session->category(), AudioCategory::SoloAmbient);
  EXPECT_FALSE(session->setCategory(AudioCategory::Record));

  // PlayAndRecord routes output to the receiver by default; the speaker override lasts only until
  // the category is set again.
  ASSERT_FALSE(session->setCategory(AudioCategory::PlayAndRecord));
  EXPECT_EQ(session->currentOutput(), AudioOutput::Receiver);
  session->overrideOutputAudioPort(AudioPortOverride::Speaker);
  EXPECT_EQ(session->currentOutput(), AudioOutput::Speaker);
  ASSERT_FALSE(session->setCategory(AudioCategory::PlayAndRecord));  // a new category drops the override
  EXPECT_EQ(session->currentOutput(), AudioOutput::Receiver);
}

TEST_F(AudioTest, PlayerFinishesAtTheClipsEndOnTheClock) {
  // 12000 samples at 8000 Hz mono last 1.5 s.
  PCMBuffer clip{{8000, 1, 16, false}, std::vector<float>(12000, 0.25f)};  // 1.5 s
  std::string file = base::files::join(root(), "clip.wav");
  ASSERT_TRUE(base::files::writeAtomic(file, encodeWAV(clip)));
  auto player = *AudioPlayer::createWithContentsOfURL("file://" + file).value;
  auto events = std::make_shared<PlayerEvents>();
  player->setDelegate(events);
  EXPECT_DOUBLE_EQ(player->duration(), 1.5);
  double start = base::Clock::monotonic();

  ASSERT_TRUE(player->play());
  advance(0.5);
  player->pause();
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
  // Playing 0.5 s, pausing 5 s and then resuming for the remaining 1.0 s puts the end at 6.5 s.
  // The callback is stamped at that moment, not at the 6.51 s the advances reach.
  advance(5);
  EXPECT_TRUE(events->finishedAt.empty());
  // The volume is clamped to 1.0.
  player->setVolume(3);
  EXPECT_EQ(player->volume(), 1.0f);
  ASSERT_TRUE(player->play());  // resumes at 0.5
  advance(0.99);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(events->finishedAt.empty());
  advance(0.02);
  ASSERT_EQ(events->finishedAt.size(), 1u);
  EXPECT_DOUBLE_EQ(events->finishedAt[0] - start, 6.5);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentTime(), 0);

  // Each play stretch is logged as one segment: from the start to 0.5, then from 0.5 to 1.5.
  auto played = SoundOutput::played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_DOUBLE_EQ(played[0].to, 0.5);
  EXPECT_DOUBLE_EQ(played[1].from, 0.5);
  EXPECT_DOUBLE_EQ(played[1].to, 1.5);
}

TEST_F(AudioTest, PlayerRefusesBadClipsAndTheRecordCategory) {
  EXPECT_FALSE(AudioPlayer::createWithData("not a clip"));
  // A header cut off after "WAVEfmt " (16 bytes) is rejected, as are non-WAV data and a path to a
  // file that does not exist.
  EXPECT_FALSE(AudioPlayer::createWithData(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)));
  EXPECT_FALSE(AudioPlayer::createWithContentsOfURL(base::files::join(root(), "missing.wav")));
  auto player = *AudioPlayer::createWithData(encodeWAV({{8000, 1, 16, false}, std::vector<float>(800)})).value;
  // A player refuses to play under the Record category and plays under Playback.
  ASSERT_FALSE(session->setCategory(AudioCategory::Record));
  EXPECT_FALSE(player->play());
  ASSERT_FALSE(session->setCategory(AudioCategory::Playback));
  EXPECT_TRUE(player->play());
}

TEST_F(AudioTest, WaveCodecRoundTripsEveryDepth) {
  std::vector<float> samples{0.0f, 0.5f, -0.5f, 0.999f, -1.0f, 0.25f};
  for (auto format : {PCMFormat{8000, 1, 8, false}, PCMFormat{8000, 2, 16, false}, PCMFormat{22050, 3, 24, false},
                      PCMFormat{44100, 2, 32, false}, PCMFormat{48000, 1, 32, true}}) {
    SCOPED_TRACE(format.bitDepth);
    auto decoded = decodeWAV(encodeWAV({format, samples}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value->format.channels, format.channels);
    ASSERT_EQ(decoded.value->samples.size(), samples.size());
    // A tolerance of 0.01 covers the coarsest quantization here: the 8-bit step of 1/128, about
    // 0.0078.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(decoded.value->samples[i], samples[i], 0.01);
  }
  // A truncated data chunk gives what is there.
  std::string wav = encodeWAV({{8000, 1, 16, false}, std::vector<float>(100)});
  // One hundred silent 16-bit mono samples cut to the 44-byte header plus 51 data bytes give 25
  // whole 2-byte frames; the odd last byte is dropped.
  auto cut = decodeWAV(std::string_view(wav).substr(0, 44 + 51));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut.value->frames(), 25);
}

TEST_F(AudioTest, ProximityReportsOnlyWhileMonitoring) {
  auto sensor = ProximitySensor::shared();
  int changes = 0;
  auto token = base::NotificationCenter::defaultCenter().addObserver(kProximityStateDidChangeNotification, nullptr,
                                                                      [&](const base::Notification&) { ++changes; });
  // Before monitoring, a near reading leaves state false and posts nothing. Enabling monitoring
  // picks up near (change 1), then false (2), then true (3), and disabling reports false (4).
  sensor->simulateNear(true);
  EXPECT_FALSE(sensor->state());
  EXPECT_EQ(changes, 0);
  sensor->setMonitoringEnabled(true);
  EXPECT_TRUE(sensor->state());
  sensor->simulateNear(false);
  sensor->simulateNear(true);
  sensor->setMonitoringEnabled(false);
  EXPECT_FALSE(sensor->state());
  EXPECT_EQ(changes, 4);
  base::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
