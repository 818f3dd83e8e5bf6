/*
 * Drives a hold-to-record voice panel. Pressing the record button asks for microphone permission,
 * recording runs while the finger is down, and releasing stops it; the clip can then be played,
 * paused or deleted. A private Listener forwards recorder and player reports to the panel.
 * setStatus switches the visible controls among idle, recording, playing, paused and clip-ready.
 * awaitingPermission_ and releasedEarly_ bridge the asynchronous permission answer, so a release
 * that arrives first is handled once the answer comes. Clip content set from outside in
 * recordData_ is played ahead of the recorded file at recordPath_.
 */
#include "kestrel/uikit/voice/bh_recorder_panel.h"

#include <cmath>
#include <cstdio>

#include "kestrel/core/audio/bh_audio_player.h"
#include "kestrel/core/audio/bh_audio_recorder.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/core/views/text_notice.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/audio_session.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/screen.h"

namespace {
constexpr const char* kRotationKey = "rotation";
constexpr double kButtonSide = 85;
constexpr ui::Color kTextGrey = ui::Color::rgb255(136, 136, 136);
}  // namespace

// Passes the recorder's and the player's reports to the panel; it lives exactly as long as
// the panel, so neither reports to a panel that is gone.
class BHRecorderPanel::Listener : public BHAudioRecorderDelegate, public BHAudioPlayerDelegate {
 public:
  explicit Listener(BHRecorderPanel* panel) : panel_(panel) {}
  void audioRecordStateChanged(float seconds) override { panel_->audioRecordStateChanged(seconds); }
  void audioRecordFinish(float seconds) override { panel_->audioRecordFinish(seconds); }
  void audioPlayStateChanged(double seconds) override { panel_->audioPlayStateChanged(seconds); }
  void audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& url) override {
    panel_->audioPlayerDidFinishPlayingWithUrl(url);
  }

 private:
  BHRecorderPanel* panel_;
};

std::shared_ptr<BHRecorderPanel> BHRecorderPanel::recorderView() {
  // The default panel spans the main screen's width at the fixed panel height.
  return recorderViewWithFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight));
}

std::shared_ptr<BHRecorderPanel> BHRecorderPanel::recorderViewWithFrame(const ui::Rect& frame) {
  auto panel = std::shared_ptr<BHRecorderPanel>(new BHRecorderPanel(frame));
  panel->build();
  return panel;
}

BHRecorderPanel::BHRecorderPanel(const ui::Rect& frame) : ui::View(frame) {}

