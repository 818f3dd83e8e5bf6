#pragma once
// The mission reward notice.
#include <memory>
#include <vector>

class TVQTaskItem;

class BHTaskHUD {
 public:
  // Shows each reward in order on the main queue, the first at once and every later one 3
  // seconds after the one before: an alert for notice type 2, the small reward toast for
  // type 1, nothing for other types. Nothing for an empty list.
  static void showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks);
};
