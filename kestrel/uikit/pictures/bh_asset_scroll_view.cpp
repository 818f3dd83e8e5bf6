/*
 * Builds the picture panel's strip and its cards. A card is configured through setLastCell, the
 * setCellWithImage overloads or bindPhasset; each one goes through setLastCell, which bumps a
 * counter and clears the bound model and asset. Answers from asset lookups, background decoding or
 * thumbnail requests that arrive for an earlier configuration are therefore dropped. The strip
 * asks its data source for one card per picture plus the add card, makes itself each card's delete
 * delegate, and reports taps, adds and deletes to its own delegate by the card's place among the
 * scroll view's subviews. A deleted card is removed and the rest slide into place.
 */
#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"

#include <algorithm>
#include <cstdlib>

#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/scroll/scroll_view.h"

namespace {
// Semi-transparent black that dims picture cards until their picture is in.
constexpr ui::Color kOverlay = ui::Color::white(0, 0.3);
constexpr double kCloseSide = 21;
constexpr double kSlideDuration = 0.2;
// Asset-library files up to this size are decoded at full resolution.
constexpr long long kFullResolutionLimit = 2 * 1024 * 1024;
}  // namespace

// ---- BHImagePanelCell -------------------------------------------------------------------------

BHImagePanelCell::BHImagePanelCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // Bounds at the origin, so the subviews fill the card in its own coordinates.
  const ui::Rect bounds(0, 0, frame.width(), frame.height());
  const auto& content = contentView();

  placeHolderImageView_ = std::make_shared<ui::ImageView>(bounds);
  placeHolderImageView_->setImage(ui::Image::named("icon_add_pic.png"));
  placeHolderImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  placeHolderImageView_->setHidden(true);
  content->addSubview(placeHolderImageView_);

  imageView_ = std::make_shared<ui::ImageView>(bounds);
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  content->addSubview(imageView_);

  // Centred on the card: about half of 79 × 105.
  progressView_ = std::make_shared<ui::RingView>(ui::Rect(0, 0, 40, 40));
  progressView_->setCenter(ui::Point(39, 52));
  progressView_->setBackgroundColor(ui::Color::clear());
  progressView_->setLineWidth(20);  // a pie: the ring fills the disc
  progressView_->setTintColor(ui::Color::white(1, 0.85));
  progressView_->setTrackColor(ui::Color::white(1, 0.25));
  progressView_->setHidden(true);
  content->addSubview(progressView_);

  closeBtn_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kCloseSide, kCloseSide));
  closeBtn_->setImage(ui::Image::named("icon_imageSelect_delete"));
  // The button's centre sits on the card's top right corner, so half its side (10.5 points)
  // overhangs; pointInside and hitTest below let touches on that part through.
  closeBtn_->setCenter(ui::Point(frame.width(), 0));
  closeBtn_->setUserInteractionEnabled(true);
  closeBtn_->setHidden(true);
  // The card is passed by reference; with no delegate set the tap does nothing.
  auto tap = ui::TapGestureRecognizer::make([this](ui::GestureRecognizer&) {
    if (auto delegate = delegate_.lock()) delegate->deleteCellClicked(*this);
  });
  closeBtn_->addGestureRecognizer(tap);
  content->addSubview(closeBtn_);
}

const media::ALAssetsLibrary& BHImagePanelCell::defaultAssetsLibrary() {
  // Built once, on first use, and shared by every card.
  static const media::ALAssetsLibrary library;
  return library;
}

// Every configuring call runs through here: bumping configuration_ and clearing model_ and
// alAsset_ is what makes callbacks still in flight for the card's earlier content find a mismatch
// and return.
void BHImagePanelCell::setLastCell(bool lastCell, std::optional<ui::IndexPath> indexPath) {
  lastCell_ = lastCell;
  ++configuration_;
  indexPath_ = std::move(indexPath);
  model_.reset();
  alAsset_.reset();
  // The add card is white with the placeholder and no delete button or pie; a picture card is
  // dimmed with its delete button, and the pie's visibility is left to the caller.
  if (lastCell) {
    contentView()->setBackgroundColor(ui::Color::white());
    placeHolderImageView_->setHidden(false);
    closeBtn_->setHidden(true);
    progressView_->setHidden(true);
  } else {
    contentView()->setBackgroundColor(kOverlay);
    placeHolderImageView_->setHidden(true);
    closeBtn_->setHidden(false);
  }
  // Cleared so a reused card never shows its previous picture while the new one loads.
  imageView_->setImage(nullptr);
}

