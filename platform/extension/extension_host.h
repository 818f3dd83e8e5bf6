#pragma once
// The Today-widget host: runs a widget's principal controller in this process, as the
// system's Today view would. It makes the controller, gives it the host's width and its
// preferred height within the margins it answers, shows it over the Today view's dark
// backdrop in a window of its own (the widget is the child of the window's root
// controller, so it appears and disappears with the window), asks it to update (with a
// completion it calls once), and opens URLs for it in the program that handles their
// scheme (URLOpener).
//
//   auto host = ext::ExtensionHost::create([] { return std::make_shared<MyWidget>(); });
//   host->show();                       // loads, lays out, appears, asks for an update
//   host->writePNG("/tmp/widget.png");  // what the Today view shows
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/extension/url_handlers.h"
#include "platform/extension/widget_view_controller.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/window/window.h"

namespace ext {

struct ExtensionHostOptions {
  // The width the widget gets; 0: the main screen's.
  double width = 0;
  // The margins the host proposes to the widget.
  ui::EdgeInsets proposedMargins{0, 48, 0, 0};
  // Given with every URL the widget opens; empty: the sandbox's bundle identifier.
  std::string sourceApplication;
  // The Today view behind the widget.
  ui::Color backdrop = ui::Color(0.12, 0.12, 0.14, 1);
};

class ExtensionHost : public std::enable_shared_from_this<ExtensionHost> {
 public:
  using ControllerFactory = std::function<std::shared_ptr<WidgetViewController>()>;
  using UpdateDone = std::function<void(UpdateResult)>;

  static std::shared_ptr<ExtensionHost> create(ControllerFactory factory, ExtensionHostOptions options = {});
  ~ExtensionHost();

  // Makes the controller (first time), loads its view, places it and shows the window,
  // which makes the controller appear; then asks it for an update. Nothing when shown.
  void show();
  // Hides the window, which makes the controller disappear. Nothing when hidden.
  void hide();
  bool isVisible() const { return visible_; }

  // Asks the widget to update. `done` hears its result once, on the main queue; a widget
  // that calls its completion again is not heard again.
  void requestUpdate(UpdateDone done = nullptr);
  // The result of the last update the widget completed.
  std::optional<UpdateResult> lastUpdateResult() const { return lastUpdate_; }

  // Hands a memory warning to the controller.
  void memoryWarning();

  // The controller (made on first use).
  std::shared_ptr<WidgetViewController> controller();
  // The window that shows the widget over the backdrop.
  const ui::WindowPtr& window() const { return window_; }
  // The widget's area: the host's width and the controller's preferred height.
  ui::Size contentSize() const;
  // The margins the widget answered (the proposed ones until it is shown).
  ui::EdgeInsets marginInsets() const { return margins_; }

  // Where opened URLs go; by default a URLOpener for the sandbox's app-group root.
  void setURLOpener(std::shared_ptr<URLOpener> opener) { opener_ = std::move(opener); }
  // Opens a URL for the widget (what its extension context does).
  void openURL(const std::string& url, ExtensionContext::OpenCompletion completion);

  // The widget area as the Today view shows it.
  ui::ImagePtr render(double scale = 0);
  base::Result<bool> writePNG(const std::string& path, double scale = 0);

 private:
  class Context;
  class Container;
  ExtensionHost(ControllerFactory factory, ExtensionHostOptions options);
  // The window's size for the widget's size and margins.
  void resize();
  // The widget's view in the container.
  void placeWidget();

  ControllerFactory factory_;
  ExtensionHostOptions options_;
  std::shared_ptr<WidgetViewController> controller_;
  std::shared_ptr<Context> context_;
  std::shared_ptr<Container> container_;
  std::shared_ptr<URLOpener> opener_;
  ui::WindowPtr window_;
  ui::EdgeInsets margins_;
  std::optional<UpdateResult> lastUpdate_;
  bool visible_ = false;
};

}  // namespace ext
