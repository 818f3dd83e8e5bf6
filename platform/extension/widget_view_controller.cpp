/*
 * Default widget behaviour and its link to the host: a changed preferred size is stored, then
 * passed to the callback given in attachHost.
 */
#include "platform/extension/widget_view_controller.h"

namespace ext {

void WidgetViewController::widgetPerformUpdate(UpdateCompletion completion) {
  if (completion) completion(UpdateResult::NoData);
}

void WidgetViewController::setPreferredContentSize(const ui::Size& size) {
  // An unchanged size neither stores anything nor calls the host back.
  if (size == preferredContentSize()) return;
  ui::ViewController::setPreferredContentSize(size);
  if (sizeChanged_) sizeChanged_(size);
}

void WidgetViewController::attachHost(std::weak_ptr<ExtensionContext> context,
                                      std::function<void(const ui::Size&)> sizeChanged) {
  context_ = std::move(context);
  sizeChanged_ = std::move(sizeChanged);
}

}  // namespace ext
