#pragma once
// A full-screen preview of picked pictures to choose which to keep: one picture a page in a
// paging scroll view, a top bar with the back button, "n/count" and a toggle that keeps or
// drops the picture shown, and a bottom bar whose "完成(n)" button counts the pictures kept.
// Every picture starts kept. Finishing hands the kept pictures, in their order, to the finish
// block and closes the screen; the back button closes it and changes nothing. The screen
// hides the navigation bar while it shows (it has its own bars) and closes by popping when
// pushed, else by dismissing. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class BHImagePhotoViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  using Pictures = BHImageSelectPanel::DataSource;
  using FinishBlock = std::function<void(const Pictures& kept)>;

  static constexpr double kTopBarHeight = 64;

  // The preview over the pictures, showing the one at `index` (the first when out of range).
  static std::shared_ptr<BHImagePhotoViewController> create(Pictures pictures, long index = 0);

  const Pictures& pictures() const { return pictures_; }
  void setFinishBlock(FinishBlock block) { finishBlock_ = std::move(block); }

  // The page shown; setting an index outside the list changes nothing.
  long currentIndex() const { return currentIndex_; }
  void setCurrentIndex(long index, bool animated = false);

  bool isSelectedAtIndex(long index) const;
  long selectedCount() const;
  // The kept pictures in their order.
  Pictures selectedPictures() const;

  // The toggle's action: keeps or drops the picture shown.
  void toggleSelection();
  // The finish button's action.
  void finish();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // The picture of page `index` (null outside the list or before the view loads).
  std::shared_ptr<ui::ImageView> imageViewAtIndex(long index) const;
  const std::shared_ptr<ui::Button>& selectButton() const { return selectButton_; }
  const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Label>& pageLabel() const { return pageLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ui::ScrollViewDelegate
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  BHImagePhotoViewController(Pictures pictures, long index);
  void close();
  void updateBars();
  // Loads the pictures of the page shown and of its neighbours, once each.
  void loadPicturesAround(long index);
  void loadPicture(long index);

  Pictures pictures_;
  std::vector<bool> selected_;
  std::vector<bool> requested_;
  long currentIndex_ = 0;
  FinishBlock finishBlock_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<ui::ImageView>> imageViews_;
  ui::ViewPtr topBar_, bottomBar_;
  std::shared_ptr<ui::Button> backButton_, selectButton_, finishButton_;
  std::shared_ptr<ui::Label> pageLabel_;
  std::optional<bool> navigationBarWasHidden_;
  double laidOutWidth_ = 0;
};
