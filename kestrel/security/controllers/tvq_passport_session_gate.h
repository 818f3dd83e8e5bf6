#pragma once
// The passport session check that every passport change of the token pages passes. With a
// session id held for the current account it passes at once. Otherwise the passport login
// makes the server send an SMS code, the SMS dialog collects it, and the verification
// returns the session id (kept by the token manager). A wrong code leaves the dialog open;
// closing the dialog ends the check without an answer (the `closed` hook runs instead), also
// when a verification sent before answers afterwards.
#include <functional>
#include <memory>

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

  // `block` hears YES once a session is held, NO when the passport login failed.
  void validate(const std::shared_ptr<ui::ViewController>& page, std::function<void(bool)> block) const;
};
