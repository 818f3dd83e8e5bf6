#include "kestrel/uikit/pictures/bh_image_select_panel.h"

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/window/screen.h"

std::shared_ptr<BHImageSelectPanel> BHImageSelectPanel::imageSelectPancelWithContainer(
    const std::shared_ptr<ui::ViewController>& container) {
  return std::make_shared<BHImageSelectPanel>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight), container);
}

BHImageSelectPanel::BHImageSelectPanel(const ui::Rect& frame, std::weak_ptr<ui::ViewController> container)
    : ui::View(frame), container_(std::move(container)) {
  setBackgroundColor(ui::Color::white());
}

void BHImageSelectPanel::setDataSource(DataSource dataSource) {
  if (dataSource.size() > static_cast<size_t>(kMaxImageCount)) dataSource.resize(static_cast<size_t>(kMaxImageCount));
  dataSource_ = std::move(dataSource);
}

void BHImageSelectPanel::reloadData() {}

void BHImageSelectPanel::clearAllImageAssets() {
  while (!dataSource_.empty()) {
    dataSource_.erase(dataSource_.begin());
    if (auto delegate = delegate_.lock()) delegate->didSelectedImageCountChanged(static_cast<long>(dataSource_.size()));
  }
}

void BHImageSelectPanel::setSelectedAssets(std::vector<std::string> assets) {
  DataSource restored;
  for (auto& asset : assets) restored.emplace_back(std::move(asset));
  setDataSource(std::move(restored));
  if (auto delegate = delegate_.lock()) delegate->didLoadImages(static_cast<long>(dataSource_.size()));
}
