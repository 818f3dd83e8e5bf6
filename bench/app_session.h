#pragma once
// The kestrel app launched inside a benchmark program as the kestrel program launches it: on a
// fresh home in a temporary folder, with kestrel-services started in-process on it, as a
// returning player (the first-run guides and preference sheet seen), the launch's update
// offer declined and its welcome page gone. The program's own output is kept (the app moves
// standard output and error into its log file as it launches).
#include <functional>
#include <memory>
#include <string>

class AppDelegate;
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace bench {

class AppSession {
 public:
  // Launches on first use; the same session for the rest of the program.
  static AppSession& shared();
  // Stops the services and removes the home, when a session was launched (at the program's end).
  static void end();
  // Told (before the session is made) what each step of the launch did, as it is done: the
  // services started, the app launched and settled.
  static void observeLaunch(std::function<void(const std::string& step)> observer);

  const std::shared_ptr<AppDelegate>& app() const { return app_; }
  // Runs the main loop (real time) until `done`, at most `seconds`; whether it is done.
  bool pump(const std::function<bool()>& done, double seconds = 20);
  // Lets `seconds` of real time pass with the main loop running.
  void settle(double seconds);
  // Runs the main loop until no request is in flight (and stays so), at most `seconds`.
  void waitForRequests(double seconds = 30);
  // Selects a tab and answers the root of its navigation controller.
  std::shared_ptr<ui::ViewController> showTab(long index);
  std::shared_ptr<ui::NavigationController> tabNavigation(long index);

 private:
  AppSession();
  ~AppSession();
  static AppSession*& instance();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<AppDelegate> app_;
};

}  // namespace bench
