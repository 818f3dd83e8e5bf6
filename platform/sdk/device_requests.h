#pragma once
// Requests that leave the app on a phone, recorded here: placing a call and the store's
// review page or review prompt.
#include <string>
#include <vector>

namespace sdk {

class Telephone {
 public:
  // Whether the device can place calls (true unless a test says otherwise).
  static bool canMakeCalls();
  static void setCanMakeCalls(bool can);
  // Records a call to a number or a "tel:"/"tel://" address; false when calls are not possible
  // or no number is given.
  static bool call(const std::string& numberOrURL);
  // The numbers called, in order (digits, "+", "*", "#" and "," only).
  static std::vector<std::string> calls();
};

class StoreReview {
 public:
  // The in-app review prompt.
  static void requestReview();
  static int reviewRequests();
  // The app's page in the store (its address recorded).
  static void openStorePage(const std::string& url);
  static std::vector<std::string> storePagesOpened();
};

}  // namespace sdk
