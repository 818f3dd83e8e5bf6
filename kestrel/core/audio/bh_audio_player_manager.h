#pragma once
// The one clip player that every voice bubble of the lists and the post page shares. It stops
// the clip before it starts another, so only one bubble plays at a time, and turns its
// player's reports into notifications on the default centre, each carrying the clip's URL
// string (a std::string, or null for a clip given without one). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/audio/bh_audio_player.h"

inline constexpr const char* kAudioPlayerDidBeginNotification = "audioPlayerDidBegin";
inline constexpr const char* kAudioPlayerDidFinishPlayingNotification = "audioPlayerDidFinishPlaying";
inline constexpr const char* kAudioPlayerDidCancelNotification = "audioPlayerDidCancel";

class BHAudioPlayerManager : public BHAudioPlayerDelegate, public std::enable_shared_from_this<BHAudioPlayerManager> {
 public:
  static std::shared_ptr<BHAudioPlayerManager> sharedAudioPlayerManager();

  // The player, made on first use with this manager as its delegate.
  std::shared_ptr<BHAudioPlayer> audioPlayer();

  // Stops the clip loaded before (posting its cancel), then plays this one.
  void playWithContenFile(const std::string& url);
  void playWithContenData(const std::string& data, const std::optional<std::string>& url);
  bool isPlaying();
  // Stop and pause act only while a clip plays.
  void stop();
  void pause();

  void audioPlayerDidBeginWithUrl(const std::optional<std::string>& url) override;
  void audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& url) override;
  void audioPlayerDidCancelWithUrl(const std::optional<std::string>& url) override;

 private:
  std::shared_ptr<BHAudioPlayer> audioPlayer_;
};

// The URL string a notification of the shared player carries, if any.
std::optional<std::string> audioPlayerNotificationUrl(const base::Notification& notification);
