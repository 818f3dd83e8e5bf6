#pragma once
// Reports an action the player finished inside another feature; the server answers with the
// rewards it earned, which show as reward notices. The reporter is never told the outcome.
#include <string>

class TVQTaskManager {
 public:
  TVQTaskManager() = delete;

  // Signed with the login token when there is a current account; a failed report shows
  // nothing and is not retried. A report of the same action for the same account is not sent
  // again while one is out (two taps, two screens reporting one action).
  static void doTaskWithActionName(const std::string& action);
};