bool BHImagePanelCell::showPictureCard(bool lastCell, std::optional<ui::IndexPath> indexPath) {
  setLastCell(lastCell, std::move(indexPath));
  if (lastCell) return false;
  // The pie belongs to the photo framework's cards; older systems have none.
  progressView_->setHidden(!BHImageSelectPanel::usesPhotoFramework());
  return true;
}

void BHImagePanelCell::setCellWithImage(const ui::ImagePtr& image, bool lastCell, std::optional<ui::IndexPath> indexPath) {
  if (showPictureCard(lastCell, std::move(indexPath))) imageView_->setImage(image);
}

// Two paths: at 2 MiB or more the full-screen picture is returned as it is; below that, the stored
// pixels are rebuilt at scale 1 with the asset's orientation and then turned upright.
ui::ImagePtr BHImagePanelCell::fullResolutionImageFromALAsset(const media::ALAsset& asset) {
  auto representation = asset.defaultRepresentation();
  // The limit counts as large: a file of exactly 2,097,152 bytes takes the full-screen path.
  if (representation.size() >= kFullResolutionLimit) return representation.fullScreenImage();
  auto stored = representation.fullResolutionImage();
  if (!stored) return nullptr;
  int orientation = 0;
  // atoi yields 0 for a missing or non-numeric value; anything outside 0 to 7, the range cast into
  // ui::ImageOrientation, also becomes 0, so "9" gives 0.
  if (auto value = asset.valueForProperty(media::kALAssetPropertyOrientation)) orientation = std::atoi(value->c_str());
  if (orientation < 0 || orientation > 7) orientation = 0;
  return UIImageAdditions::fixOrientation(
      ui::Image::withBitmap(stored->bitmap(), 1, static_cast<ui::ImageOrientation>(orientation)));
}

void BHImagePanelCell::setCellWithImage(const media::ALAssetPtr& asset, bool lastCell,
                                        std::optional<ui::IndexPath> indexPath) {
  if (showPictureCard(lastCell, std::move(indexPath))) decodeAsset(asset);
}

void BHImagePanelCell::setCellWithImage(const std::string& assetURL, bool lastCell,
                                        std::optional<ui::IndexPath> indexPath) {
  if (!showPictureCard(lastCell, std::move(indexPath))) return;
  // Only weak references go into the lookup, so a pending lookup does not keep a discarded card
  // alive.
  std::weak_ptr<BHImagePanelCell> weak = std::static_pointer_cast<BHImagePanelCell>(shared_from_this());
  const unsigned long configuration = configuration_;
  defaultAssetsLibrary().assetForURL(
      assetURL,
      [weak, configuration](media::ALAssetPtr asset) {
        auto self = weak.lock();
        // Dropped if the card is gone or was configured again: a card set up at configuration 5
        // and then turned into the add card (6) ignores the late asset. The failure handler does
        // nothing, so the card stays dimmed and empty.
        if (self && self->configuration_ == configuration) self->decodeAsset(asset);
      },
      [](const base::Error&) {});
}

// A null asset leaves the card as configured. alAsset_ records the asset the card now expects;
// decoding runs on the global queue and the picture is set on the main run loop.
void BHImagePanelCell::decodeAsset(const media::ALAssetPtr& asset) {
  if (!asset) return;
  alAsset_ = asset;
  std::weak_ptr<BHImagePanelCell> weak = std::static_pointer_cast<BHImagePanelCell>(shared_from_this());
  base::Queue::global()->async([weak, asset] {
    auto image = fullResolutionImageFromALAsset(*asset);
    // A picture that cannot be decoded leaves the card empty.
    if (!image) return;
    base::RunLoop::main().async([weak, asset, image] {
      auto self = weak.lock();
      if (!self || self->alAsset_ != asset) return;  // the card shows something else now
      self->imageView_->setImage(image);
    });
  });
}

// The card stays dimmed until the progress reaches 1: at 0.4 it is dimmed with the pie 40 percent
// full, at 1 the dim is cleared.
void BHImagePanelCell::applyProgress(double progress) {
  contentView()->setBackgroundColor(progress < 1 ? kOverlay : ui::Color::clear());
  progressView_->setHidden(false);
  placeHolderImageView_->setHidden(true);
  progressView_->setProgress(progress);
}

