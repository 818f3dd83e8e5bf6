#pragma once
// The settings' "退出帐号", then "退出" on its sheet, tapped as the player does; `settle` lets the
// screen come to rest between the taps.
#include <functional>

#include <gtest/gtest.h>

#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"

namespace test {

inline void tapLogOutInSettings(TVQSettingViewController& settings, const std::function<void()>& settle) {
  auto table = settings.tableView();
  const ui::IndexPath logout(table->numberOfSections() - 1, 0);
  table->scrollToRowAtIndexPath(logout, ui::TableViewScrollPosition::Middle, false);
  settle();
  ASSERT_TRUE(ui::input::tap(table->cellForRowAtIndexPath(logout)));
  settle();
  auto panels = ui::AlertPanel::visiblePanels();
  ASSERT_EQ(panels.size(), 1u);
  auto sheet = panels.front();
  ASSERT_TRUE(ui::input::tap(sheet->buttons()[static_cast<size_t>(sheet->destructiveButtonIndex())]));
  settle();
}

}  // namespace test
