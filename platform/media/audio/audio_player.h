#pragma once
// Plays one WAVE clip from a file or from bytes. Playing moves with the run loop's clock:
// the clip ends (and the delegate hears of it) when its duration has passed, on a real or a
// virtual clock. What is played is recorded by SoundOutput.
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/wav.h"

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer&, bool /*successfully*/) {}
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const base::Error&) {}
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  // A file path or a "file://" URL. Fails when the file is missing or is no WAVE clip.
  static base::Result<std::shared_ptr<AudioPlayer>> createWithContentsOfURL(const std::string& url);
  static base::Result<std::shared_ptr<AudioPlayer>> createWithData(std::string_view data);
  ~AudioPlayer();

  bool prepareToPlay() { return true; }
  // Starts or resumes; false when the audio session does not allow playing.
  bool play();
  void pause();
  // Stops playing; the position stays.
  void stop();
  bool isPlaying() const { return playing_; }

  double currentTime() const;
  void setCurrentTime(double seconds);
  double duration() const { return buffer_.duration(); }
  float volume() const { return volume_; }
  void setVolume(float volume);
  int numberOfChannels() const { return buffer_.format.channels; }
  const std::string& url() const { return url_; }
  const PCMBuffer& samples() const { return buffer_; }

  std::shared_ptr<AudioPlayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  AudioPlayer(std::string url, PCMBuffer buffer) : url_(std::move(url)), buffer_(std::move(buffer)) {}
  void halt();
  void scheduleEnd();
  void finished();

  std::string url_;
  PCMBuffer buffer_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  bool playing_ = false;
  double position_ = 0;   // while paused or stopped
  double startedAt_ = 0;  // monotonic time at position_ while playing
  float volume_ = 1;
  std::shared_ptr<base::Timer> endTimer_;
  size_t sound_ = 0;
};

}  // namespace media
