/*
 * Wraps the platform recorder around one temporary WAVE file per instance. create() builds the
 * object and only then runs initRecorder, because the permission callback needs weak_from_this,
 * which works only once a shared_ptr owns the object. The platform recorder is made on the main
 * queue when permission arrives, or later by startRecordWithPath. A repeating timer then samples
 * the recorded seconds into recordTime_ for the delegate, and the platform's finish callback stops
 * the timer and reports the last sample.
 */
#include "kestrel/core/audio/bh_audio_recorder.h"

#include <cstdio>

#include "kestrel/core/views/text_notice.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/media/audio/audio_session.h"

namespace {

constexpr const char* kRecorderLogTag = "BHAudioRecorder";

// "audioSession: <domain> <code> <user info>", the notice of a session that refused.
void showSessionNotice(const base::Error& error) {
  std::string info = "{";
  for (const auto& [key, value] : error.userInfo) {
    // A separator goes before every entry but the first: one entry k/v ends the notice in "{k =
    // v}", and no entries end it in "{}".
    if (info.size() > 1) info += ", ";
    info += key + " = " + value;
  }
  info += "}";
  showTextNoticeOnKeyWindow("audioSession: " + error.domain + " " + std::to_string(error.code) + " " + info);
}

}  // namespace

std::shared_ptr<BHAudioRecorder> BHAudioRecorder::create() {
  auto recorder = std::shared_ptr<BHAudioRecorder>(new BHAudioRecorder());
  recorder->initRecorder();
  return recorder;
}

BHAudioRecorder::BHAudioRecorder() {
  const std::string folder = base::Sandbox::tmp();
  base::files::createDirectories(folder);
  recordPath_ = folder + "/MySound-" + base::codec::uuidString() + ".wav";
  if (base::files::exists(recordPath_)) base::files::remove(recordPath_);
}

BHAudioRecorder::~BHAudioRecorder() {
  if (timer_) timer_->invalidate();
  if (recorder_) {
    // Detaching first keeps the stop below from reporting a finish to this recorder while it is
    // being destroyed.
    recorder_->setDelegate({});
    if (recorder_->isRecording()) recorder_->stop();
  }
  base::files::remove(recordPath_);
}

void BHAudioRecorder::initRecorder() {
  auto session = media::AudioSession::sharedInstance();
  // A failure here logs and returns before permission is asked; startRecordWithPath can still make
  // the recorder later if permission is already granted.
  if (auto error = session->setCategory(media::AudioCategory::Ambient)) {
    base::log::warning(kRecorderLogTag, "audio session category: " + error->localizedDescription);
    return;
  }
  if (auto error = session->setActive(false)) {
    base::log::warning(kRecorderLogTag, "audio session deactivation: " + error->localizedDescription);
    return;
  }
  // The answer comes on another thread; the recorder is made on the main queue, where
  // every other use of it happens.
  std::weak_ptr<BHAudioRecorder> weak = weak_from_this();
  session->requestRecordPermission([weak](bool granted) {
    if (!granted) return;
    base::RunLoop::main().async([weak] {
      if (auto self = weak.lock()) self->makeRecorder();
    });
  });
}

void BHAudioRecorder::makeRecorder() {
  media::AudioRecorderSettings settings;  // linear PCM, 16000 Hz, mono, 16-bit little-endian, quality 64
  // An earlier platform recorder is torn down as in the destructor, and the file is removed, so
  // the new recorder starts on an empty path.
  if (recorder_) {
    recorder_->setDelegate({});
    if (recorder_->isRecording()) recorder_->stop();
    recorder_.reset();
  }
  resetTimer();
  base::files::remove(recordPath_);
  auto made = media::AudioRecorder::create(recordPath_, settings);
  if (!made) {
    base::log::warning(kRecorderLogTag, "cannot make the recorder: " + made.error->localizedDescription);
    return;
  }
  recorder_ = *made.value;
  recorder_->setDelegate(weak_from_this());
  recorder_->prepareToRecord();
  recorder_->setMeteringEnabled(true);
}

