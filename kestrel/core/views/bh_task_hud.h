#pragma once
// The mission reward notice of the personal centre. NOT DRAWN YET: the toast and the picture
// alert come with the personal centre; until then showTaskHUDWithTasks shows nothing and the
// rewards handed to it are dropped.
#include <memory>
#include <vector>

class TVQTaskItem;

class BHTaskHUD {
 public:
  // Will show each reward (a toast for notice type 1, a picture alert for type 2); shows
  // nothing for now.
  static void showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks);
};
