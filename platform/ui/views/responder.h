#pragma once
// The responder chain. Views, windows, the application and view controllers are responders:
// touches and motion events that a responder does not handle go to its next responder, and
// one responder at a time is the first responder (the one that receives typed text, motion
// events and editing actions).
//
// A view's next responder is the controller that owns it as its root view, else its
// superview; a window's is the application. A view controller fills nextResponder() itself.
#include <memory>

#include "platform/ui/views/event.h"

namespace ui {

class View;

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder() = default;

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  // ---- First responder -----------------------------------------------------------------
  virtual bool canBecomeFirstResponder() const { return false; }
  // Asks the current first responder to resign, then takes its place (posting the
  // keyboard notifications when the keyboard appears, moves or goes). False when this
  // responder cannot become first responder or the current one refuses to resign.
  virtual bool becomeFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

  // The views the keyboard shows in place of the system keyboard and above it while this
  // responder is first responder (null: the system keyboard, no accessory).
  virtual std::shared_ptr<View> inputView() const { return nullptr; }
  virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
  // Whether the keyboard shows while this responder is first responder: text inputs and
  // responders with an input view.
  virtual bool showsKeyboard() const { return inputView() != nullptr; }

  // ---- Events (the default passes them to the next responder) ---------------------------
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  virtual void motionBegan(EventSubtype motion, const Event& event);
  virtual void motionEnded(EventSubtype motion, const Event& event);
  virtual void motionCancelled(EventSubtype motion, const Event& event);

  // This object as a shared pointer of a derived type (null while it is being made or
  // destroyed, or when it is not a T).
  template <class T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }
  template <class T>
  std::shared_ptr<const T> sharedAs() const {
    return std::dynamic_pointer_cast<const T>(weak_from_this().lock());
  }

 protected:
  // Called after this responder became or stopped being first responder.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

 private:
  friend class FirstResponderRegistry;
};

// The process's first responder (weakly held). A reset of the process state clears it.
class FirstResponderRegistry {
 public:
  static std::shared_ptr<Responder> current();
  // Resigns the current first responder without asking it (used by endEditing(true)).
  static void forceResign();

 private:
  friend class Responder;
  static void set(const std::shared_ptr<Responder>& responder);
};

}  // namespace ui
