#pragma once
// The widget process's own state, shared by every widget controller the process serves
// and by the widget's views. Main thread only.
#include <optional>
#include <string>

struct TodayWidgetGlobals {
  // The last password shown (six digits).
  std::optional<std::string> global_dynamicPwd;
  // Set by the second miss of a token the widget had before; cleared when a load finds one.
  bool kIsLocked = false;
  // Counts the misses of a token the widget had before; never reset within the process.
  long global_missCount = 1;

  static TodayWidgetGlobals& shared();
};
