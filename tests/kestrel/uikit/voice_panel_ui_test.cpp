// The voice recorder and player over the platform's microphone and loudspeaker, and the
// input panel's voice panel built on them: recording for a given time, playing back with
// the reports in order, the clip's life and the two panels' separate clips.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/audio/bh_audio_player.h"
#include "kestrel/core/audio/bh_audio_recorder.h"
#include "kestrel/uikit/voice/bh_recorder_panel.h"
#include "platform/base/files.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/sample_source.h"
#include "platform/media/audio/sound_output.h"
#include "platform/media/audio/wav.h"
#include "platform/media/device/proximity_sensor.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

using test::UIKitTest;

// Collects the recorder's reports: a tick with the elapsed seconds while recording, and the final
// length at the stop.
struct RecorderReports : BHAudioRecorderDelegate {
  std::vector<float> ticks;
  std::vector<float> finishes;
  void audioRecordStateChanged(float seconds) override { ticks.push_back(seconds); }
  void audioRecordFinish(float seconds) override { finishes.push_back(seconds); }
};

// Logs begin, finish and cancel as text with their URL, or "-" when there is none, so their order
// can be compared in one vector. Positions are the playback times reported.
struct PlayerReports : BHAudioPlayerDelegate {
  std::vector<std::string> events;
  std::vector<double> positions;
  void audioPlayerDidBeginWithUrl(const std::optional<std::string>& url) override {
    events.push_back("begin " + url.value_or("-"));
  }
  void audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& url) override {
    events.push_back("finish " + url.value_or("-"));
  }
  void audioPlayerDidCancelWithUrl(const std::optional<std::string>& url) override {
    events.push_back("cancel " + url.value_or("-"));
  }
  void audioPlayStateChanged(double seconds) override { positions.push_back(seconds); }
};

// Keeps each true or false report about whether the panel now holds a clip, and counts play
// starts.
struct PanelHost : BHRecorderPanelDelegate {
  std::vector<bool> recorded;
  int plays = 0;
  void didRecordAudioData(bool value) override { recorded.push_back(value); }
  void didRecorderBeginPlay() override { ++plays; }
};

class VoicePanelTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    // Every test's microphone hears this tone. The first test renders the same source to compare
    // against the recorded samples.
    media::Microphone::setSource(media::SampleSource::tone(440, 0.5));
  }

  // A recorder whose microphone permission has been answered and whose platform recorder exists.
  std::shared_ptr<BHAudioRecorder> readyRecorder() {
    // Creation returns before the platform recorder exists. Recording starts only after
    // hasRecorder holds, within runUntil's limit.
    auto recorder = BHAudioRecorder::create();
    EXPECT_TRUE(runUntil([&] { return recorder->hasRecorder(); }));
    return recorder;
  }

  std::shared_ptr<BHRecorderPanel> shownPanel(const std::shared_ptr<PanelHost>& host) {
    auto panel = BHRecorderPanel::recorderView();
    // Laid along the bottom of the 375 × 667 window, at the panel's own fixed height.
    panel->setFrame(ui::Rect(0, 667 - BHRecorderPanel::kHeight, 375, BHRecorderPanel::kHeight));
    panel->setDelegate(host);
    window->addSubview(panel);
    // Under a denied permission the panel is not waited on for a recorder; the refused-microphone
    // test expects none to appear.
    if (media::AudioSession::sharedInstance()->recordPermission() != media::RecordPermission::Denied) {
      EXPECT_TRUE(runUntil([&] { return panel->recorder()->hasRecorder(); }));
    }
    return panel;
  }

  void touch(const std::shared_ptr<ui::View>& view, ui::TouchPhase phase, ui::Point offset = {}) {
    // Uses touch id 0 for every call, so Began, Moved and Ended form one touch. The touch lands at
    // the view's screen point shifted by the offset.
    ui::Point at = ui::input::screenPoint(*view);
    ui::Application::shared()->sendTouches({{0, phase, ui::Point(at.x + offset.x, at.y + offset.y)}});
  }

  // Holds the record button for `seconds` and lets go inside it (or far outside).
  void holdRecordButton(const std::shared_ptr<BHRecorderPanel>& panel, double seconds, bool outside = false) {
    touch(panel->recordButton(), ui::TouchPhase::Began);
    // Waits for recording to begin before the clock advances, so the held time is all recorded
    // time.
    ASSERT_TRUE(runUntil([&] { return panel->recorder()->isRecording(); }));
    advance(seconds);
    if (outside) {
      // Moving 150 points up leaves the button before the release, taking the release-outside
      // path.
      touch(panel->recordButton(), ui::TouchPhase::Moved, ui::Point(0, -150));
      touch(panel->recordButton(), ui::TouchPhase::Ended, ui::Point(0, -150));
    } else {
      touch(panel->recordButton(), ui::TouchPhase::Ended);
    }
    runUntilIdle();
  }
};

