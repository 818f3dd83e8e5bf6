/*
 * Runs the player's state machine on the main thread, over a decoder that lives on a serial queue.
 * Opening runs on that queue and comes back through the main run loop to prepared().
 * currentFrame() decodes frames on the same queue and waits for them. The playback time is
 * position_ while not playing, and position_ plus elapsed monotonic time while playing; a one-shot
 * timer calls reachedEnd() at a known duration. The shared abort flag lets shutdown and
 * destruction cut a blocking open short, and audio-session interruptions stop and restart the
 * clock.
 */
#include "platform/media/video/video_player.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/video/video_view.h"

namespace media {

void VideoPlayer::setLogEnabled(bool enabled) { setVideoLogEnabled(enabled); }

// The observer captures only a weak pointer, so the notification center does not keep the player
// alive. Construction goes through here because weak_from_this() and shared_from_this() need an
// owning shared_ptr.
std::shared_ptr<VideoPlayer> VideoPlayer::create(const std::string& url) {
  auto player = std::shared_ptr<VideoPlayer>(new VideoPlayer(url));
  std::weak_ptr<VideoPlayer> weak = player;
  player->interruptionToken_ = base::NotificationCenter::defaultCenter().addObserver(
      kAudioSessionInterruptionNotification, nullptr, [weak](const base::Notification& n) {
        if (auto self = weak.lock()) self->interruption(n);
      });
  return player;
}

VideoPlayer::VideoPlayer(std::string url) : url_(std::move(url)) {
  local_ = url_.find("://") == std::string::npos || url_.rfind("file://", 0) == 0;
  queue_ = base::Queue::serial("media.video");
}

VideoPlayer::~VideoPlayer() {
  // Set before anything else, so an open still blocking on the queue stops as soon as possible.
  abort_->store(true);
  if (endTimer_) endTimer_->invalidate();
  if (interruptionToken_) base::NotificationCenter::defaultCenter().removeObserver(interruptionToken_);
  // The decoder is freed on its queue, after any work still running there.
  if (decoder_) queue_->async([decoder = std::move(decoder_)]() mutable { decoder.reset(); });
}

void VideoPlayer::post(const char* name, std::map<std::string, std::any> userInfo) {
  base::NotificationCenter::defaultCenter().post(name, shared_from_this(), std::move(userInfo));
}

void VideoPlayer::prepareToPlay() {
  if (preparing_ || prepared_ || shutDown_) return;
  preparing_ = true;
  std::weak_ptr<VideoPlayer> weak = weak_from_this();
  auto abort = abort_;
  std::string url = url_;
  // The block copies the abort holder and the URL and holds the player only weakly, so a player
  // freed during the open is neither kept alive nor touched.
  queue_->async([weak, abort, url] {
    auto result = VideoDecoder::open(url, abort.get());
    // The result travels in a shared holder so that the block stays copyable.
    auto holder = std::make_shared<base::Result<std::unique_ptr<VideoDecoder>>>(std::move(result));
    base::RunLoop::main().async([weak, holder] {
      if (auto self = weak.lock()) self->prepared(std::move(*holder));
    });
  });
}

void VideoPlayer::prepared(base::Result<std::unique_ptr<VideoDecoder>> result) {
  preparing_ = false;
  // After shutdown() the opened decoder is dropped here and nothing is posted, as shutdown()
  // promises.
  if (shutDown_) return;
  if (!result) {
    fail(*result.error);
    return;
  }
  decoder_ = std::move(*result.value);
  info_ = decoder_->info();
  prepared_ = true;
  // Both bits are set together once the open succeeds; Stalled is never set by this code.
  loadState_ = VideoLoadState::Playable | VideoLoadState::PlaythroughOK;
  post(kVideoPlayerPreparedToPlayDidChangeNotification);
  post(kVideoPlayerLoadStateDidChangeNotification);
  if (playWhenPrepared_ && !shutDown_) {
    playWhenPrepared_ = false;
    play();
  }
}

void VideoPlayer::fail(const base::Error& error) {
  base::log::warning("media", "video " + error.debugDescription());
  // Read before state_ changes, because currentPlaybackTime() adds elapsed clock time only while
  // Playing.
  position_ = currentPlaybackTime();
  if (endTimer_) {
    endTimer_->invalidate();
    endTimer_.reset();
  }
  playWhenPrepared_ = false;
  // The state-change notification is posted only on a real change, but the finish notification is
  // always posted.
  bool wasStopped = state_ == VideoPlaybackState::Stopped;
  state_ = VideoPlaybackState::Stopped;
  if (!wasStopped) post(kVideoPlayerPlaybackStateDidChangeNotification);
  post(kVideoPlayerPlaybackDidFinishNotification,
       {{kVideoPlayerPlaybackDidFinishReasonKey, static_cast<int>(VideoFinishReason::PlaybackError)},
        {kVideoPlayerPlaybackErrorKey, error.localizedDescription}});
}

void VideoPlayer::setState(VideoPlaybackState state) {
  if (state_ == state) return;
  state_ = state;
  post(kVideoPlayerPlaybackStateDidChangeNotification);
}

void VideoPlayer::startClock() {
  // Rebases the clock: from now on, time is position_ plus time since startedAt_. With a duration
  // of 10 and position_ 4, the timer fires in 6 s. A position past the end clamps to 0 and fires
  // at once, and an unknown duration (live) gets no timer.
  startedAt_ = base::Clock::monotonic();
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
  if (info_.duration > 0) {
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    endTimer_ = base::Timer::scheduled(std::max(0.0, info_.duration - position_), false, [weak](base::Timer&) {
      if (auto self = weak.lock()) self->reachedEnd();
    });
  }
}

void VideoPlayer::play() {
  if (shutDown_) return;
  if (!prepared_) {
    playWhenPrepared_ = true;
    return;
  }
  if (state_ == VideoPlaybackState::Playing) return;
  // Playing again after the end restarts from the start: position_ 10 of 10 becomes 0.
  if (info_.duration > 0 && position_ >= info_.duration) position_ = 0;
  startClock();
  setState(VideoPlaybackState::Playing);
}

void VideoPlayer::pause() {
  playWhenPrepared_ = false;
  // From Stopped or Paused nothing changes, but a pending play-when-prepared is still cancelled
  // above.
  if (state_ != VideoPlaybackState::Playing && state_ != VideoPlaybackState::Interrupted) return;
  position_ = currentPlaybackTime();
  if (endTimer_) {
    endTimer_->invalidate();
    endTimer_.reset();
  }
  setState(VideoPlaybackState::Paused);
}

void VideoPlayer::stop() {
  playWhenPrepared_ = false;
  if (endTimer_) {
    endTimer_->invalidate();
    endTimer_.reset();
  }
  position_ = 0;
  setState(VideoPlaybackState::Stopped);
}

void VideoPlayer::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  playWhenPrepared_ = false;
  abort_->store(true);
  if (endTimer_) {
    endTimer_->invalidate();
    endTimer_.reset();
  }
  position_ = currentPlaybackTime();
  // Set directly rather than through setState(), so no notification is posted.
  state_ = VideoPlaybackState::Stopped;
  prepared_ = false;
  loadState_ = VideoLoadState::Unknown;
  frame_.reset();
  if (decoder_) queue_->async([decoder = std::move(decoder_)]() mutable { decoder.reset(); });
}

