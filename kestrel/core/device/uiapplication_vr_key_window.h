#pragma once
// The application's key-window answer as the app gives it: never a special window (an alert
// or HUD window) while a plain window exists, so that HUDs, guides and notices added to the
// key window land in the app's main window and stay there when an alert goes. The answer
// replaces the platform's once, as a program that links the app loads, so every caller of
// ui::Application::keyWindow() gets it.
#include "platform/ui/window/application.h"

namespace UIApplicationVRKeyWindow {

// The platform's key window when it is a plain window. Otherwise every plain window is made
// key and visible in turn and the last is answered; without one, the platform's own answer.
ui::WindowPtr keyWindow(const ui::Application& application);

// Puts keyWindow in place of the application's answer; once per process, later calls do
// nothing.
void install();

}  // namespace UIApplicationVRKeyWindow
