/*
 * Implements the preview as one image view per picture laid side by side in a paging scroll view:
 * the views are made in viewDidLoad and placed in viewDidLayoutSubviews whenever the width
 * changes. Scrolling derives currentIndex_ from the offset, refreshes the bars and loads the page
 * shown and its neighbours. requested_ marks pages already asked for, cleared only when a model
 * request fails. selected_ holds one flag per picture, flipped by the select button and read by
 * the finish button and selectedPictures. The navigation bar's hidden state is saved on appear and
 * restored on disappear.
 */
#include "kestrel/uikit/pictures/bh_image_photo_view_controller.h"

#include <algorithm>
#include <cmath>

#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace {
constexpr ui::Color kPhotoBarColor(0, 0, 0, 0.6);
constexpr double kPhotoSelectSize = 30;
}  // namespace

std::shared_ptr<BHImagePhotoViewController> BHImagePhotoViewController::create(Pictures pictures, long index) {
  return std::shared_ptr<BHImagePhotoViewController>(new BHImagePhotoViewController(std::move(pictures), index));
}

BHImagePhotoViewController::BHImagePhotoViewController(Pictures pictures, long index)
    : pictures_(std::move(pictures)), selected_(pictures_.size(), true), requested_(pictures_.size(), false) {
  // Index 0 or any out-of-range index leaves the first page shown.
  if (index > 0 && index < static_cast<long>(pictures_.size())) currentIndex_ = index;
  setAutomaticallyAdjustsScrollViewInsets(false);  // the pages fill the screen under the bars
}

bool BHImagePhotoViewController::isSelectedAtIndex(long index) const {
  return index >= 0 && index < static_cast<long>(selected_.size()) && selected_[static_cast<size_t>(index)];
}

long BHImagePhotoViewController::selectedCount() const {
  return static_cast<long>(std::count(selected_.begin(), selected_.end(), true));
}

BHImagePhotoViewController::Pictures BHImagePhotoViewController::selectedPictures() const {
  Pictures kept;
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (selected_[i]) kept.push_back(pictures_[i]);
  return kept;
}

std::shared_ptr<ui::ImageView> BHImagePhotoViewController::imageViewAtIndex(long index) const {
  // Before viewDidLoad the list is empty, so every index gives null.
  if (index < 0 || index >= static_cast<long>(imageViews_.size())) return nullptr;
  return imageViews_[static_cast<size_t>(index)];
}

void BHImagePhotoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const ui::Rect bounds = view()->bounds();
  view()->setBackgroundColor(ui::Color::black());

  scrollView_ = ui::ScrollView::makePaging(bounds);
  scrollView_->setBackgroundColor(ui::Color::black());
  // sharedAs needs the controller owned by a shared_ptr, which create provides.
  scrollView_->setDelegate(sharedAs<ui::ScrollViewDelegate>());
  view()->addSubview(scrollView_);
  for (size_t i = 0; i < pictures_.size(); ++i) {
    auto page = ui::ImageView::make();
    page->setContentMode(ui::ContentMode::ScaleAspectFit);
    page->setClipsToBounds(true);
    scrollView_->addSubview(page);
    imageViews_.push_back(page);
  }

  // Button targets hold the controller weakly, so the buttons do not keep it alive; once it is
  // gone a tap does nothing.
  std::weak_ptr<BHImagePhotoViewController> weak = std::static_pointer_cast<BHImagePhotoViewController>(sharedAs<ui::ViewController>());
  auto action = [weak](void (BHImagePhotoViewController::*method)()) {
    return [weak, method](ui::Control&, const ui::Event*) {
      if (auto self = weak.lock()) ((*self).*method)();
    };
  };

  topBar_ = ui::View::make(ui::Rect(0, 0, bounds.width(), kTopBarHeight));
  topBar_->setBackgroundColor(kPhotoBarColor);
  topBar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
  // y 20 places the 44-point button below the status bar inside the 64-point top bar.
  backButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 20, 44, 44));
  if (auto back = ui::Image::named("icon_back"))
    backButton_->setImage(back->withRenderingMode(ui::ImageRenderingMode::AlwaysTemplate), ui::ControlState::Normal);
  backButton_->setTintColor(ui::Color::white());
  backButton_->addTarget(action(&BHImagePhotoViewController::close), ui::ControlEvent::TouchUpInside);
  topBar_->addSubview(backButton_);
  pageLabel_ = BHPictureControls::pageLabel();
  // Centred by frame: on a 375-point screen x is 137.5 for the 100-point label, and flexible side
  // margins keep it centred when the width changes.
  pageLabel_->setFrame(ui::Rect(bounds.width() / 2 - 50, 29.5, 100, 25));
  pageLabel_->setTextAlignment(ui::TextAlignment::Center);
  pageLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
  topBar_->addSubview(pageLabel_);
  selectButton_ = ui::Button::make(
      ui::ButtonType::Custom, ui::Rect(bounds.width() - 12 - kPhotoSelectSize, 27, kPhotoSelectSize, kPhotoSelectSize));
  selectButton_->setImage(ui::Image::named("icon_photo_unselected"), ui::ControlState::Normal);
  selectButton_->setImage(ui::Image::named("icon_photo_selected"), ui::ControlState::Selected);
  // Adds 7 points on each side, so the 30-point button takes touches over 44 × 44.
  selectButton_->setTouchAreaOutsets(ui::EdgeInsets(7, 7, 7, 7));
  selectButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
  selectButton_->addTarget(action(&BHImagePhotoViewController::toggleSelection), ui::ControlEvent::TouchUpInside);
  topBar_->addSubview(selectButton_);
  view()->addSubview(topBar_);

  bottomBar_ = ui::View::make(ui::Rect(0, bounds.height() - BHPictureControls::kBottomBarHeight, bounds.width(),
                                       BHPictureControls::kBottomBarHeight));
  bottomBar_->setBackgroundColor(kPhotoBarColor);
  bottomBar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
  finishButton_ = BHPictureControls::finishButton(bounds.width());
  finishButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
  finishButton_->addTarget(action(&BHImagePhotoViewController::finish), ui::ControlEvent::TouchUpInside);
  bottomBar_->addSubview(finishButton_);
  view()->addSubview(bottomBar_);

  updateBars();
  // Pages are loaded before the first layout; their frames and the scroll offset come later, in
  // viewDidLayoutSubviews.
  loadPicturesAround(currentIndex_);
}

void BHImagePhotoViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = scrollView_->bounds();
  // laidOutWidth_ starts at 0, so the first layout with a non-zero width places the pages; a zero
  // width returns here.
  if (bounds.width() == laidOutWidth_) return;
  laidOutWidth_ = bounds.width();
  // Resizing the pages scrolls; the page shown stays the one shown before.
  const long index = currentIndex_;
  for (size_t i = 0; i < imageViews_.size(); ++i)
    imageViews_[i]->setFrame(ui::Rect(static_cast<double>(i) * bounds.width(), 0, bounds.width(), bounds.height()));
  scrollView_->setContentSize(ui::Size(static_cast<double>(imageViews_.size()) * bounds.width(), bounds.height()));
  scrollView_->setContentOffset(ui::Point(static_cast<double>(index) * bounds.width(), 0));
  currentIndex_ = index;
  updateBars();
}

void BHImagePhotoViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  // Saved only when nothing is saved yet, so appearing again before a disappear keeps the first
  // state seen.
  if (!navigationBarWasHidden_) navigationBarWasHidden_ = navigation->isNavigationBarHidden();
  navigation->setNavigationBarHidden(true, animated);
}

void BHImagePhotoViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  auto navigation = navigationController();
  // Nothing is restored unless a state was saved; resetting it lets the next appear read the bar
  // afresh.
  if (!navigation || !navigationBarWasHidden_) return;
  navigation->setNavigationBarHidden(*navigationBarWasHidden_, animated);
  navigationBarWasHidden_.reset();
}

void BHImagePhotoViewController::setCurrentIndex(long index, bool animated) {
  if (index < 0 || index >= static_cast<long>(pictures_.size())) return;
  currentIndex_ = index;
  if (!isViewLoaded()) return;
  // Before the first layout the width is unknown; that layout then scrolls to currentIndex_.
  if (laidOutWidth_ > 0) scrollView_->setContentOffset(ui::Point(static_cast<double>(index) * laidOutWidth_, 0), animated);
  updateBars();
  loadPicturesAround(index);
}

void BHImagePhotoViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  if (width <= 0 || pictures_.empty()) return;
  const long last = static_cast<long>(pictures_.size()) - 1;
  // Rounds to the nearest page: at width 375 an offset of 560 gives 1.49 → page 1 and 570 gives
  // 1.52 → page 2; the clamp keeps bounces past either end inside the list.
  const long index = std::clamp(std::lround(scrollView.contentOffset().x / width), 0L, last);
  if (index == currentIndex_) return;
  currentIndex_ = index;
  updateBars();
  loadPicturesAround(index);
}

void BHImagePhotoViewController::toggleSelection() {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<long>(selected_.size())) return;
  selected_[static_cast<size_t>(currentIndex_)] = !selected_[static_cast<size_t>(currentIndex_)];
  updateBars();
}

void BHImagePhotoViewController::finish() {
  // With nothing kept, finishing does nothing; updateBars also disables the button then.
  if (selectedCount() == 0) return;
  // Runs a copy, so the block may replace finishBlock_ while it runs.
  if (auto block = finishBlock_) block(selectedPictures());
  close();  // unless the block has already taken the screen away
}

void BHImagePhotoViewController::close() {
  auto navigation = navigationController();
  // Pops only when this screen is the top of its navigation stack; otherwise it dismisses when
  // presented, and else does nothing.
  if (navigation && navigation->topViewController().get() == this) {
    navigation->popViewController(true);
  } else if (presentingViewController()) {
    dismissViewController(true);
  }
}

void BHImagePhotoViewController::updateBars() {
  if (!isViewLoaded()) return;
  // Pages are counted from 1: index 0 of 5 reads as page 1 of 5.
  pageLabel_->setText(pictures_.empty() ? "" : BHPictureControls::pageText(currentIndex_ + 1, pictures_.size()));
  selectButton_->setEnabled(!pictures_.empty());
  selectButton_->setSelected(isSelectedAtIndex(currentIndex_));
  const long count = selectedCount();
  finishButton_->setTitle("完成(" + std::to_string(count) + ")", ui::ControlState::Normal);
  finishButton_->setEnabled(count > 0);
}

void BHImagePhotoViewController::loadPicturesAround(long index) {
  for (long i = index - 1; i <= index + 1; ++i)
    if (i >= 0 && i < static_cast<long>(pictures_.size()) && !requested_[static_cast<size_t>(i)]) loadPicture(i);
}

void BHImagePhotoViewController::loadPicture(long index) {
  const size_t i = static_cast<size_t>(index);
  // Marked before loading, so a null picture or null model counts as done and is not tried again.
  requested_[i] = true;
  const auto& picture = pictures_[i];
  if (const auto* image = std::get_if<ui::ImagePtr>(&picture)) {
    imageViews_[i]->setImage(*image);
    return;
  }
  if (const auto* asset = std::get_if<media::ALAssetPtr>(&picture)) {
    // An asset-library picture is read at full resolution with no request.
    if (*asset) imageViews_[i]->setImage(BHImagePanelCell::fullResolutionImageFromALAsset(**asset));
    return;
  }
  auto model = std::get<std::shared_ptr<BHImagePancelCellModel>>(picture);
  if (!model) return;
  // What the model already holds (a thumbnail or a camera photo) shows until the larger
  // picture arrives.
  if (model->image()) imageViews_[i]->setImage(model->image());
  std::weak_ptr<BHImagePhotoViewController> weak = std::static_pointer_cast<BHImagePhotoViewController>(sharedAs<ui::ViewController>());
  // Upload size with no progress handler; the completion runs on the main queue.
  model->requetAssetImageSizeMode(
      BHImagePancelCellModel::kUploadMode,
      [weak, model, i](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo>) {
        auto self = weak.lock();
        if (!self) return;
        if (error || !image) {
          self->requested_[i] = false;  // tried again when the page comes round again
          return;
        }
        // The model has already stored the upright version of the delivered picture, so that one
        // is preferred.
        self->imageViews_[i]->setImage(model->image() ? model->image() : image);
      },
      nullptr);
}
