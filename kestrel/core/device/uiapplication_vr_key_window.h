#pragma once
// The key window the app's own views go to: never a special window (an alert or HUD window)
// while a plain window exists, so that HUDs, guides and notices added "to the key window"
// land in the app's main window. The app asks for the key window through this function.
#include "platform/ui/window/application.h"

namespace UIApplicationVRKeyWindow {

// The application's key window when it is a plain window. Otherwise every plain window is
// made key and visible in turn and the last is answered; without one, the application's
// own answer.
ui::WindowPtr keyWindow(ui::Application& application);
ui::WindowPtr keyWindow();

}  // namespace UIApplicationVRKeyWindow
