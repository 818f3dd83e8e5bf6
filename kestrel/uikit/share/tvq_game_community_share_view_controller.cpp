#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"

#include "platform/ui/views/view.h"

void TVQGameCommunityShareViewController::setShareTitle(const std::optional<std::string>& title) {
  shareTitle_ = title && !title->empty() ? *title : kDefaultShareTitle;
}

void TVQGameCommunityShareViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
}

void TVQGameCommunityShareViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) { dismiss(); }

void TVQGameCommunityShareViewController::dismiss() {
  if (onDismissOperationBlock) onDismissOperationBlock();
  dismissViewController(true);
}
