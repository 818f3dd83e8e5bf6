#pragma once
// The picture panel of the input panel (index 0): the picked pictures (at most nine) in a
// strip, reported to its delegate (the host screen) by count. This declares what the input
// panel and its hosts call; the strip, the album and camera picking and the preview come
// with the photo picking screens, and until then the panel is a blank page of the input
// panel's size that keeps the list it is given.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/view.h"

namespace ui {
class ViewController;
}

class BHImageSelectViewDelegate {
 public:
  virtual ~BHImageSelectViewDelegate() = default;
  virtual void didSelectedImageCountChanged(long /*count*/) {}
  virtual void didLoadImages(long /*count*/) {}
  virtual void toolbarItemDidSelected(long /*index*/) {}
};

class BHImageSelectPanel : public ui::View {
 public:
  static constexpr double kHeight = 214;
  static constexpr long kMaxImageCount = 9;
  // One picked picture: an image, or the photo library's item for it.
  using DataSource = std::vector<std::any>;

  // A panel of the screen's width and the input panel's height for a host controller.
  static std::shared_ptr<BHImageSelectPanel> imageSelectPancelWithContainer(
      const std::shared_ptr<ui::ViewController>& container);
  BHImageSelectPanel(const ui::Rect& frame, std::weak_ptr<ui::ViewController> container);

  std::shared_ptr<BHImageSelectViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHImageSelectViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::ViewController> container() const { return container_.lock(); }

  // The picked pictures in the panel's order.
  const DataSource& dataSource() const { return dataSource_; }
  virtual void setDataSource(DataSource dataSource);
  virtual void reloadData();
  // Removes every picture; the delegate hears each new count.
  virtual void clearAllImageAssets();
  // Restores pictures saved as texts (photo-library local identifiers).
  virtual void setSelectedAssets(std::vector<std::string> assets);

 protected:
  std::weak_ptr<ui::ViewController> container_;
  std::weak_ptr<BHImageSelectViewDelegate> delegate_;
  DataSource dataSource_;
};
