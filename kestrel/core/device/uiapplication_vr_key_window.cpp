#include "kestrel/core/device/uiapplication_vr_key_window.h"

#include <mutex>
#include <typeinfo>

namespace UIApplicationVRKeyWindow {
namespace {

bool isPlainWindow(const ui::WindowPtr& window) {
  if (!window) return false;
  const ui::Window& shown = *window;
  return typeid(shown) == typeid(ui::Window);
}

}  // namespace

ui::WindowPtr keyWindow(const ui::Application& application) {
  ui::WindowPtr key = application.platformKeyWindow();
  if (isPlainWindow(key)) return key;
  ui::WindowPtr last;
  for (const auto& window : application.windows()) {
    if (!isPlainWindow(window)) continue;
    window->makeKeyAndVisible();
    last = window;
  }
  return last ? last : key;
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] { ui::Application::replaceKeyWindowAnswer(&keyWindow); });
}

}  // namespace UIApplicationVRKeyWindow

// Made as the program loads, before anything asks for the key window: kestrel/CMakeLists.txt
// names this symbol, so every program that links the app keeps this file.
extern "C" {
extern const bool kestrelKeyWindowAnswerInstalled;
const bool kestrelKeyWindowAnswerInstalled = (UIApplicationVRKeyWindow::install(), true);
}
