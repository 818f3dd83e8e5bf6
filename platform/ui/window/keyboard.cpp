#include "platform/ui/window/keyboard.h"

#include <any>
#include <map>
#include <utility>

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {
// Holds the keyboard's views; never key, and only its views take touches.
class KeyboardWindow : public Window {
 public:
  KeyboardWindow() : Window(Rect()) { setWindowLevel(kWindowLevelStatusBar - 1); }
  bool canBecomeKeyWindow() const override { return false; }
};
}  // namespace

Keyboard& Keyboard::shared() {
  static base::SingletonSlot<Keyboard> slot;
  return *slot.get();
}

Keyboard::Keyboard() = default;

namespace {
std::function<void()>& inputClickSound() {
  static std::function<void()> sound;
  static int hook = base::registerResetHook([] { sound = nullptr; });
  (void)hook;
  return sound;
}

bool enablesInputClicks(const std::shared_ptr<View>& view) {
  auto feedback = std::dynamic_pointer_cast<InputViewAudioFeedback>(view);
  return feedback && feedback->enableInputClicksWhenVisible();
}
}  // namespace

void Keyboard::setInputClickSound(std::function<void()> play) { inputClickSound() = std::move(play); }

void Keyboard::playInputClick() {
  if (!visible_ || !(enablesInputClicks(shownInput_) || enablesInputClicks(shownAccessory_))) return;
  ++inputClicks_;
  if (auto& sound = inputClickSound()) sound();
}

Keyboard::~Keyboard() = default;

void Keyboard::firstResponderChanged(const std::shared_ptr<Responder>&, const std::shared_ptr<Responder>& now) {
  if (now && now->showsKeyboard()) {
    show(now);
  } else if (visible_) {
    hide();
  }
}

void Keyboard::reloadInputViews() {
  auto now = FirstResponderRegistry::current();
  firstResponderChanged(now, now);
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
  std::map<std::string, std::any> info{
      {kKeyboardFrameBeginUserInfoKey, begin},
      {kKeyboardFrameEndUserInfoKey, end},
      {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
      {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve},
  };
  base::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void Keyboard::show(const std::shared_ptr<Responder>& responder) {
  Rect screen = Screen::main().bounds();
  auto input = responder->inputView();
  auto accessory = responder->inputAccessoryView();
  if (!input) {
    if (!systemKeyboard_) {
      systemKeyboard_ = std::make_shared<SystemKeyboardView>(Rect(0, 0, screen.width(), kSystemKeyboardHeight));
    }
    input = systemKeyboard_;
    // Its return key is labelled for the input now taking the typing.
    systemKeyboard_->setNeedsDisplay();
  }
  double inputHeight = input->frame().height();
  double accessoryHeight = accessory ? accessory->frame().height() : 0;
  double height = inputHeight + accessoryHeight;
  Rect end(0, screen.height() - height, screen.width(), height);
  Rect begin = visible_ ? frame_ : Rect(0, screen.height(), screen.width(), height);

  if (!window_) window_ = std::make_shared<KeyboardWindow>();
  // Back before it went: the views still sliding away go now.
  leavingHold_.reset();
  for (const auto& leaving : {leavingInput_, leavingAccessory_}) {
    if (leaving && leaving != input && leaving != accessory && leaving->superview() == window_) leaving->removeFromSuperview();
  }
  leavingInput_.reset();
  leavingAccessory_.reset();
  if (shownInput_ && shownInput_ != input && shownInput_->superview() == window_) shownInput_->removeFromSuperview();
  if (shownAccessory_ && shownAccessory_ != accessory && shownAccessory_->superview() == window_)
    shownAccessory_->removeFromSuperview();
  // Coming: from below the screen, or from where it was sliding away to.
  const bool coming = !visible_;
  const Rect from = window_->isHidden() ? Rect(0, screen.height(), screen.width(), height) : window_->presentationFrame();
  View::performWithoutAnimation([&] { window_->setFrame(coming ? from : end); });
  if (accessory) {
    accessory->setFrame(Rect(0, 0, screen.width(), accessoryHeight));
    window_->addSubview(accessory);
  }
  input->setFrame(Rect(0, accessoryHeight, screen.width(), inputHeight));
  window_->addSubview(input);
  window_->setHidden(false);
  shownInput_ = input;
  shownAccessory_ = accessory;
  // It slides up from below the screen, the windows taking no touch meanwhile: what it moves
  // up (a bar above it, a row scrolled into sight) does not take a tap meant for what was there.
  if (coming) {
    auto window = window_;
    View::animate(kAnimationDuration, [window, end] { window->setFrame(end); },
                  [hold = Application::shared()->holdTouches()](bool) {});
  }

  visible_ = true;
  frame_ = end;
  unsigned generation = ++generation_;
  post(kKeyboardWillChangeFrameNotification, begin, end);
  post(kKeyboardWillShowNotification, begin, end);
  // Told last, once the screens moved what they move with the keyboard: the input still under
  // it is scrolled above it.
  ScrollView::revealAboveKeyboard(std::dynamic_pointer_cast<View>(responder), end);
  base::RunLoop::main().after(kAnimationDuration, [generation, begin, end] {
    auto& k = Keyboard::shared();
    if (k.generation_ == generation) k.post(kKeyboardDidShowNotification, begin, end);
  });
}

void Keyboard::hide() {
  Rect screen = Screen::main().bounds();
  Rect begin = frame_;
  Rect end(0, screen.height(), screen.width(), frame_.height());
  visible_ = false;
  // The keyboard slides down out of the screen, its views with it, and the windows take no
  // touch meanwhile: a second tap does not land on what moved under the finger.
  leavingInput_ = std::exchange(shownInput_, nullptr);
  leavingAccessory_ = std::exchange(shownAccessory_, nullptr);
  unsigned generation = ++generation_;
  if (window_ && !window_->isHidden()) {
    leavingHold_ = Application::shared()->holdTouches();
    auto window = window_;
    View::animate(kAnimationDuration, [window, end] { window->setFrame(end); });
  } else {
    leavingInput_.reset();
    leavingAccessory_.reset();
  }
  post(kKeyboardWillChangeFrameNotification, begin, end);
  post(kKeyboardWillHideNotification, begin, end);
  ScrollView::keyboardWillHide();
  base::RunLoop::main().after(kAnimationDuration, [generation, begin, end] {
    auto& k = Keyboard::shared();
    if (k.generation_ != generation) return;
    if (k.window_) k.window_->setHidden(true);
    for (const auto& leaving : {k.leavingInput_, k.leavingAccessory_}) {
      if (leaving && leaving->superview() == k.window_) leaving->removeFromSuperview();
    }
    k.leavingInput_.reset();
    k.leavingAccessory_.reset();
    k.leavingHold_.reset();
    k.post(kKeyboardDidHideNotification, begin, end);
  });
}

}  // namespace ui
