/*
 * Ties the shake flow together. viewDidLoad warms up the lazily built player, and appearing makes
 * the screen first responder so motion events arrive. motionBegan gates each shake on shakeEnable_
 * before the sound, the delegate and the block run.
 */
#include "kestrel/games/base/tvq_base_shake_view_controller.h"

#include "platform/base/sandbox.h"
#include "platform/ui/window/application.h"

void TVQBaseShakeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ui::Application::shared()->setApplicationSupportsShakeToEdit(true);
  if (auto player = avAudioPlayer()) player->prepareToPlay();
}

void TVQBaseShakeViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  becomeFirstResponder();
}

void TVQBaseShakeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (isFirstResponder()) resignFirstResponder();
}

std::shared_ptr<media::AudioPlayer> TVQBaseShakeViewController::avAudioPlayer() {
  // playerLookedUp_ makes the resource lookup happen once, so a missing or unreadable sound
  // returns null on later calls without searching again.
  if (avAudioPlayer_ || playerLookedUp_) return avAudioPlayer_;
  playerLookedUp_ = true;
  auto path = base::Sandbox::pathForResource("shake", "wav");
  if (!path) return nullptr;
  auto made = media::AudioPlayer::createWithContentsOfURL(*path);
  if (!made) return nullptr;
  avAudioPlayer_ = *made.value;
  avAudioPlayer_->setVolume(kShakeVolume);
  avAudioPlayer_->setDelegate(sharedAs<TVQBaseShakeViewController>());
  return avAudioPlayer_;
}

void TVQBaseShakeViewController::playSound() {
  shakeDisable();
  if (auto player = avAudioPlayer()) {
    // Rewinding first means a shake during a still-playing sound restarts it from the beginning.
    player->setCurrentTime(0);
    player->play();
  }
}

void TVQBaseShakeViewController::motionBegan(ui::EventSubtype, const ui::Event& event) {
  // The event's own kind decides, as the platform reports it.
  if (event.subtype != ui::EventSubtype::MotionShake) return;
  if (!shakeEnable_) return;
  playSound();
  shakeDisable();
  // keep holds this screen alive while the delegate and block run, in case either drops the last
  // other reference.
  auto keep = sharedAs<TVQBaseShakeViewController>();
  if (auto listener = delegate()) listener->shakeBegin();
  if (didShakeBeginBlock) {
    // The block is copied before the call so it survives if it reassigns didShakeBeginBlock.
    auto block = didShakeBeginBlock;
    block();
  }
}

void TVQBaseShakeViewController::motionEnded(ui::EventSubtype motion, const ui::Event&) {
  if (motion != ui::EventSubtype::MotionShake) return;
  auto keep = sharedAs<TVQBaseShakeViewController>();
  // A counted shake disabled shaking in motionBegan, so shakeEnd reaches the delegate only if
  // something re-enabled it in between, as the lottery screen's begin block does.
  if (shakeEnable_) {
    if (auto listener = delegate()) listener->shakeEnd();
  }
  if (didShakeEndBlock) {
    auto block = didShakeEndBlock;
    block();
  }
}
