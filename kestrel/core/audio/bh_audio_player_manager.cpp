/*
 * Keeps one BHAudioPlayer, made lazily, and acts as its delegate, re-posting its begin, finish and
 * cancel reports as notifications on the default centre. audioPlayerNotificationUrl reads the URL
 * back out of such a notification. Every public call goes through audioPlayer(), so the first call
 * of any kind makes the player.
 */
#include "kestrel/core/audio/bh_audio_player_manager.h"

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"

namespace {

void postWithUrl(const char* name, const std::optional<std::string>& url) {
  // An absent URL posts a null object; a present one posts a heap copy, which
  // audioPlayerNotificationUrl casts back to std::string.
  base::NotificationCenter::defaultCenter().post(name, url ? std::make_shared<std::string>(*url) : nullptr);
}

}  // namespace

std::shared_ptr<BHAudioPlayerManager> BHAudioPlayerManager::sharedAudioPlayerManager() {
  static base::SingletonSlot<BHAudioPlayerManager> slot;
  return slot.get();
}

std::shared_ptr<BHAudioPlayer> BHAudioPlayerManager::audioPlayer() {
  if (!audioPlayer_) {
    audioPlayer_ = BHAudioPlayer::create();
    // The player holds its delegate weakly, so it does not keep the manager alive.
    audioPlayer_->setDelegate(weak_from_this());
  }
  return audioPlayer_;
}

void BHAudioPlayerManager::playWithContenFile(const std::string& url) {
  auto player = audioPlayer();
  // This is the player's own stop, called even when nothing plays, so the delegate reports a
  // cancel for the clip loaded before.
  player->stop();
  player->playWithContenFile(url);
}

void BHAudioPlayerManager::playWithContenData(const std::string& data, const std::optional<std::string>& url) {
  auto player = audioPlayer();
  player->stop();
  player->playWithContenData(data, url);
}

bool BHAudioPlayerManager::isPlaying() { return audioPlayer()->isPlaying(); }

void BHAudioPlayerManager::stop() {
  if (isPlaying()) audioPlayer_->stop();
}

void BHAudioPlayerManager::pause() {
  if (isPlaying()) audioPlayer_->pause();
}

void BHAudioPlayerManager::audioPlayerDidBeginWithUrl(const std::optional<std::string>& url) {
  postWithUrl(kAudioPlayerDidBeginNotification, url);
}

void BHAudioPlayerManager::audioPlayerDidFinishPlayingWithUrl(const std::optional<std::string>& url) {
  postWithUrl(kAudioPlayerDidFinishPlayingNotification, url);
}

void BHAudioPlayerManager::audioPlayerDidCancelWithUrl(const std::optional<std::string>& url) {
  postWithUrl(kAudioPlayerDidCancelNotification, url);
}

std::optional<std::string> audioPlayerNotificationUrl(const base::Notification& notification) {
  if (!notification.object) return std::nullopt;
  return *std::static_pointer_cast<std::string>(notification.object);
}
