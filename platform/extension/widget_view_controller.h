#pragma once
// The principal controller of a Today widget and what it sees of its host: the update
// callback with its completion, the preferred content size, the margins, and the extension
// context through which it opens URLs in the app.
//
// A widget controller is a view controller: its view is loaded on first use and the host
// (ExtensionHost) makes it appear and disappear as the Today view shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/view_controller.h"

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

class WidgetViewController : public ui::ViewController {
 public:
  using UpdateCompletion = std::function<void(UpdateResult)>;

  // The host asks the widget to bring its content up to date; the widget calls the
  // completion once. The default reports no new data.
  virtual void widgetPerformUpdate(UpdateCompletion completion);
  // The margins the widget wants, given the ones the host proposes (the default keeps them).
  virtual ui::EdgeInsets widgetMarginInsets(const ui::EdgeInsets& proposed) { return proposed; }

  // The size the widget asks for; the host gives it the width it has and this height, and
  // follows a change at once.
  void setPreferredContentSize(const ui::Size& size);

  // The host's context; null until a host takes the controller.
  std::shared_ptr<ExtensionContext> extensionContext() const { return context_.lock(); }

  // ---- Host side -------------------------------------------------------------------------
  // Called by the host when it takes the controller: its context and how it hears of a
  // change of the preferred content size.
  void attachHost(std::weak_ptr<ExtensionContext> context, std::function<void(const ui::Size&)> sizeChanged);

 private:
  std::weak_ptr<ExtensionContext> context_;
  std::function<void(const ui::Size&)> sizeChanged_;
};

}  // namespace ext
