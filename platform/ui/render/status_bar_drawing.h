#pragma once
// The status bar as the screen shows it over the app's windows: the time ("HH:mm", in the
// clock's time zone) in the middle and a full battery at the right, in black for the
// default style and white for the light-content style, over whatever is below. While the
// network activity indicator is visible, a small spinner turns at the left.
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/window/window.h"

namespace ui {

class GraphicsContext;

// Draws the bar into `frame` (the application's status bar frame) for the wall time `time`.
void drawStatusBar(GraphicsContext& context, const Rect& frame, StatusBarStyle style, double time,
                   bool networkActivity = false);
// Where the network activity spinner sits in a status bar frame.
Rect networkActivityIndicatorRect(const Rect& frame);

}  // namespace ui
