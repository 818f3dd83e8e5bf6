#include "platform/extension/widget_view_controller.h"

namespace ext {

ui::ViewPtr WidgetViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(ui::View::make(ui::Rect(ui::Point(), preferredContentSize_)));
    viewDidLoad();
  }
  return view_;
}

void WidgetViewController::setView(ui::ViewPtr view) {
  if (view_) view_->setOwningController({});
  view_ = std::move(view);
  if (view_) view_->setOwningController(weak_from_this());
}

void WidgetViewController::loadView() { setView(ui::View::make(ui::Rect(ui::Point(), preferredContentSize_))); }

void WidgetViewController::widgetPerformUpdate(UpdateCompletion completion) {
  if (completion) completion(UpdateResult::NoData);
}

void WidgetViewController::setPreferredContentSize(const ui::Size& size) {
  if (size == preferredContentSize_) return;
  preferredContentSize_ = size;
  if (sizeChanged_) sizeChanged_(size);
}

std::shared_ptr<ui::Responder> WidgetViewController::nextResponder() const {
  return view_ ? view_->superview() : nullptr;
}

void WidgetViewController::attachHost(std::weak_ptr<ExtensionContext> context,
                                      std::function<void(const ui::Size&)> sizeChanged) {
  context_ = std::move(context);
  sizeChanged_ = std::move(sizeChanged);
}

}  // namespace ext
