#pragma once
// The passport session check that every passport change of the token pages passes. With a
// session id held for the current account it passes at once. Otherwise the passport login
// makes the server send an SMS code, the SMS dialog collects it, and the verification
// returns the session id (kept by the token manager). A wrong code leaves the dialog open;
// closing the dialog ends the check without an answer (the `closed` hook runs instead), also
// when a verification sent before answers afterwards. The account has one passport login at a
// time, from its request to the end of its SMS dialog, whichever page or switch asked: a check
// asked meanwhile fails at once, sending nothing (the `failed` hook runs, with no notice).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/view.h"

namespace ui {
class ViewController;
}
class TVQLoginVerifyAlertView;

struct TVQPassportSessionGate {
  // Where the dialog shows: the view, or the key window when null.
  ui::ViewPtr container;
  // Run when the gate passes at once and when the passport login answers.
  std::function<void()> settled;
  // Run after a failed login or a rejected code (before its notice).
  std::function<void()> failed;
  // Run by the dialog's close button.
  std::function<void()> closed;
  // Gets the dialog while it shows.
  std::function<void(const std::shared_ptr<TVQLoginVerifyAlertView>&)> keepAlert;

  // `block` hears YES once a session is held, NO when the passport login failed or another is
  // still out.
  void validate(const std::shared_ptr<ui::ViewController>& page, std::function<void(bool)> block) const;
  // What the current account's passport login holds (ControlRequest::holdResource).
  static std::string loginResource();
};
