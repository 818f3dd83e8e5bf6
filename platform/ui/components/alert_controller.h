#pragma once
// An alert controller: a title, a message, actions and (for alerts) text fields, presented
// like any controller (over the full screen, fading in). It looks like the alert views: an
// alert on one panel; an action sheet with its title, message and actions on one panel at
// the bottom and its (first) cancel action on a panel of its own below. A tap on an action's button — or
// tapActionAtIndex from a test — dismisses the controller and runs the action's handler
// right away.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"

namespace ui {

class AlertBoxView;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;
  static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = nullptr) {
    auto a = std::make_shared<AlertAction>();
    a->title_ = std::move(title);
    a->style_ = style;
    a->handler_ = std::move(handler);
    return a;
  }
  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void run() {
    if (handler_) handler_(*this);
  }

 private:
  std::string title_;
  AlertActionStyle style_ = AlertActionStyle::Default;
  Handler handler_;
  bool enabled_ = true;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
 public:
  AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);
  static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                               AlertControllerStyle style = AlertControllerStyle::Alert) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
  }

  AlertControllerStyle preferredStyle() const { return style_; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message);
  void addAction(const AlertActionPtr& action);
  const std::vector<AlertActionPtr>& actions() const { return actions_; }
  // Alerts only; the block configures the new field.
  void addTextField(const std::function<void(TextField&)>& configure = nullptr);
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
  AlertActionPtr preferredAction() const { return preferred_; }
  void setPreferredAction(AlertActionPtr action) { preferred_ = std::move(action); }

  // What a tap on action `index` does (ignored when out of range or disabled).
  void tapActionAtIndex(long index);
  // The action buttons (in action order) once the view is loaded.
  const std::vector<std::shared_ptr<Button>>& actionButtons() const { return buttons_; }

  void loadView() override;
  void viewWillLayoutSubviews() override;

 private:
  void build();
  AlertControllerStyle style_;
  std::optional<std::string> message_;
  std::vector<AlertActionPtr> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
  AlertActionPtr preferred_;
  std::shared_ptr<AlertBoxView> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
