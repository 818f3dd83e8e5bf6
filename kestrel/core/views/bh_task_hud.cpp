#include "kestrel/core/views/bh_task_hud.h"

// Not drawn yet (see the header).
void BHTaskHUD::showTaskHUDWithTasks(const std::vector<std::shared_ptr<TVQTaskItem>>& tasks) { (void)tasks; }