TEST_F(VoicePanelTest, RecordsTheMicrophoneForTheTimeHeldAndPlaysItBackWithReportsInOrder) {
  auto recorder = readyRecorder();
  auto reports = std::make_shared<RecorderReports>();
  recorder->setDelegate(reports);

  // Starting into the recorder's own path switches the shared session to the Record category.
  ASSERT_TRUE(recorder->startRecordWithPath(recorder->recordPath()));
  EXPECT_EQ(media::AudioSession::sharedInstance()->category(), media::AudioCategory::Record);
  // 3.05 s fits 30 ticks at 0.1 s; the extra 0.05 s lets the 3.0 tick fire before the stop.
  advance(3.05);
  bool completed = false;
  recorder->stopRecordWithCompletionBlock([&] { completed = true; });
  runUntilIdle();

  EXPECT_TRUE(completed);
  ASSERT_EQ(reports->ticks.size(), 30u);  // every 0.1 s
  EXPECT_NEAR(reports->ticks.front(), 0.1f, 1e-4);
  EXPECT_NEAR(reports->ticks.back(), 3.0f, 1e-4);
  ASSERT_EQ(reports->finishes.size(), 1u);
  EXPECT_NEAR(reports->finishes[0], 3.0f, 1e-4);
  advance(1.0);
  EXPECT_EQ(reports->ticks.size(), 30u) << "no ticks after the stop";

  // The file holds exactly the microphone's three seconds: 16 kHz mono 16-bit PCM.
  auto bytes = base::files::read(recorder->recordPath());
  ASSERT_TRUE(bytes);
  auto clip = media::decodeWAV(*bytes);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.value->format.sampleRate, 16000);
  EXPECT_EQ(clip.value->format.channels, 1);
  EXPECT_EQ(clip.value->format.bitDepth, 16);
  // 48800 frames is 3.05 s × 16000, the whole time advanced before the stop. Only the first 48000
  // frames, 3 s, are compared with the tone rendered from time 0, at a start, a middle and the
  // last index.
  ASSERT_EQ(clip.value->frames(), 48800);
  std::vector<float> expected;
  media::SampleSource::tone(440, 0.5)->render(0, 48000, 16000, 1, expected);
  for (size_t i : {size_t{1}, size_t{4000}, size_t{47999}}) EXPECT_NEAR(clip.value->samples[i], expected[i], 1e-3) << i;

  auto player = BHAudioPlayer::create();
  auto heard = std::make_shared<PlayerReports>();
  player->setDelegate(heard);
  // Playing turns on proximity monitoring and routes the sound to the loudspeaker.
  player->playWithContenFile(recorder->recordPath());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(media::ProximitySensor::shared()->isMonitoringEnabled());
  EXPECT_EQ(media::AudioSession::sharedInstance()->currentOutput(), media::AudioOutput::Speaker);
  advance(1.0);
  // Held to the ear the sound moves to the earpiece, and back when taken away.
  media::ProximitySensor::shared()->simulateNear(true);
  runUntilIdle();
  EXPECT_EQ(media::AudioSession::sharedInstance()->currentOutput(), media::AudioOutput::Receiver);
  media::ProximitySensor::shared()->simulateNear(false);
  runUntilIdle();
  EXPECT_EQ(media::AudioSession::sharedInstance()->currentOutput(), media::AudioOutput::Speaker);
  // 1 + 2.5 = 3.5 s covers the 3.05-second clip. At least 55 rising positions, none past the
  // clip's length, show the position timer ran through to the end.
  advance(2.5);

  const std::string url = recorder->recordPath();
  EXPECT_EQ(heard->events, (std::vector<std::string>{"begin " + url, "finish " + url}));
  ASSERT_GE(heard->positions.size(), 55u);
  EXPECT_TRUE(std::is_sorted(heard->positions.begin(), heard->positions.end()));
  EXPECT_LE(heard->positions.back(), 3.05 + 1e-9);
  EXPECT_FALSE(media::ProximitySensor::shared()->isMonitoringEnabled());
  const size_t ticks = heard->positions.size();
  advance(1.0);
  EXPECT_EQ(heard->positions.size(), ticks) << "no position timer left after the end";

  // A stop reports the cancel; a clip that cannot be opened finishes without beginning.
  heard->events.clear();
  // A stop after the clip has ended still reports a cancel with the last URL. Data that does not
  // decode reports a finish with the given URL and no begin, and leaves nothing playing.
  player->stop();
  player->playWithContenData("not a wave file", std::string("clip://broken"));
  EXPECT_EQ(heard->events, (std::vector<std::string>{"cancel " + url, "finish clip://broken"}));
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VoicePanelTest, AStartTheSessionRefusesShowsTheSessionNoticeAndRecordsNothing) {
  auto recorder = readyRecorder();
  // Makes the next category change fail with this error, so the start fails before any recording
  // begins.
  media::AudioSession::sharedInstance()->failNextCategoryChange(base::Error("AVAudioSessionErrorDomain", 560557684));
  EXPECT_FALSE(recorder->startRecordWithPath(recorder->recordPath()));
  EXPECT_FALSE(recorder->isRecording());
  // The session's refusal is told in a text notice over the window: too long for the label,
  // it is the detail.
  auto notices = [&] {
    std::vector<std::string> texts;
    for (const auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view);
      if (!hud || hud->isHidden()) continue;
      texts.push_back(hud->labelText().value_or("") + "|" + hud->detailsLabelText().value_or(""));
    }
    return texts;
  };
  EXPECT_EQ(notices(), std::vector<std::string>{"|audioSession: AVAudioSessionErrorDomain 560557684 {}"});
  advance(1.0);
  EXPECT_FALSE(recorder->isRecording());
  // Nor does it record into a file that is not its own (and says nothing more).
  EXPECT_FALSE(recorder->startRecordWithPath(root() + "/elsewhere.wav"));
  EXPECT_FALSE(base::files::exists(root() + "/elsewhere.wav"));
  EXPECT_LE(notices().size(), 1u);
}

