#pragma once
// Plays one voice clip from a file or from bytes, on the loudspeaker; while a clip plays the
// proximity sensor is on and the sound moves to the earpiece while the phone is held to the
// ear. The delegate hears the clip begin, finish (played to its end, or not playable) and be
// cancelled, and the position every 0.05 seconds; every report carries the clip's
// `currentUrl`. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/media/audio/audio_player.h"

namespace base {
class Timer;
struct Notification;
}  // namespace base

class BHAudioPlayerDelegate {
 public:
  virtual ~BHAudioPlayerDelegate() = default;
  virtual void audioPlayerDidBeginWithUrl(const std::optional<std::string>& /*url*/) {}
  virtual void audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& /*url*/) {}
  virtual void audioPlayerDidCancelWithUrl(const std::optional<std::string>& /*url*/) {}
  virtual void audioPlayStateChanged(double /*seconds*/) {}
};

class BHAudioPlayer : public media::AudioPlayerDelegate, public std::enable_shared_from_this<BHAudioPlayer> {
 public:
  static constexpr double kTickInterval = 0.05;

  // Proximity sensor off, its changes observed, the loudspeaker route set.
  static std::shared_ptr<BHAudioPlayer> create();
  ~BHAudioPlayer() override;

  // Playback category, loudspeaker.
  void initSetting();
  // A file path or a "file://" URL; `currentUrl` becomes the string.
  void playWithContenFile(const std::string& url);
  // The clip's bytes; `currentUrl` becomes `url` (none allowed).
  void playWithContenData(const std::string& data, const std::optional<std::string>& url);
  // Plays (or resumes) the loaded clip; a clip the platform will not start counts as finished.
  void play();
  // Stops the position ticks and pauses; the delegate hears nothing.
  void pause();
  // Cancel report, then the position ticks and the clip stop.
  void stop();
  bool isPlaying() const;
  void setProximityMonitoringEnabled(bool enabled);
  void sensorStateChange(const base::Notification& notification);

  const std::optional<std::string>& currentUrl() const { return currentUrl_; }
  // The position last sampled, in seconds.
  double playingTime() const { return playingTime_; }

  std::shared_ptr<BHAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHAudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

  // media::AudioPlayerDelegate
  void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;
  void audioPlayerDecodeErrorDidOccur(media::AudioPlayer& player, const base::Error& error) override;

 private:
  BHAudioPlayer() = default;
  void load(base::Result<std::shared_ptr<media::AudioPlayer>> made);
  void finish();
  void resetTimer();
  void onTick(base::Timer&);

  std::shared_ptr<media::AudioPlayer> audioPlayer_;
  std::optional<std::string> currentUrl_;
  std::weak_ptr<BHAudioPlayerDelegate> delegate_;
  std::shared_ptr<base::Timer> timer_;
  double playingTime_ = 0;
};