// Subviews are added once the panel is owned, so that they know their superview.
void BHRecorderPanel::build() {
  setBackgroundColor(ui::Color::white());
  const double w = frame().width();
  const double h = frame().height();

  timeLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 25, w, 17));
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  timeLabel_->setFont(ui::Font::system(14));
  timeLabel_->setTextColor(kTextGrey);
  timeLabel_->setText("00:00");
  timeLabel_->setHidden(true);
  addSubview(timeLabel_);

  desLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, w, 15));
  desLabel_->setCenter(ui::Point(w / 2, h - 42));
  desLabel_->setTextAlignment(ui::TextAlignment::Center);
  desLabel_->setFont(ui::Font::system(13));
  desLabel_->setTextColor(kTextGrey);
  desLabel_->setText("长按录音");
  addSubview(desLabel_);

  // All round buttons share one centre and overlap; setStatus shows only the ones the current
  // status needs.
  const ui::Point buttonCenter(w / 2, 116);
  auto roundButton = [&](const std::string& image) {
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, kButtonSide, kButtonSide));
    button->setCenter(buttonCenter);
    button->setBackgroundImage(ui::Image::named(image), ui::ControlState::Normal);
    return button;
  };

  recordButton_ = roundButton("icon_record.png");
  recordButton_->setBackgroundImage(ui::Image::named("icon_record.png"), ui::ControlState::Selected);
  recordButton_->setExclusiveTouch(true);
  // The turning ring shows the press; a darkened square over the round picture would not.
  recordButton_->setAdjustsImageWhenHighlighted(false);
  // Touch-down begins recording. Release inside ends it and keeps the clip, while release outside
  // cancels it.
  recordButton_->addTarget([this](ui::Control&, const ui::Event*) { beginRecordAudio(); }, ui::ControlEvent::TouchDown);
  recordButton_->addTarget([this](ui::Control&, const ui::Event*) { endRecordAudio(); }, ui::ControlEvent::TouchUpInside);
  recordButton_->addTarget([this](ui::Control&, const ui::Event*) { cancelRecord(); }, ui::ControlEvent::TouchUpOutside);
  addSubview(recordButton_);

  playButton_ = roundButton("icon_play");
  playButton_->addTarget([this](ui::Control&, const ui::Event*) { playRecordedAudio(); }, ui::ControlEvent::TouchUpInside);
  addSubview(playButton_);

  // The still ring and the rotating ring sit over the record button's centre; setStatus shows one
  // or the other.
  recordCircleNormal_ = std::make_shared<ui::ImageView>(ui::Image::named("icon_bak_normal.png"));
  recordCircleNormal_->setUserInteractionEnabled(false);
  recordCircleNormal_->setCenter(recordButton_->center());
  addSubview(recordCircleNormal_);

  recordCircleRotate_ = std::make_shared<ui::ImageView>(ui::Image::named("icon_bak_rotate.png"));
  recordCircleRotate_->setUserInteractionEnabled(false);
  recordCircleRotate_->setCenter(recordButton_->center());
  addSubview(recordCircleRotate_);

  const ui::Rect record = recordButton_->frame();
  // The delete button overlaps the record button's top-right corner, 5 points in and 11 above.
  deleteRecordButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(record.maxX() - 5, record.minY() - 11, 24, 24));
  deleteRecordButton_->setBackgroundImage(ui::Image::named("icon_record_delete.png"), ui::ControlState::Normal);
  deleteRecordButton_->addTarget([this](ui::Control&, const ui::Event*) { deleteRecordedAudio(); },
                                 ui::ControlEvent::TouchUpInside);
  addSubview(deleteRecordButton_);

  pauseButton_ = roundButton("icon_pause");
  pauseButton_->addTarget([this](ui::Control&, const ui::Event*) { pausePlayingAudio(); }, ui::ControlEvent::TouchUpInside);
  addSubview(pauseButton_);

  // One full turn (2π) every 2 seconds, repeating indefinitely and kept on the layer after each
  // cycle.
  rotaAnimation_ = ui::BasicAnimation::make("transform.rotation.z");
  rotaAnimation_->fromValue = 0.0;
  rotaAnimation_->toValue = static_cast<double>(6.2831855f);
  rotaAnimation_->duration = 2;
  rotaAnimation_->repeatCount = HUGE_VAL;
  rotaAnimation_->removedOnCompletion = false;
  rotaAnimation_->fillMode = ui::FillMode::Forwards;

  // One Listener serves both the recorder now and the player when it is created later.
  listener_ = std::make_shared<Listener>(this);
  recorder_ = BHAudioRecorder::create();
  recorder_->setDelegate(listener_);
  setStatus(kIdle);
}

BHRecorderPanel::~BHRecorderPanel() {
  // Delegates are cleared before stop, so a finish report caused by stopping cannot reach the
  // panel being destroyed.
  if (player_) {
    player_->setDelegate({});
    player_->stop();
  }
  recorder_->setDelegate({});
  // The recorder, which only this panel holds, takes its clip file with it.
}

// The player is created on first use and wired to the same Listener.
const std::shared_ptr<BHAudioPlayer>& BHRecorderPanel::player() {
  if (!player_) {
    player_ = BHAudioPlayer::create();
    player_->setDelegate(listener_);
  }
  return player_;
}

std::string BHRecorderPanel::timeText(double seconds) {
  const long whole = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.2ld:%.2ld", whole / 60, whole % 60);
  return text;
}

