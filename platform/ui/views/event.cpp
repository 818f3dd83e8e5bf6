/*
 * Converts a touch's stored window coordinates into the coordinates of a given view.
 */
#include "platform/ui/views/event.h"

#include "platform/ui/views/view.h"
#include "platform/ui/window/window.h"

namespace ui {

Point Touch::locationInView(const std::shared_ptr<const View>& view) const {
  auto w = window();
  // With no view, or once the window is gone, the stored window point comes back as it is.
  if (!view || !w) return location_;
  return view->convertPointFrom(location_, w.get());
}

Point Touch::previousLocationInView(const std::shared_ptr<const View>& view) const {
  auto w = window();
  if (!view || !w) return previousLocation_;
  return view->convertPointFrom(previousLocation_, w.get());
}

}  // namespace ui
