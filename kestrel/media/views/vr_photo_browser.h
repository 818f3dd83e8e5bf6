#pragma once
// The paging view of the picture browser: one zoomable VRBrowserImageView per URL side by side
// with 20 points between them, loaded when first scrolled to (a cached thumbnail shows
// meanwhile), a text panel with the post's text and the bottom bar, which a tap on a picture
// fades in and out (they start hidden). Saving writes the current picture to the
// saved-photos album. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/media/views/vr_browser_image_view.h"
#include "kestrel/media/views/vr_photo_browser_bottom_bar.h"
#include "platform/ui/scroll/scroll_view.h"

class TVQGameFeedItem;

namespace ui {
class ActivityIndicatorView;
class Label;
}  // namespace ui

class VRPhotoBrowser : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kPageGap = 20;
  static constexpr double kBarFadeDuration = 0.1;
  static constexpr double kResetZoomDistance = 150;
  static constexpr int kTextPanelMaxLines = 7;
  static constexpr double kSaveNoticeDuration = 1.0;
  static constexpr const char* kSaveSucceededText = " ^_^ 保存成功 ";
  static constexpr const char* kSaveFailedText = " >_< 保存失败 ";

  explicit VRPhotoBrowser(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<VRPhotoBrowser> make(const ui::Rect& frame);

  std::vector<std::string> imageURLStringsArray;
  std::vector<std::string> thumbImageURLStringsArray;
  long currentImageIndex = 0;
  bool showDetailButton = false;
  std::function<void()> detailButtonClickedOperation;
  std::function<void(long index)> didScrollToIndex;
  // Run by a single tap on a picture, after the bars' fade. No screen sets it.
  std::function<void()> photoClickedOperation;
  // Keeps the text panel and the bottom bar hidden: a tap no longer shows them. No screen
  // sets it.
  bool needsToHideExternView = false;

  const std::shared_ptr<TVQGameFeedItem>& feedItem() const { return feedItem_; }
  // Also fills the bottom bar's counts and like state and the text panel.
  void setFeedItem(std::shared_ptr<TVQGameFeedItem> item);
  // Made on first use.
  std::shared_ptr<VRPhotoBrowserBottomBar> bottomBar();

  // The picture of the page the scroll view shows, if it has one.
  ui::ImagePtr currentImage() const;
  // Writes the current picture to the saved-photos album; a spinner turns meanwhile and a
  // notice tells how it went.
  void saveImage();
  // Loads page `index` (once) and makes it current.
  void setupImageOfImageViewForIndex(long index);
  // Fades the bottom bar and the text panel in or out.
  void toggleBars();
  // Puts the browser over the key window, as large as the window, and keeps it so: when the
  // window's size changes the browser follows it and the current picture's zoom is cleared.
  // Taking it off the window (removeFromSuperview) ends it. Without a key window nothing
  // happens. The controller's screen does not use it.
  void show();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<VRBrowserImageView>>& imageViews() const { return imageViews_; }
  const std::shared_ptr<ui::View>& textPanel() const { return textPanel_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

  void didMoveToSuperview() override;
  // Leaving the window (the player leaves the page) takes the save's spinner off the window.
  void willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) override;
  void layoutSubviews() override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 protected:
  void boundsSizeDidChange(const ui::Size& oldSize) override;

 private:
  void setupScrollView();
  void setupTextPanelAndBottomBar();
  void updateTextPanel();
  void showSaveResult(bool saved);
  void removeSaveIndicator();
  ui::Point centreInKeyWindow() const;

  bool built_ = false;
  bool resizingPages_ = false;
  double laidOutPageWidth_ = 0;
  std::shared_ptr<TVQGameFeedItem> feedItem_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<VRBrowserImageView>> imageViews_;
  std::shared_ptr<ui::View> textPanel_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<VRPhotoBrowserBottomBar> bottomBar_;
  std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
  // The window show() put the browser on.
  std::weak_ptr<ui::View> shownInWindow_;
};