void BHImagePanelCell::bindPhasset(const std::shared_ptr<BHImagePancelCellModel>& model, bool lastCell,
                                   std::optional<ui::IndexPath> indexPath) {
  setLastCell(lastCell, std::move(indexPath));
  // The add card and a missing model stop after the common reset, so nothing is requested.
  if (lastCell || !model) return;
  model_ = model;
  std::weak_ptr<BHImagePanelCell> weak = std::static_pointer_cast<BHImagePanelCell>(shared_from_this());
  // Held weakly, so the request closures keep neither the card nor the model alive.
  std::weak_ptr<BHImagePancelCellModel> bound = model;
  // Answers for a model the card no longer shows are dropped.
  auto current = [weak, bound]() -> std::shared_ptr<BHImagePanelCell> {
    auto self = weak.lock();
    // The card is used only while it exists and its model_ is still the model bound here.
    if (!self || self->model_ != bound.lock()) return nullptr;
    return self;
  };
  model->requetAssetImageSizeMode(
      BHImagePancelCellModel::kThumbnailMode,
      [current](ui::ImagePtr image, std::optional<base::Error> error, std::optional<BHImageRequestInfo>) {
        auto self = current();
        if (!self) return;
        // On an error or no picture the pie is filled and the card stays dimmed; the delete button
        // is left as it was.
        if (error || !image) {
          self->progressView_->setProgress(1);
          self->contentView()->setBackgroundColor(kOverlay);
          return;
        }
        // Success hides the pie, shows the delete button and clears the dim.
        self->progressView_->setHidden(true);
        self->closeBtn_->setHidden(false);
        self->placeHolderImageView_->setHidden(true);
        self->contentView()->setBackgroundColor(ui::Color::clear());
        self->imageView_->setImage(image);
      },
      [current](double progress) {
        // Every progress step also shows the pie and hides the placeholder, through applyProgress.
        if (auto self = current()) self->applyProgress(progress);
      });
}

bool BHImagePanelCell::pointInside(const ui::Point& point, const ui::Event* event) const {
  // The card's own area first; the button's frame is then tested with the point as given.
  if (ui::View::pointInside(point, event)) return true;
  return !closeBtn_->isHidden() && closeBtn_->frame().contains(point);
}

ui::ViewPtr BHImagePanelCell::hitTest(const ui::Point& point, const ui::Event* event) {
  if (isHidden() || !isUserInteractionEnabled()) return nullptr;
  // The delete button wins over the card, so a touch on its overhanging part does not reach the
  // card's tap recognizer.
  if (!closeBtn_->isHidden() && closeBtn_->frame().contains(point)) return closeBtn_;
  return ui::CollectionViewCell::hitTest(point, event);
}

// ---- BHAssetScrollView ------------------------------------------------------------------------

std::shared_ptr<BHAssetScrollView> BHAssetScrollView::make(const ui::Rect& frame) {
  // Two steps, because build() needs shared_from_this(), which cannot be used inside the
  // constructor.
  auto strip = std::shared_ptr<BHAssetScrollView>(new BHAssetScrollView(frame));
  strip->build();
  return strip;
}

void BHAssetScrollView::build() {
  const ui::Rect bounds(0, 0, frame().width(), frame().height());
  scrollView_ = std::make_shared<ui::ScrollView>(bounds);
  scrollView_->setScrollEnabled(true);
  scrollView_->setAlwaysBounceHorizontal(true);
  // A 25-point left inset before the first card.
  scrollView_->setContentInset(ui::EdgeInsets(0, 25, 0, 0));
  scrollView_->setHidden(true);
  addSubview(scrollView_);

  emptyView_ = ui::View::make(bounds);
  // Copies the strip's background as it is when the strip is built, or clear if none is set; later
  // changes are not followed.
  emptyView_->setBackgroundColor(backgroundColor().value_or(ui::Color::clear()));
  addButton_ = ui::Button::make(ui::ButtonType::Custom,
                                ui::Rect(0, 0, BHImagePanelCell::kWidth, BHImagePanelCell::kHeight));
  // Centred horizontally, with its top 45 points down (kTop).
  addButton_->setCenter(ui::Point(bounds.width() / 2, 45 + BHImagePanelCell::kHeight / 2));
  addButton_->setBackgroundImage(ui::Image::named("icon_add_pic.png"), ui::ControlState::Normal);
  addButton_->setAdjustsImageWhenHighlighted(false);
  std::weak_ptr<BHAssetScrollView> weak = std::static_pointer_cast<BHAssetScrollView>(shared_from_this());
  addButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->addImageButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  emptyView_->addSubview(addButton_);
  addSubview(emptyView_);
}

