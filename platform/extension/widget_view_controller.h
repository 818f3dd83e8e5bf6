#pragma once
// The principal controller of a Today widget and what it sees of its host: the update
// callback with its completion, the preferred content size, the margins, and the extension
// context through which it opens URLs in the app.
//
// The controller's view is loaded on first use (loadView, then viewDidLoad); the host
// (ExtensionHost) tells it when it appears and disappears. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/geometry/geometry.h"
#include "platform/ui/window/window.h"

namespace ext {

// What a widget reports at the end of an update.
enum class UpdateResult { NewData = 0, NoData = 1, Failed = 2 };

// The host's services to the widget.
class ExtensionContext {
 public:
  using OpenCompletion = std::function<void(bool success)>;
  virtual ~ExtensionContext() = default;
  // Opens the URL in the program that handles its scheme; the completion runs once, on
  // the main queue, with whether the URL was handed to that program.
  virtual void openURL(const std::string& url, OpenCompletion completion) = 0;
};

class WidgetViewController : public ui::ViewControllerBase {
 public:
  using UpdateCompletion = std::function<void(UpdateResult)>;

  WidgetViewController() = default;
  ~WidgetViewController() override = default;

  // ---- View ------------------------------------------------------------------------------
  // The root view, loaded on first use.
  ui::ViewPtr view() override;
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(ui::ViewPtr view);
  // Makes the root view; the default is a plain view of the preferred content size.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void didReceiveMemoryWarning() {}

  // ---- The widget's side of the host -----------------------------------------------------
  // The host asks the widget to bring its content up to date; the widget calls the
  // completion once. The default reports no new data.
  virtual void widgetPerformUpdate(UpdateCompletion completion);
  // The margins the widget wants, given the ones the host proposes (the default keeps them).
  virtual ui::EdgeInsets widgetMarginInsets(const ui::EdgeInsets& proposed) { return proposed; }

  // The size the widget asks for; the host gives it the width it has and this height.
  ui::Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(const ui::Size& size);

  // The host's context; null until the host takes the controller.
  std::shared_ptr<ExtensionContext> extensionContext() const { return context_.lock(); }

  // The root view's superview.
  std::shared_ptr<ui::Responder> nextResponder() const override;

  // ---- Host side -------------------------------------------------------------------------
  // Called by the host when it takes the controller: its context and how it hears of a
  // change of the preferred content size.
  void attachHost(std::weak_ptr<ExtensionContext> context, std::function<void(const ui::Size&)> sizeChanged);

 private:
  ui::ViewPtr view_;
  ui::Size preferredContentSize_;
  std::weak_ptr<ExtensionContext> context_;
  std::function<void(const ui::Size&)> sizeChanged_;
};

}  // namespace ext
