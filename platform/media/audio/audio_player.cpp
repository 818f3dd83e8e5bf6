/*
 * Creates a player from a WAVE file or from bytes and times playback with the monotonic clock:
 * while playing, the position is position_ plus the time since startedAt_. A one-shot timer set
 * for the remaining duration calls finished(), which rewinds and tells the delegate. Each start or
 * seek begins a SoundOutput sound, and each halt, seek or end closes it at the time reached.
 */
#include "platform/media/audio/audio_player.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/reply_scope.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/sound_output.h"

namespace media {

base::Result<std::shared_ptr<AudioPlayer>> AudioPlayer::createWithContentsOfURL(const std::string& url) {
  using R = base::Result<std::shared_ptr<AudioPlayer>>;
  std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  auto data = path.empty() ? std::nullopt : base::files::read(path);
  if (!data) return R::failure(base::Error(kAudioErrorDomain, kAudioErrorFile, "cannot open " + url));
  auto pcm = decodeWAV(*data);
  if (!pcm) return R::failure(*pcm.error);
  return R::success(std::shared_ptr<AudioPlayer>(new AudioPlayer(url, std::move(*pcm.value))));
}

base::Result<std::shared_ptr<AudioPlayer>> AudioPlayer::createWithData(std::string_view data) {
  using R = base::Result<std::shared_ptr<AudioPlayer>>;
  auto pcm = decodeWAV(data);
  if (!pcm) return R::failure(*pcm.error);
  return R::success(std::shared_ptr<AudioPlayer>(new AudioPlayer("data", std::move(*pcm.value))));
}

AudioPlayer::~AudioPlayer() {
  if (endTimer_) endTimer_->invalidate();
  if (playing_) SoundOutput::end(sound_, currentTime());
}

bool AudioPlayer::play() {
  if (playing_) return true;
  if (!AudioSession::sharedInstance()->canPlay()) return false;
  // A reply's sound plays only for the page that asked, while the player sees it.
  if (!base::ReplyScope::mayReachUser()) return false;
  // Starting at or past the end plays from 0 again.
  if (position_ >= duration()) position_ = 0;
  playing_ = true;
  startedAt_ = base::Clock::monotonic();
  sound_ = SoundOutput::begin(url_, position_, volume_, &buffer_);
  scheduleEnd();
  return true;
}

void AudioPlayer::scheduleEnd() {
  if (endTimer_) endTimer_->invalidate();
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  // The timer holds only a weak pointer, so it never keeps a player alive; e.g. a 3 s clip started
  // at 1 s fires after 2 s.
  endTimer_ = base::Timer::scheduled(std::max(0.0, duration() - position_), false, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->finished();
  });
}

void AudioPlayer::halt() {
  if (!playing_) return;
  position_ = currentTime();
  playing_ = false;
  SoundOutput::end(sound_, position_);
  if (endTimer_) {
    endTimer_->invalidate();
    endTimer_.reset();
  }
}

void AudioPlayer::pause() { halt(); }
void AudioPlayer::stop() { halt(); }

void AudioPlayer::finished() {
  endTimer_.reset();
  // A timer firing after a halt changes nothing.
  if (!playing_) return;
  playing_ = false;
  SoundOutput::end(sound_, duration());
  position_ = 0;
  auto self = shared_from_this();
  if (auto delegate = self->delegate()) delegate->audioPlayerDidFinishPlaying(*self, true);
}

double AudioPlayer::currentTime() const {
  if (!playing_) return position_;
  // Capped at the duration, so until the timer fires it reads the full length.
  return std::min(duration(), position_ + base::Clock::monotonic() - startedAt_);
}

void AudioPlayer::setCurrentTime(double seconds) {
  // Seeks are clamped into [0, duration].
  double t = std::clamp(seconds, 0.0, duration());
  if (playing_) {
    SoundOutput::end(sound_, currentTime());
    position_ = t;
    startedAt_ = base::Clock::monotonic();
    sound_ = SoundOutput::begin(url_, position_, volume_, &buffer_);
    scheduleEnd();
  } else {
    position_ = t;
  }
}

void AudioPlayer::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

}  // namespace media
