/*
 * Hosts a widget controller in a window of its own. The controller is made lazily through the
 * factory. On the first show() it becomes the child of a Container whose view is the backdrop and
 * which is the window's root. The window is sized to the widget's height plus its margins. Context
 * and Container hold the host only weakly, so they do not keep it alive.
 */
#include "platform/extension/extension_host.h"

#include <atomic>

#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/window/screen.h"

namespace ext {

// The context the widget holds: it reaches the host for as long as the host lives.
class ExtensionHost::Context : public ExtensionContext {
 public:
  explicit Context(std::weak_ptr<ExtensionHost> host) : host_(std::move(host)) {}
  void openURL(const std::string& url, OpenCompletion completion) override {
    // When the host is gone, the widget still hears false on the main run loop, just as a finished
    // open reaches it.
    if (auto host = host_.lock()) {
      host->openURL(url, std::move(completion));
    } else if (completion) {
      base::RunLoop::main().async([completion = std::move(completion)] { completion(false); });
    }
  }

 private:
  std::weak_ptr<ExtensionHost> host_;
};

// The window's root controller: the Today view's backdrop, holding the widget as its child.
class ExtensionHost::Container : public ui::ViewController {
 public:
  Container(std::weak_ptr<ExtensionHost> host, ui::Color backdrop) : host_(std::move(host)), backdrop_(backdrop) {}
  void loadView() override {
    setView(ui::View::make());
    view()->setBackgroundColor(backdrop_);
  }

 protected:
  // Each layout of the container puts the widget's view back within the margins.
  void layoutChildren() override {
    if (auto host = host_.lock()) host->placeWidget();
  }

 private:
  std::weak_ptr<ExtensionHost> host_;
  ui::Color backdrop_;
};

std::shared_ptr<ExtensionHost> ExtensionHost::create(ControllerFactory factory, ExtensionHostOptions options) {
  return std::shared_ptr<ExtensionHost>(new ExtensionHost(std::move(factory), std::move(options)));
}

ExtensionHost::ExtensionHost(ControllerFactory factory, ExtensionHostOptions options)
    : factory_(std::move(factory)), options_(std::move(options)), margins_(options_.proposedMargins) {
  // A width of 0 or less becomes the main screen's width. The window starts 0 high until resize()
  // gives it the widget's height.
  if (options_.width <= 0) options_.width = ui::Screen::main().bounds().size.width;
  if (options_.sourceApplication.empty()) options_.sourceApplication = base::Sandbox::bundleInfo().identifier;
  window_ = ui::Window::make(ui::Rect(0, 0, options_.width, 0));
  window_->setBackgroundColor(options_.backdrop);
}

ExtensionHost::~ExtensionHost() {
  if (window_) window_->setHidden(true);
}

std::shared_ptr<WidgetViewController> ExtensionHost::controller() {
  if (!controller_ && factory_) {
    controller_ = factory_();
    if (controller_) {
      context_ = std::make_shared<Context>(weak_from_this());
      std::weak_ptr<ExtensionHost> weak = weak_from_this();
      // Size changes are acted on only while the host lives and the widget's view is loaded.
      controller_->attachHost(context_, [weak](const ui::Size&) {
        if (auto self = weak.lock(); self && self->controller_->isViewLoaded()) self->resize();
      });
    }
  }
  return controller_;
}

ui::Size ExtensionHost::contentSize() const {
  double height = 0;
  if (controller_) {
    height = controller_->preferredContentSize().height;
    // A preferred height of 0 or less falls back to the loaded view's height; with neither, the
    // height is 0.
    if (height <= 0 && controller_->isViewLoaded()) height = controller_->view()->frame().size.height;
  }
  return ui::Size(options_.width, height);
}

void ExtensionHost::resize() {
  auto size = contentSize();
  window_->setFrame(ui::Rect(0, 0, size.width, size.height + margins_.vertical()));
  placeWidget();
  window_->layoutIfNeeded();
}

void ExtensionHost::placeWidget() {
  if (!controller_ || !controller_->isViewLoaded()) return;
  auto size = contentSize();
  controller_->view()->setFrame(
      ui::Rect(margins_.left, margins_.top, size.width - margins_.horizontal(), size.height));
}

void ExtensionHost::show() {
  if (visible_) return;
  auto widget = controller();
  if (!widget) return;
  auto view = widget->view();
  if (!container_) {
    // The margins are asked for only once, when the container is first built; later shows reuse
    // them.
    margins_ = widget->widgetMarginInsets(options_.proposedMargins);
    container_ = std::make_shared<Container>(weak_from_this(), options_.backdrop);
    auto root = container_->view();
    container_->addChildViewController(widget);
    root->addSubview(view);
    widget->didMoveToParentViewController(container_);
    window_->setRootViewController(container_);
  }
  // Runs on every show, so a widget that is hidden and shown again picks up a changed height.
  resize();
  visible_ = true;
  window_->makeKeyAndVisible();
  window_->layoutIfNeeded();
  requestUpdate();
}

void ExtensionHost::hide() {
  if (!visible_) return;
  visible_ = false;
  window_->setHidden(true);
}

void ExtensionHost::requestUpdate(UpdateDone done) {
  auto widget = controller();
  if (!widget) return;
  auto answered = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<ExtensionHost> weak = weak_from_this();
  widget->widgetPerformUpdate([weak, answered, done = std::move(done)](UpdateResult result) {
    // The shared flag lets through only the first call of the widget's completion, from whatever
    // thread it comes.
    if (answered->exchange(true)) return;
    base::RunLoop::main().async([weak, done, result] {
      // lastUpdate_ is set only while the host lives, but `done` is called even after the host is
      // gone.
      if (auto self = weak.lock()) self->lastUpdate_ = result;
      if (done) done(result);
    });
  });
}

void ExtensionHost::memoryWarning() {
  if (controller_) controller_->didReceiveMemoryWarning();
}

void ExtensionHost::openURL(const std::string& url, ExtensionContext::OpenCompletion completion) {
  if (!opener_) opener_ = std::make_shared<URLOpener>();
  // The opener's second argument, the error, is dropped.
  opener_->open(url, options_.sourceApplication, [completion = std::move(completion)](bool success, auto) {
    if (completion) completion(success);
  });
}

ui::ImagePtr ExtensionHost::render(double scale) {
  // Layout is brought up to date first, so the image shows the current frames.
  window_->layoutIfNeeded();
  return ui::Renderer::render(*window_, scale);
}

base::Result<bool> ExtensionHost::writePNG(const std::string& path, double scale) {
  window_->layoutIfNeeded();
  return ui::Renderer::writePNG(*window_, path, scale);
}

}  // namespace ext
