/*
 * Holds one process-wide optional colour, which a reset hook registered on first use clears back
 * to empty.
 */
#include "kestrel/uikit/views/tvq_skin_tint_color.h"

#include "platform/base/process_state.h"

std::optional<ui::Color>& TVQSkinTintColor() {
  static std::optional<ui::Color> color;
  static const int hook = base::registerResetHook([] { color.reset(); });
  (void)hook;
  return color;
}
