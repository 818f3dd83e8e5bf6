#pragma once
// How long the launch takes as the user sees it: the milliseconds from the process's start to
// the first frame on the window and to the first frame that shows the start tab's content
// (its data arrived and drawn: the tools' game, password and cards, the community's posts, the
// discover page's rows, the personal page).
#include <memory>
#include <optional>
#include <string>

class AppDelegate;

namespace kestrel_program {

// Milliseconds since this process started (from the system's record of its start, so the
// loading of the program counts too).
double millisecondsSinceProcessStart();

class LaunchTiming {
 public:
  explicit LaunchTiming(std::shared_ptr<AppDelegate> app) : app_(std::move(app)) {}
  // A frame reached the window: the first, and the first once the start tab shows its
  // content, are noted (and logged). Once the content showed, or the user chose another tab
  // before it did, frames are no longer looked at.
  void frameShown();
  bool done() const { return firstContent_.has_value() || leftStartTab_; }
  std::optional<double> firstFrame() const { return firstFrame_; }
  std::optional<double> firstContent() const { return firstContent_; }
  // "timing: first frame 312 ms, start tab's content 780 ms" (a figure not reached: "none").
  std::string line() const;

 private:
  bool startTabShowsContent() const;
  long selectedTab() const;

  std::shared_ptr<AppDelegate> app_;
  std::optional<double> firstFrame_, firstContent_;
  long startTab_ = -1;
  bool leftStartTab_ = false;
};

}  // namespace kestrel_program
