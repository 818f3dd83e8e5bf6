#pragma once
// The in-app navigation router's interface. The app shell fills it at start-up
// (setRoutes); until then the routes do nothing.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class TVQGameNavigationManager {
 public:
  struct Routes {
    // Opens the address in the in-app web page, pushed over the container.
    std::function<void(const std::string& urlString, const std::string& title,
                       const std::shared_ptr<ui::ViewController>& container)>
        webPage;
  };
  static void setRoutes(Routes routes);

  static void navigationToWebViewControllerWithURLString(const std::string& urlString, const std::string& title,
                                                         const std::shared_ptr<ui::ViewController>& container);
};
