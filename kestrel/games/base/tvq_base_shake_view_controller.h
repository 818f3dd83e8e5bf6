#pragma once
// The base screen of the native shake lotteries: turns the platform's shake gesture into at
// most one counted shake, plays the shake sound ("shake.wav" of the app's resources, volume
// 0.8) and tells a delegate and a block.
//
// A shake counts only while shaking is enabled; it starts disabled, and every counted shake
// disables it again before anybody hears of it, so a second shake is ignored until the
// subclass (or a callback of it) calls shakeEnable(). The screen becomes first responder
// when it appears, so the motion events reach it. Main thread only.
//
// Subclasses: the shake lottery page (TVQShakeItOffViewController, its own delegate) and the
// lottery screen (TVQLotteryViewController, through didShakeBeginBlock), from which the video
// player derives.
#include <functional>
#include <memory>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/media/audio/audio_player.h"

class ShakeIfoffDelegate {
 public:
  virtual ~ShakeIfoffDelegate() = default;
  virtual void shakeBegin() = 0;
  virtual void shakeEnd() = 0;
};

class TVQBaseShakeViewController : public BaseViewController, public media::AudioPlayerDelegate {
 public:
  static constexpr float kShakeVolume = 0.8f;

  TVQBaseShakeViewController() = default;

  // Turns on the application's shake gestures and prepares the sound, so the first shake
  // sounds at once.
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canBecomeFirstResponder() const override { return true; }

  // Whether a shake counts now.
  bool isShakeEnabled() const { return shakeEnable_; }
  void shakeDisable() { shakeEnable_ = false; }
  void shakeEnable() { shakeEnable_ = true; }

  // The sound's player, made on first use; null (shakes stay silent) when the sound is
  // missing or unreadable.
  std::shared_ptr<media::AudioPlayer> avAudioPlayer();
  void setAvAudioPlayer(std::shared_ptr<media::AudioPlayer> player) { avAudioPlayer_ = std::move(player); }
  // Disables shaking and plays the sound from its start.
  void playSound();
  void audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) override {}

  // A counted shake: sound, then the delegate's shakeBegin, then didShakeBeginBlock.
  void motionBegan(ui::EventSubtype motion, const ui::Event& event) override;
  // The delegate's shakeEnd while shaking is enabled; didShakeEndBlock always.
  void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;
  void motionCancelled(ui::EventSubtype, const ui::Event&) override {}

  std::shared_ptr<ShakeIfoffDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ShakeIfoffDelegate> delegate) { delegate_ = std::move(delegate); }
  std::function<void()> didShakeBeginBlock;
  std::function<void()> didShakeEndBlock;

 private:
  std::weak_ptr<ShakeIfoffDelegate> delegate_;
  std::shared_ptr<media::AudioPlayer> avAudioPlayer_;
  bool playerLookedUp_ = false;
  bool shakeEnable_ = false;
};