std::vector<std::shared_ptr<BHImagePanelCell>> BHAssetScrollView::cells() const {
  std::vector<std::shared_ptr<BHImagePanelCell>> found;
  // Order of the scroll view's subviews; subviews that are not cards are skipped, so indices count
  // cards only.
  for (const auto& view : scrollView_->subviews())
    if (auto cell = std::dynamic_pointer_cast<BHImagePanelCell>(view)) found.push_back(cell);
  return found;
}

long BHAssetScrollView::indexOfCell(const ui::View* cell) const {
  auto all = cells();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == cell) return static_cast<long>(i);
  // -1 when the view is not one of the strip's cards.
  return -1;
}

void BHAssetScrollView::setIsEmpty(bool empty) {
  isEmpty_ = empty;
  emptyView_->setHidden(!empty);
  scrollView_->setHidden(empty);
}

void BHAssetScrollView::setCanAddItem(bool canAdd) {
  auto all = cells();
  // Only the add card is hidden or shown, and only when it is the last card.
  if (!all.empty() && all.back()->isLastCell()) all.back()->setHidden(!canAdd);
}

void BHAssetScrollView::reloadData() {
  // Old cards go first; with no data source or a count of zero the strip is left with no cards and
  // the empty and scroll views keep their visibility.
  for (const auto& cell : cells()) cell->removeFromSuperview();
  auto source = dataSource_.lock();
  if (!source) return;
  const long count = source->numberOfAssetScrollViewItem();
  if (count <= 0) return;
  scrollView_->setHidden(false);
  emptyView_->setHidden(true);
  // Content width is count × 135: three pictures give 405 points.
  scrollView_->setContentSize(ui::Size(count * 135.0, frame().height()));
  auto self = std::static_pointer_cast<BHAssetScrollView>(shared_from_this());
  // The bound is inclusive, so one more index asks for the add card: a count of 3 asks for 0 to 3.
  // A null card is skipped and the later cards close up in order.
  for (long i = 0; i <= count; ++i) {
    auto cell = source->cellForAssetItemAtIndex(i);
    if (!cell) continue;
    // Each card reports its delete to the strip and gets a tap recognizer that calls ImageCellTap.
    cell->setDelegate(std::static_pointer_cast<BHImagePanelCellDelegate>(self));
    std::weak_ptr<BHAssetScrollView> weak = self;
    cell->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
      if (auto strip = weak.lock()) strip->ImageCellTap(recognizer);
    }));
    scrollView_->addSubview(cell);
  }
}

void BHAssetScrollView::ImageCellTap(ui::GestureRecognizer& recognizer) {
  auto view = recognizer.view();
  auto source = dataSource_.lock();
  auto delegate = delegate_.lock();
  if (!view || !source || !delegate) return;
  // The index comes from the card's place now, so after a delete it follows the remaining cards.
  const long index = indexOfCell(view.get());
  if (index < 0) return;
  // The count is asked again at tap time: an index below it is a picture, and the add card at
  // index == count goes to addImageClicked.
  if (index < source->numberOfAssetScrollViewItem()) {
    delegate->assetItemClickedAtindex(index);
  } else {
    delegate->addImageClicked();
  }
}

void BHAssetScrollView::addImageButtonClicked() {
  if (auto delegate = delegate_.lock()) delegate->addImageClicked();
}

void BHAssetScrollView::deleteCellClicked(BHImagePanelCell& cell) {
  const long index = indexOfCell(&cell);
  if (index < 0) return;
  // Holds the card across the delegate call and its removal, which can drop the other references
  // to it.
  auto keep = std::static_pointer_cast<BHImagePanelCell>(cell.shared_from_this());
  // The delegate hears the index counted while the card is still in the strip.
  if (auto delegate = delegate_.lock()) delegate->deleteCellAtIndex(index);
  keep->removeFromSuperview();
  auto rest = cells();
  if (rest.empty()) return;
  // Slides every remaining card, the add card included, to x = i × 104 + 39 and keeps its y: after
  // card 0 of three is deleted, the other two move to 39 and 143.
  ui::View::animate(kSlideDuration, [rest] {
    for (size_t i = 0; i < rest.size(); ++i) {
      const ui::Point center = rest[i]->center();
      rest[i]->setCenter(ui::Point(static_cast<double>(i) * BHImagePanelCell::kPitch + 39, center.y));
    }
  });
}
