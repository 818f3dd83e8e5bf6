#pragma once
// The keyboard. It shows while the first responder wants it (a text input, or a responder
// with an input view) and goes when nothing does. Each change posts notifications on the
// default centre with the keyboard's frames in screen coordinates:
//   will-change-frame  first, whenever it appears, moves or goes,
//   will-show  when it appears or the first responder changes while it shows,
//   did-show   after the animation duration,
//   will-hide  when it goes, did-hide after the animation duration.
// User info: kKeyboardFrameBeginUserInfoKey / kKeyboardFrameEndUserInfoKey (ui::Rect),
// kKeyboardAnimationDurationUserInfoKey (double, 0.25 s), kKeyboardAnimationCurveUserInfoKey
// (int, the keyboard's own curve 7, which block animations ease in and out).
//
// Once it has posted will-show, the keyboard has the scroll view around the input scroll it
// above the keyboard when it lies under it (ScrollView::revealAboveKeyboard); will-hide gives
// the room back.
//
// The keyboard comes by sliding up and goes away by sliding down over the animation duration;
// the windows take no touch meanwhile (Application::holdTouches).
//
// The keyboard's views live in a keyboard window above the app's windows (never key): the
// responder's input view, or the 216-point system keyboard (a SystemKeyboardView, which
// draws a key grid), with its input accessory view on top. The keyboard's height is the
// input view's height (or 216) plus the accessory view's height.
#include <functional>
#include <memory>

#include "platform/ui/geometry/geometry.h"

namespace ui {

class Responder;
class View;
class Window;

inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurveUserInfoKey";

// Adopted by an input view (or input accessory view) that wants the input click while it
// shows in the keyboard (a custom keyboard's keys).
class InputViewAudioFeedback {
 public:
  virtual ~InputViewAudioFeedback() = default;
  virtual bool enableInputClicksWhenVisible() const { return false; }
};

class Keyboard {
 public:
  static constexpr double kSystemKeyboardHeight = 216;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr int kAnimationCurve = 7;

  static Keyboard& shared();
  Keyboard();
  ~Keyboard();

  bool isVisible() const { return visible_; }
  // Where the keyboard is on screen (accessory included); zero when hidden.
  Rect frame() const { return visible_ ? frame_ : Rect(); }
  // The window holding the keyboard's views (null until the keyboard first shows).
  std::shared_ptr<Window> window() const { return window_; }
  // The view standing for the system keyboard while no input view replaces it.
  std::shared_ptr<View> systemKeyboardView() const { return systemKeyboard_; }

  // The first responder changed (called by the responder machinery).
  void firstResponderChanged(const std::shared_ptr<Responder>& old, const std::shared_ptr<Responder>& now);
  // The first responder's input or accessory view changed.
  void reloadInputViews();

  // The key click a custom keyboard plays when a key is hit. It sounds only while the
  // keyboard shows an input or accessory view that enables input clicks; each one that
  // sounds is counted and played through the installed sound (the sound stand-in installs
  // it: media::installInputClickSound).
  void playInputClick();
  size_t inputClickCount() const { return inputClicks_; }
  static void setInputClickSound(std::function<void()> play);

 private:
  void show(const std::shared_ptr<Responder>& responder);
  void hide();
  void post(const char* name, const Rect& begin, const Rect& end);

  bool visible_ = false;
  Rect frame_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<View> systemKeyboard_;
  std::shared_ptr<View> shownInput_, shownAccessory_;
  // While it goes: the views sliding away with it, and the touches held.
  std::shared_ptr<View> leavingInput_, leavingAccessory_;
  std::shared_ptr<void> leavingHold_;
  unsigned generation_ = 0;
  size_t inputClicks_ = 0;
};

}  // namespace ui