bool BHAudioRecorder::startRecordWithPath(const std::string& path) {
  // For example, passing another recorder's recordPath() answers false and changes no session
  // state.
  if (path != recordPath_) {
    base::log::warning(kRecorderLogTag, "refused to record into another recorder's file: " + path);
    return false;
  }
  auto session = media::AudioSession::sharedInstance();
  if (auto error = session->setCategory(media::AudioCategory::Record)) {
    showSessionNotice(*error);
    return false;
  }
  if (auto error = session->setActive(true)) {
    showSessionNotice(*error);
    return false;
  }
  // A permission granted after the set-up's question (answered elsewhere) still records.
  if (!recorder_ && session->recordPermission() == media::RecordPermission::Granted) makeRecorder();
  // recordForDuration makes the platform stop by itself at 60 seconds, which arrives as
  // audioRecorderDidFinishRecording. Without a recorder this line is skipped, yet the call still
  // answers true and the ticks report 0.
  if (recorder_) recorder_->recordForDuration(kMaxRecordSeconds);
  recordTime_ = 0;
  resetTimer();
  timer_ = base::Timer::scheduled(kTickInterval, true, shared_from_this(), &BHAudioRecorder::onTick);
  return true;
}

void BHAudioRecorder::onTick(base::Timer&) { updateMeters(); }

void BHAudioRecorder::updateMeters() {
  // The position is sampled only here, so recordTime_ trails the real length by up to one
  // 0.1-second tick.
  recordTime_ = recorder_ ? static_cast<float>(recorder_->currentTime()) : 0.0f;
  if (recorder_) recorder_->updateMeters();
  if (auto delegate = delegate_.lock()) delegate->audioRecordStateChanged(recordTime_);
}

void BHAudioRecorder::stopRecordWithCompletionBlock(std::function<void()> completion) {
  cancelled();
  // The block is posted rather than called, so it runs after this call returns, even on the main
  // thread.
  if (completion) base::RunLoop::main().async(std::move(completion));
}

void BHAudioRecorder::cancelled() {
  resetTimer();
  cancelRecording();
}

void BHAudioRecorder::cancelRecording() {
  if (recorder_ && recorder_->isRecording()) recorder_->stop();
}

void BHAudioRecorder::resetTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

bool BHAudioRecorder::isRecording() const { return recorder_ && recorder_->isRecording(); }

bool BHAudioRecorder::prepareToRecord() {
  auto session = media::AudioSession::sharedInstance();
  if (auto error = session->setCategory(media::AudioCategory::PlayAndRecord)) {
    showSessionNotice(*error);
    return false;
  }
  if (auto error = session->setActive(true)) {
    showSessionNotice(*error);
    return false;
  }
  return true;
}

void BHAudioRecorder::setUpNormalSetting() {
  auto session = media::AudioSession::sharedInstance();
  // Unlike initRecorder, a failed category change is only logged, and deactivation is still tried.
  if (auto error = session->setCategory(media::AudioCategory::Ambient))
    base::log::warning(kRecorderLogTag, "audio session category: " + error->localizedDescription);
  if (auto error = session->setActive(false))
    base::log::warning(kRecorderLogTag, "audio session deactivation: " + error->localizedDescription);
}

void BHAudioRecorder::audioRecorderDidFinishRecording(media::AudioRecorder&, bool) {
  resetTimer();
  // Reports the last ticked time, not the platform's final position: a recording stopped at 3.27 s
  // whose last sample was near 3.2 s reports about 3.2.
  if (auto delegate = delegate_.lock()) delegate->audioRecordFinish(recordTime_);
}

void BHAudioRecorder::audioRecorderEncodeErrorDidOccur(media::AudioRecorder&, const base::Error& error) {
  base::log::warning(kRecorderLogTag, "encoding error: " + error.localizedDescription);
  showTextNoticeOnKeyWindow("音频编码错误");
}