TEST_F(VoicePanelTest, HoldingTheButtonKeepsTheClipAndPlayPauseResumeReportEachStart) {
  auto host = std::make_shared<PanelHost>();
  auto panel = shownPanel(host);
  EXPECT_EQ(panel->status(), BHRecorderPanel::kIdle);
  EXPECT_EQ(panel->desLabel()->text(), "长按录音");

  // 5.05 s held shows as 00:05, and the host gets a single true.
  holdRecordButton(panel, 5.05);
  EXPECT_EQ(panel->status(), BHRecorderPanel::kClipReady);
  EXPECT_EQ(panel->desLabel()->text(), "点击播放");
  EXPECT_EQ(panel->timeLabel()->text(), "00:05");
  EXPECT_EQ(host->recorded, std::vector<bool>{true});
  ASSERT_FALSE(panel->recordPath().empty());
  EXPECT_TRUE(base::files::exists(panel->recordPath()));

  ASSERT_TRUE(ui::input::tap(panel->playButton()));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kPlaying);
  // 2.2 s into playback the label shows 00:02. Three seconds spent paused leave it there.
  advance(2.2);
  EXPECT_EQ(panel->timeLabel()->text(), "00:02");
  ASSERT_TRUE(ui::input::tap(panel->pauseButton()));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kPaused);
  advance(3.0);
  EXPECT_EQ(panel->timeLabel()->text(), "00:02") << "paused";
  ASSERT_TRUE(ui::input::tap(panel->playButton()));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kPlaying);
  // Both the first play and the resume count as a start for the host.
  EXPECT_EQ(host->plays, 2);
  advance(3.5);  // resumes from about 2 s: the 5-second clip ends
  EXPECT_EQ(panel->status(), BHRecorderPanel::kClipReady);

  // Deleting reports false, clears the path and returns the panel to idle.
  ASSERT_TRUE(ui::input::tap(panel->deleteRecordButton()));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kIdle);
  EXPECT_EQ(host->recorded, (std::vector<bool>{true, false}));
  EXPECT_TRUE(panel->recordPath().empty());
}