// Each case sets the visibility of every control, so the result never depends on the previous
// status. The rotating ring is shown and spun while recording or playing and hidden otherwise.
void BHRecorderPanel::setStatus(unsigned status) {
  status_ = status;
  auto rotate = [this](bool on) {
    if (on) {
      recordCircleRotate_->layer()->addAnimation(rotaAnimation_, kRotationKey);
    } else {
      recordCircleRotate_->layer()->removeAnimation(kRotationKey);
    }
  };
  switch (status) {
    case kIdle:
      desLabel_->setText("长按录音");
      recordCircleNormal_->setHidden(false);
      recordButton_->setHidden(false);
      recordCircleRotate_->setHidden(true);
      playButton_->setHidden(true);
      pauseButton_->setHidden(true);
      deleteRecordButton_->setHidden(true);
      timeLabel_->setHidden(true);
      timeLabel_->setText("00:00");
      break;
    case kRecording:
      // The finger holds the record button throughout.
      desLabel_->setText("正在录音");
      recordCircleRotate_->setHidden(false);
      timeLabel_->setHidden(false);
      recordButton_->setHidden(false);
      recordCircleNormal_->setHidden(true);
      deleteRecordButton_->setHidden(true);
      playButton_->setHidden(true);
      pauseButton_->setHidden(true);
      rotate(true);
      break;
    case kPlaying:
      desLabel_->setText("播放中");
      recordCircleRotate_->setHidden(false);
      playButton_->setHidden(false);
      pauseButton_->setHidden(false);
      deleteRecordButton_->setHidden(false);
      timeLabel_->setHidden(false);
      recordCircleNormal_->setHidden(true);
      recordButton_->setHidden(true);
      rotate(true);
      break;
    case kPaused:
      desLabel_->setText("暂停");
      recordCircleNormal_->setHidden(false);
      playButton_->setHidden(false);
      deleteRecordButton_->setHidden(false);
      timeLabel_->setHidden(false);
      recordCircleRotate_->setHidden(true);
      recordButton_->setHidden(true);
      pauseButton_->setHidden(true);
      rotate(false);
      break;
    // Any unknown status value is treated as clip-ready.
    case kClipReady:
    default:
      // Stopped, as when paused: the still circle shows.
      desLabel_->setText("点击播放");
      playButton_->setHidden(false);
      deleteRecordButton_->setHidden(false);
      timeLabel_->setHidden(false);
      recordCircleNormal_->setHidden(false);
      recordCircleRotate_->setHidden(true);
      recordButton_->setHidden(true);
      pauseButton_->setHidden(true);
      rotate(false);
      break;
  }
}

void BHRecorderPanel::tellRecorded(bool recorded) {
  // Nothing happens when no delegate is set.
  if (auto delegate = delegate_.lock()) delegate->didRecordAudioData(recorded);
}

void BHRecorderPanel::beginRecordAudio() {
  // The flags are set before the request, so a release before the answer arrives is remembered
  // instead of acted on.
  awaitingPermission_ = true;
  releasedEarly_ = false;
  std::weak_ptr<BHRecorderPanel> weak = std::static_pointer_cast<BHRecorderPanel>(shared_from_this());
  media::AudioSession::sharedInstance()->requestRecordPermission([weak](bool granted) {
    // The answer comes on another thread; the panel and its recorder live on the main one.
    base::RunLoop::main().async([weak, granted] {
      if (auto self = weak.lock()) self->permissionAnswered(granted);
    });
  });
  // The statistics event is logged on every press, whatever the permission answer turns out to be.
  TVQGameStaticsManager::sharedManager()->event("EDT_RCD");
}

void BHRecorderPanel::permissionAnswered(bool granted) {
  // Only the first answer to a pending request is handled.
  if (!awaitingPermission_) return;
  awaitingPermission_ = false;
  // On refusal an alert is shown and the status is left unchanged.
  if (!granted) {
    UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, std::string("无法获取录音权限"), std::string("确定"), {},
                                                 nullptr, nullptr, nullptr, nullptr);
    return;
  }
  if (releasedEarly_) {
    // Let go before recording could start: as short as a clip gets.
    showTextNoticeOnKeyWindow("音频过短");
    deleteRecordedAudio();
    return;
  }
  // The recorder's path is kept for later playback and deletion.
  recordPath_ = recorder_->recordPath();
  recorder_->startRecordWithPath(recordPath_);
}

