#include "kestrel/core/device/uiapplication_vr_key_window.h"

#include <typeinfo>

namespace UIApplicationVRKeyWindow {
namespace {

bool isPlainWindow(const ui::WindowPtr& window) {
  if (!window) return false;
  const ui::Window& shown = *window;
  return typeid(shown) == typeid(ui::Window);
}

}  // namespace

ui::WindowPtr keyWindow(ui::Application& application) {
  ui::WindowPtr key = application.keyWindow();
  if (isPlainWindow(key)) return key;
  ui::WindowPtr last;
  for (const auto& window : application.windows()) {
    if (!isPlainWindow(window)) continue;
    window->makeKeyAndVisible();
    last = window;
  }
  return last ? last : key;
}

ui::WindowPtr keyWindow() { return keyWindow(*ui::Application::shared()); }

}  // namespace UIApplicationVRKeyWindow
