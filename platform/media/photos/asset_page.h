#pragma once
// The pieces of a full-screen pager over library photos, as the album picker offers them to a
// screen that builds its own pager: the page for one asset, the background behind the pages
// (with a full-screen state), and a count formatter.
//
// A page shows its asset's picture fitted to the screen (requested at the screen's pixels).
// A single tap on it posts kAssetZoomViewDidTapNotification with the tap recogniser as object
// (so that a listener can tell a single tap from a double one); a double tap toggles a 2×
// zoom. A video page plays its clip through media::VideoPlayer: play() and pause() post
// kAssetPageWillPlayNotification / kAssetPageWillPauseNotification (object: the page), and
// the end of the clip posts kAssetPageDidPlayToEndNotification.
#include <memory>
#include <string>

#include "platform/media/photos/photo_library.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/image_view.h"

namespace ui {
class ScrollView;
}

namespace media {

class VideoPlayer;

inline constexpr const char* kAssetZoomViewDidTapNotification = "AssetZoomViewDidTapNotification";
inline constexpr const char* kAssetPageWillPlayNotification = "AssetPageWillPlayNotification";
inline constexpr const char* kAssetPageWillPauseNotification = "AssetPageWillPauseNotification";
inline constexpr const char* kAssetPageDidPlayToEndNotification = "AssetPageDidPlayToEndNotification";

// Behind the pages: the background colour, and another while full screen.
class AssetsPageBackgroundView : public ui::View {
 public:
  explicit AssetsPageBackgroundView(const ui::Rect& frame = ui::Rect());
  ui::Color pageBackgroundColor() const { return normal_; }
  void setPageBackgroundColor(const ui::Color& color);
  ui::Color fullscreenBackgroundColor() const { return fullscreen_; }
  void setFullscreenBackgroundColor(const ui::Color& color);
  bool isFullscreen() const { return isFullscreen_; }
  void enterFullscreen();
  void exitFullscreen();

 private:
  void apply();
  ui::Color normal_ = ui::Color::white(), fullscreen_ = ui::Color::black();
  bool isFullscreen_ = false;
};

class AssetPageViewController : public ui::ViewController {
 public:
  static std::shared_ptr<AssetPageViewController> create(AssetPtr asset, bool allowsSelection = false);

  const AssetPtr& asset() const { return asset_; }
  bool allowsSelection() const { return allowsSelection_; }
  // The picture (its image arrives on the main queue after the view loads).
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  // The scroll view the picture zooms in.
  const std::shared_ptr<ui::ScrollView>& zoomView() const { return zoom_; }
  bool isZoomed() const { return zoomed_; }
  void toggleZoom();

  // Videos only (nothing for a photo).
  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  const std::shared_ptr<VideoPlayer>& player() const { return player_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  ~AssetPageViewController() override;

 private:
  AssetPageViewController(AssetPtr asset, bool allowsSelection);
  void layoutPicture();

  AssetPtr asset_;
  bool allowsSelection_ = false;
  std::shared_ptr<ui::ScrollView> zoom_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<VideoPlayer> player_;
  std::shared_ptr<void> endToken_;
  bool playing_ = false, zoomed_ = false;
};

// A count as the pager shows it: decimal digits with thousands grouped ("1,234").
std::string formattedCount(long count);

}  // namespace media