TEST_F(VoicePanelTest, ReleaseOutsideKeepsTheClipShortPressesDropItAndSixtySecondsEndIt) {
  struct Case {
    const char* name;
    double held;
    bool outside;
    unsigned status;
    std::vector<bool> reports;
  };
  // Half a second is dropped: the host gets false and no file remains. Letting go outside still
  // keeps the clip. Holding 70 s is cut at 60, so the clip lasts min(held, 60) to within 0.11 s.
  for (const Case& c : {Case{"half a second", 0.5, false, BHRecorderPanel::kIdle, {false}},
                        Case{"five seconds, let go outside", 5.0, true, BHRecorderPanel::kClipReady, {true}},
                        Case{"past sixty seconds", 70.0, false, BHRecorderPanel::kClipReady, {true}}}) {
    SCOPED_TRACE(c.name);
    auto host = std::make_shared<PanelHost>();
    auto panel = shownPanel(host);
    holdRecordButton(panel, c.held, c.outside);
    EXPECT_EQ(panel->status(), c.status);
    EXPECT_EQ(host->recorded, c.reports);
    if (c.status == BHRecorderPanel::kIdle) {
      EXPECT_FALSE(base::files::exists(panel->recorder()->recordPath())) << "no file remains";
    } else {
      auto clip = media::decodeWAV(*base::files::read(panel->recordPath()));
      ASSERT_TRUE(clip);
      EXPECT_NEAR(clip.value->duration(), std::min(c.held, 60.0), 0.11);
    }
    panel->removeFromSuperview();
  }
}

TEST_F(VoicePanelTest, TwoPanelsKeepTheirOwnClipsAndAPanelTakesOnlyItsOwnAway) {
  auto composerHost = std::make_shared<PanelHost>();
  auto commentHost = std::make_shared<PanelHost>();
  auto composer = shownPanel(composerHost);
  // The composer is removed from the window but stays alive, because the test still holds it.
  holdRecordButton(composer, 3.0);
  composer->removeFromSuperview();
  auto comment = shownPanel(commentHost);
  const std::string composerClip = composer->recordPath();
  ASSERT_TRUE(base::files::exists(composerClip));

  // The comment bar's panel records and deletes its own clip; the composer's unsent clip stays.
  holdRecordButton(comment, 2.0);
  const std::string commentClip = comment->recordPath();
  EXPECT_NE(commentClip, composerClip);
  // Clearing deletes only the comment panel's clip. The composer's file stays, still exactly 3.0 s
  // long.
  comment->clearAllVoiceSource();
  EXPECT_FALSE(base::files::exists(commentClip));
  ASSERT_TRUE(base::files::exists(composerClip));
  EXPECT_NEAR(media::decodeWAV(*base::files::read(composerClip)).value->duration(), 3.0, 1e-6);

  // A new panel (another screen opening) leaves it too; the composer's own panel going away
  // removes it.
  holdRecordButton(comment, 1.5);
  const std::string secondClip = comment->recordPath();
  // Creating another panel and letting the queue run leaves both existing clips in place.
  auto another = BHRecorderPanel::recorderView();
  runUntilIdle();
  EXPECT_TRUE(base::files::exists(composerClip));
  EXPECT_TRUE(base::files::exists(secondClip));
  // Dropping the last reference to the composer panel deletes its clip and no other.
  composer.reset();
  EXPECT_FALSE(base::files::exists(composerClip));
  EXPECT_TRUE(base::files::exists(secondClip));
}

