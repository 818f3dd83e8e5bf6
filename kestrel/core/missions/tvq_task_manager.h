#pragma once
// Reports an action the player finished inside another feature; the server answers with the
// rewards it earned, which show as reward notices. The reporter is never told the outcome.
#include <string>

#include "kestrel/core/common/account_session.h"

class TVQTaskManager {
 public:
  TVQTaskManager() = delete;

  // Signed with the login token when there is a current account; a failed report shows
  // nothing and is not retried. A report of the same action for the same account is not sent
  // again while one is out (two taps, two screens reporting one action).
  static void doTaskWithActionName(const std::string& action);
  // Reported for the account that did the action (taken when its request left), with that
  // account's own token whoever is current by now; the rewards show only while it is still the
  // current account. An account whose token the device no longer holds reports nothing.
  static void doTaskWithActionName(const std::string& action, const AskedAccount& by);
};