void BHRecorderPanel::audioRecordStateChanged(float seconds) {
  timeLabel_->setText(timeText(seconds));
  // The status switches to recording on the first positive time report, not when recording is
  // requested.
  if (seconds > 0 && status_ != kRecording) setStatus(kRecording);
  // Reaching kMaxRecordSeconds ends the recording as if the finger had been lifted.
  if (seconds >= kMaxRecordSeconds) endRecordAudio();
}

void BHRecorderPanel::endRecordAudio() {
  // Before the permission answer, ending only marks the release; permissionAnswered then discards
  // the attempt.
  if (awaitingPermission_) {
    releasedEarly_ = true;
    return;
  }
  recorder_->cancelled();
  std::weak_ptr<BHRecorderPanel> weak = std::static_pointer_cast<BHRecorderPanel>(shared_from_this());
  recorder_->stopRecordWithCompletionBlock([weak] {
    auto self = weak.lock();
    // The status check means only the first completion while recording moves to clip-ready and
    // tells the delegate. A later one, from the time limit and a release both ending, does
    // nothing.
    if (!self || self->status_ != kRecording) return;
    self->setStatus(kClipReady);
    self->tellRecorded(true);
  });
}

void BHRecorderPanel::cancelRecord() {
  if (awaitingPermission_) {
    releasedEarly_ = true;
    return;
  }
  // The recorder's finish report decides what becomes of the clip.
  recorder_->cancelled();
}

void BHRecorderPanel::audioRecordFinish(float seconds) {
  // A positive length goes through the normal end path. Anything under kMinRecordSeconds, 0
  // included, is then discarded with a notice.
  if (seconds > 0) endRecordAudio();
  if (seconds < kMinRecordSeconds) {
    showTextNoticeOnKeyWindow("音频过短");
    deleteRecordedAudio();
  }
}

// Works at any status: removes the file if present, drops outside data, stops playback, returns to
// idle and tells the delegate there is no clip.
void BHRecorderPanel::deleteRecordedAudio() {
  if (!recordPath_.empty()) {
    if (base::files::exists(recordPath_)) base::files::remove(recordPath_);
    recordPath_.clear();
  }
  recordData_.reset();
  if (player_) player_->stop();
  setStatus(kIdle);
  tellRecorded(false);
}

void BHRecorderPanel::clearAllVoiceSource() { deleteRecordedAudio(); }

void BHRecorderPanel::stopPlayingAudio() {
  if (player_) player_->stop();
}

void BHRecorderPanel::setRecordData(const std::optional<std::string>& data) {
  // Null or empty data clears the stored clip. It returns to idle only when no recorded file
  // remains either.
  if (!data || data->empty()) {
    recordData_.reset();
    if (recordPath_.empty() && status_ != kIdle) setStatus(kIdle);
    return;
  }
  recordData_ = data;
  setStatus(kClipReady);
}

void BHRecorderPanel::playRecordedAudio() {
  auto& audio = player();
  // A paused clip resumes. Otherwise playback starts from the beginning, using outside data before
  // the recorded file.
  if (status_ == kPaused) {
    audio->play();
  } else if (recordData_) {
    audio->playWithContenData(*recordData_, std::nullopt);
  } else {
    audio->playWithContenFile(recordPath_);
  }
  // A clip that could not start has already been reported finished (the clip stays ready).
  if (!audio->isPlaying()) return;
  setStatus(kPlaying);
  if (auto delegate = delegate_.lock()) delegate->didRecorderBeginPlay();
}

void BHRecorderPanel::audioPlayStateChanged(double seconds) { timeLabel_->setText(timeText(seconds)); }

void BHRecorderPanel::audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>&) {
  // Ending in clip-ready rather than paused makes the next play start again from the beginning.
  if (player_) player_->stop();
  setStatus(kClipReady);
}

void BHRecorderPanel::pausePlayingAudio() {
  // The paused status makes the next play resume with play() instead of reloading the clip.
  if (player_) player_->pause();
  setStatus(kPaused);
}
