/*
 * Returns the process's single TodayWidgetGlobals, kept in a static SingletonSlot.
 */
#include "vesko/today_widget_globals.h"

#include "platform/base/process_state.h"

TodayWidgetGlobals& TodayWidgetGlobals::shared() {
  static base::SingletonSlot<TodayWidgetGlobals> slot;
  return *slot.get();
}
