#include "kestrel/personal/views/bh_task_hud.h"

// The notices are views of the personal centre, which draws them; until it does, the
// rewards handed over here are not shown.
void BHTaskHUD::showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks) { (void)tasks; }