TEST_F(VoicePanelTest, RefusedMicrophoneShowsTheAlertAndKeepsTheState) {
  // Permission is refused before the panel is built, so no recorder is awaited.
  media::AudioSession::sharedInstance()->setRecordPermission(media::RecordPermission::Denied);
  auto host = std::make_shared<PanelHost>();
  auto panel = shownPanel(host);
  touch(panel->recordButton(), ui::TouchPhase::Began);
  // Pressing record brings up an alert instead of recording; the test waits until one is visible.
  ASSERT_TRUE(runUntil([&] { return !ui::AlertPanel::visiblePanels().empty(); }));
  EXPECT_EQ(ui::AlertPanel::visiblePanels().back()->messageLabel()->text(), "无法获取录音权限");
  // Releasing after the refusal leaves the state, the host's reports and the recorder untouched.
  touch(panel->recordButton(), ui::TouchPhase::Ended);
  runUntilIdle();
  EXPECT_EQ(panel->status(), BHRecorderPanel::kIdle);
  EXPECT_TRUE(host->recorded.empty());
  EXPECT_FALSE(panel->recorder()->isRecording());
}

TEST_F(VoicePanelTest, DraftClipDataPlaysInsteadOfAFile) {
  media::PCMBuffer buffer;
  // Two seconds of constant 0.25 at 16 kHz mono 16-bit, 32000 samples, encoded in memory as WAV
  // data.
  buffer.format = media::PCMFormat{16000, 1, 16, false};
  buffer.samples.assign(16000 * 2, 0.25f);
  auto host = std::make_shared<PanelHost>();
  auto panel = shownPanel(host);
  // Handing the panel data puts it straight into the ready state without recording a file.
  panel->setRecordData(media::encodeWAV(buffer));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kClipReady);
  EXPECT_EQ(panel->desLabel()->text(), "点击播放");
  // Cleared so the last sound played is the one this tap starts. Its "data" source shows it played
  // from memory.
  media::SoundOutput::clear();
  ASSERT_TRUE(ui::input::tap(panel->playButton()));
  EXPECT_EQ(panel->status(), BHRecorderPanel::kPlaying);
  ASSERT_FALSE(media::SoundOutput::played().empty());
  EXPECT_EQ(media::SoundOutput::played().back().source, "data");
}

TEST_F(VoicePanelTest, DrawsEachState) {
  auto host = std::make_shared<PanelHost>();
  auto panel = shownPanel(host);
  // Writes four PNGs to the pictures folder: idle, 4.3 s into a recording, clip ready, and 1.2 s
  // into playback. Each assert fails if rendering or writing fails.
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("voice_panel_idle")));
  touch(panel->recordButton(), ui::TouchPhase::Began);
  ASSERT_TRUE(runUntil([&] { return panel->recorder()->isRecording(); }));
  advance(4.3);
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("voice_panel_recording")));
  touch(panel->recordButton(), ui::TouchPhase::Ended);
  runUntilIdle();
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("voice_panel_ready")));
  ASSERT_TRUE(ui::input::tap(panel->playButton()));
  advance(1.2);
  ASSERT_TRUE(ui::Renderer::writePNG(*panel, test::picturePath("voice_panel_playing")));
}

}  // namespace
