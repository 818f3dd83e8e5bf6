/*
 * Plays one audio clip at a time from a URL or from raw data, and reports its start, progress,
 * cancellation and end to a weakly held delegate. Each play call sets up the shared audio session
 * and runs load: the previous player is detached and stopped, then a new one is created, prepared
 * and started. A repeating timer sends the current time to the delegate. The proximity sensor's
 * notification switches the session between loudspeaker playback and the earpiece. Every end path
 * goes through finish, which stops the timer and the proximity monitoring before it notifies the
 * delegate.
 */
#include "kestrel/core/audio/bh_audio_player.h"

#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/device/proximity_sensor.h"

namespace {
constexpr const char* kPlayerLogTag = "BHAudioPlayer";
}

std::shared_ptr<BHAudioPlayer> BHAudioPlayer::create() {
  // The player has to be owned by a shared_ptr before it registers as an observer, because later
  // calls to shared_from_this and weak_from_this depend on that.
  auto player = std::shared_ptr<BHAudioPlayer>(new BHAudioPlayer());
  player->setProximityMonitoringEnabled(false);
  base::NotificationCenter::defaultCenter().addObserver(player, &BHAudioPlayer::sensorStateChange,
                                                        media::kProximityStateDidChangeNotification);
  player->initSetting();
  return player;
}

BHAudioPlayer::~BHAudioPlayer() {
  base::NotificationCenter::defaultCenter().removeObserver(this);
  if (timer_) timer_->invalidate();
  if (audioPlayer_) {
    // The delegate is cleared before stopping, so the old player's callbacks no longer reach this
    // object.
    audioPlayer_->setDelegate({});
    audioPlayer_->stop();
    media::ProximitySensor::shared()->setMonitoringEnabled(false);
  }
}

void BHAudioPlayer::initSetting() {
  auto session = media::AudioSession::sharedInstance();
  if (auto error = session->setCategory(media::AudioCategory::Playback))
    base::log::warning(kPlayerLogTag, "audio session category: " + error->localizedDescription);
  if (auto error = session->overrideOutputAudioPort(media::AudioPortOverride::Speaker))
    base::log::warning(kPlayerLogTag, "loudspeaker: " + error->localizedDescription);
}

void BHAudioPlayer::playWithContenFile(const std::string& url) {
  // The category and loudspeaker are set again on every play, because sensorStateChange may have
  // left the session in play-and-record.
  initSetting();
  currentUrl_ = url;
  load(media::AudioPlayer::createWithContentsOfURL(url));
}

void BHAudioPlayer::playWithContenData(const std::string& data, const std::optional<std::string>& url) {
  initSetting();
  currentUrl_ = url;
  load(media::AudioPlayer::createWithData(data));
}

void BHAudioPlayer::load(base::Result<std::shared_ptr<media::AudioPlayer>> made) {
  // The old player is detached first, so a finish callback from it cannot end the clip that is
  // loading now.
  if (audioPlayer_) {
    audioPlayer_->setDelegate({});
    audioPlayer_->stop();
  }
  resetTimer();
  audioPlayer_.reset();
  playingTime_ = 0;
  // If the clip cannot be opened, the delegate still receives the finish event for its URL, so any
  // waiting UI can reset.
  if (!made) {
    base::log::warning(kPlayerLogTag, "cannot open the clip: " + made.error->localizedDescription);
    finish();
    return;
  }
  audioPlayer_ = *made.value;
  audioPlayer_->setDelegate(weak_from_this());
  audioPlayer_->prepareToPlay();
  play();
}

void BHAudioPlayer::play() {
  // If the player refuses to start, this also ends in finish, so the delegate never waits for a
  // clip that will not play.
  if (!audioPlayer_ || !audioPlayer_->play()) {
    finish();
    return;
  }
  // Any earlier timer is stopped first, so only one timer ticks, even when play is called again.
  resetTimer();
  timer_ = base::Timer::scheduled(kTickInterval, true, shared_from_this(), &BHAudioPlayer::onTick);
  setProximityMonitoringEnabled(true);
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDidBeginWithUrl(currentUrl_);
}

void BHAudioPlayer::onTick(base::Timer&) {
  if (!audioPlayer_) return;
  playingTime_ = audioPlayer_->currentTime();
  if (auto delegate = delegate_.lock()) delegate->audioPlayStateChanged(playingTime_);
}

// Pausing only stops the ticks and the player. The proximity monitoring stays on and the delegate
// is not told.
void BHAudioPlayer::pause() {
  resetTimer();
  if (audioPlayer_) audioPlayer_->pause();
}

void BHAudioPlayer::stop() {
  setProximityMonitoringEnabled(false);
  // Stopping tells the delegate the clip was cancelled, not finished. The player itself is kept.
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDidCancelWithUrl(currentUrl_);
  resetTimer();
  if (audioPlayer_) audioPlayer_->stop();
}

bool BHAudioPlayer::isPlaying() const { return audioPlayer_ && audioPlayer_->isPlaying(); }

void BHAudioPlayer::setProximityMonitoringEnabled(bool enabled) {
  media::ProximitySensor::shared()->setMonitoringEnabled(enabled);
}

void BHAudioPlayer::sensorStateChange(const base::Notification&) {
  auto session = media::AudioSession::sharedInstance();
  // Held to the ear: play-and-record sends the sound to the earpiece.
  auto category = media::ProximitySensor::shared()->state() ? media::AudioCategory::PlayAndRecord
                                                             : media::AudioCategory::Playback;
  if (auto error = session->setCategory(category))
    base::log::warning(kPlayerLogTag, "audio session category: " + error->localizedDescription);
}

void BHAudioPlayer::finish() {
  resetTimer();
  setProximityMonitoringEnabled(false);
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlayingWithUrl(currentUrl_);
}

void BHAudioPlayer::resetTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// A clip that ends with a failure flag is reported as finished, the same as one that succeeds.
void BHAudioPlayer::audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) { finish(); }

void BHAudioPlayer::audioPlayerDecodeErrorDidOccur(media::AudioPlayer&, const base::Error& error) {
  // A decode error is only logged and does not call finish.
  base::log::warning(kPlayerLogTag, "decoding error: " + error.localizedDescription);
}