void VideoPlayer::reachedEnd() {
  endTimer_.reset();
  // A player that is no longer Playing does not finish; the timer reference is simply dropped.
  if (state_ != VideoPlaybackState::Playing) return;
  position_ = info_.duration;
  setState(VideoPlaybackState::Stopped);
  post(kVideoPlayerPlaybackDidFinishNotification,
       {{kVideoPlayerPlaybackDidFinishReasonKey, static_cast<int>(VideoFinishReason::PlaybackEnded)}});
}

double VideoPlayer::currentPlaybackTime() const {
  if (state_ != VideoPlaybackState::Playing) return position_;
  // position_ 4 with 2.5 s elapsed gives 6.5, which a duration of 5 clamps to 5.
  double t = position_ + base::Clock::monotonic() - startedAt_;
  return info_.duration > 0 ? std::min(t, info_.duration) : t;
}

void VideoPlayer::setCurrentPlaybackTime(double seconds) {
  // seconds == seconds is false only for NaN, which is ignored. With a duration of 10, -3 becomes
  // 0 and 12 becomes 10. While playing, the clock and end timer are restarted from the new
  // position.
  if (!prepared_ || !(seconds == seconds)) return;
  double t = std::max(0.0, seconds);
  if (info_.duration > 0) t = std::min(t, info_.duration);
  position_ = t;
  if (state_ == VideoPlaybackState::Playing) startClock();
}

double VideoPlayer::playableDuration() const {
  if (!prepared_) return 0;
  if (local_) return info_.duration;
  double buffered = decoder_ ? decoder_->bufferedUntil() : 0;
  return info_.duration > 0 ? std::min(buffered, info_.duration) : buffered;
}

std::shared_ptr<ui::View> VideoPlayer::view() {
  if (!view_) view_ = std::make_shared<VideoPlayerView>(weak_from_this());
  return view_;
}

ui::ImagePtr VideoPlayer::currentFrame() {
  if (!prepared_ || !decoder_ || !info_.hasVideo) return nullptr;
  double t = currentPlaybackTime();
  // While paused the time does not move, so repeated draws reuse the cached image without
  // decoding.
  if (frame_ && t == frameTime_) return frame_;
  base::Result<VideoFrame> result;
  // The local copy of the shared_ptr keeps the decoder alive for the whole synchronous call.
  auto decoder = decoder_;
  queue_->sync([&] { result = decoder->frameAt(t); });
  if (!result) {
    frame_.reset();
    fail(*result.error);
    return nullptr;
  }
  frameTime_ = t;
  frame_ = ui::Image::withBitmap(std::move(result.value->bitmap));
  return frame_;
}

void VideoPlayer::interruption(const base::Notification& n) {
  // A missing key counts as an ended interruption. Only an Interrupted player resumes, so one the
  // user paused meanwhile stays paused.
  bool began = n.value<bool>(kAudioSessionInterruptionTypeKey, false);
  if (began && state_ == VideoPlaybackState::Playing) {
    position_ = currentPlaybackTime();
    if (endTimer_) {
      endTimer_->invalidate();
      endTimer_.reset();
    }
    setState(VideoPlaybackState::Interrupted);
  } else if (!began && state_ == VideoPlaybackState::Interrupted) {
    startClock();
    setState(VideoPlaybackState::Playing);
  }
}

}  // namespace media
