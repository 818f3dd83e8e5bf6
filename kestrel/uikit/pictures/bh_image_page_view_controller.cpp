/*
 * Shows a row of pictures, each a plain image or an asset-library asset, one page at a time. The
 * pager builds a fresh item controller for each page it is asked for, finds a page's index by
 * comparing its asset with the list by pointer, and shows page numbers from 1 in its title. Each
 * item decodes its picture off the main thread and lays it full width in a vertical scroll view.
 * The user can pinch it; it snaps back to its own size on a double tap or when a pinch ends
 * smaller.
 */
#include "kestrel/uikit/pictures/bh_image_page_view_controller.h"

#include <algorithm>

#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/recognizers.h"

namespace {
constexpr int kImageViewTag = 1;

// Equal only when both hold the same alternative and the same pointer, so two pointers to equal
// pictures are different pages; the alternative is compared first so std::get on b cannot throw.
bool sameAsset(const BHImagePageAsset& a, const BHImagePageAsset& b) {
  if (a.index() != b.index()) return false;
  if (auto* asset = std::get_if<media::ALAssetPtr>(&a)) return *asset == std::get<media::ALAssetPtr>(b);
  return std::get<ui::ImagePtr>(a) == std::get<ui::ImagePtr>(b);
}
}  // namespace

// ---- One page ---------------------------------------------------------------------------------

std::shared_ptr<BHImagePageItemViewController> BHImagePageItemViewController::assetItemViewControllerForAsset(
    BHImagePageAsset asset) {
  return std::shared_ptr<BHImagePageItemViewController>(new BHImagePageItemViewController(std::move(asset)));
}

// Built on first use, after the view exists, at the view's full size; the item controller is its
// delegate.
const std::shared_ptr<ui::ScrollView>& BHImagePageItemViewController::assetScrollView() {
  if (!assetScrollView_) {
    const ui::Rect bounds = view()->bounds();
    assetScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, bounds.width(), bounds.height()));
    assetScrollView_->setBackgroundColor(ui::Color::black());
    assetScrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
        std::static_pointer_cast<BHImagePageItemViewController>(shared_from_this())));
    assetScrollView_->setShowsHorizontalScrollIndicator(false);
    assetScrollView_->setScrollEnabled(true);
    assetScrollView_->setShowsVerticalScrollIndicator(true);
  }
  return assetScrollView_;
}

// Built on first use with the pinch and double-tap handlers; both capture the controller weakly.
const std::shared_ptr<ui::ImageView>& BHImagePageItemViewController::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>(view()->bounds());
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->setTag(kImageViewTag);
    imageView_->setUserInteractionEnabled(true);
    imageView_->setMultipleTouchEnabled(true);
    std::weak_ptr<BHImagePageItemViewController> weak =
        std::static_pointer_cast<BHImagePageItemViewController>(shared_from_this());
    imageView_->addGestureRecognizer(ui::PinchGestureRecognizer::make([weak](ui::GestureRecognizer& gesture) {
      if (auto self = weak.lock()) self->handlePinchView(gesture);
    }));
    auto twice = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& gesture) {
      if (auto self = weak.lock()) self->doubleTap(gesture);
    });
    twice->setNumberOfTapsRequired(2);
    imageView_->addGestureRecognizer(twice);
  }
  return imageView_;
}

void BHImagePageItemViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The image view goes inside the scroll view before the scroll view is added, so showImage can
  // size both.
  assetScrollView()->addSubview(imageView());
  view()->addSubview(assetScrollView());
  std::weak_ptr<BHImagePageItemViewController> weak =
      std::static_pointer_cast<BHImagePageItemViewController>(shared_from_this());
  // A copy goes to the background task, so the task never touches the controller's own fields.
  BHImagePageAsset asset = asset_;
  base::Queue::global()->async([weak, asset] {
    ui::ImagePtr image;
    if (auto* picture = std::get_if<ui::ImagePtr>(&asset)) {
      image = *picture;
    } else if (const auto& alAsset = std::get<media::ALAssetPtr>(asset)) {
      image = BHImagePanelCell::fullResolutionImageFromALAsset(*alAsset);
    }
    if (!image) return;  // the page stays black
    // Only a weak reference crosses back, so a page that is gone drops the picture.
    base::RunLoop::main().async([weak, image] {
      if (auto self = weak.lock()) self->showImage(image);
    });
  });
}

void BHImagePageItemViewController::showImage(const ui::ImagePtr& image) {
  const ui::Size size = image->size();
  if (size.width <= 0 || size.height <= 0) return;
  const double width = assetScrollView_->bounds().width();
  // Full width, height by the aspect ratio but at least the scroll view's height: in 320 × 480, a
  // 1000 × 500 picture gives 160, raised to 480; a 1000 × 4000 picture gives 1280 and scrolls.
  const double height = std::max(width * size.height / size.width, assetScrollView_->bounds().height());
  imageView_->setFrame(ui::Rect(0, 0, width, height));
  imageView_->setImage(image);
  assetScrollView_->setContentSize(ui::Size(width, height));
}

void BHImagePageItemViewController::handlePinchView(ui::GestureRecognizer& gesture) {
  auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&gesture);
  auto view = gesture.view();
  if (!pinch || !view) return;
  if (gesture.state() == ui::GestureState::Began || gesture.state() == ui::GestureState::Changed) {
    // The scale is reset to 1 after each step, so each change adds only its increment: two steps
    // of 1.1 give 1.21.
    view->setTransform(view->transform().scaledBy(pinch->scale(), pinch->scale()));
    pinch->setScale(1);
  } else if (gesture.state() == ui::GestureState::Ended && view->transform().a < 1) {
    resetTransformAnimationWithView(view);
  }
}

void BHImagePageItemViewController::doubleTap(ui::GestureRecognizer& gesture) {
  // A double tap resets any scale, enlarged ones too.
  resetTransformAnimationWithView(gesture.view());
}

void BHImagePageItemViewController::resetTransformAnimationWithView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  ui::View::animate(kResetDuration, [view] { view->setTransform(ui::AffineTransform::identity()); });
}

// ---- The pager --------------------------------------------------------------------------------

std::shared_ptr<BHImagePageViewController> BHImagePageViewController::initWithAssets(std::vector<BHImagePageAsset> assets) {
  auto pager = std::shared_ptr<BHImagePageViewController>(new BHImagePageViewController(std::move(assets)));
  pager->answerOwnPages();
  return pager;
}

BHImagePageViewController::BHImagePageViewController(std::vector<BHImagePageAsset> assets)
    : BHPicturePagerViewController(false), assets_(std::move(assets)) {}

void BHImagePageViewController::viewDidLoad() {
  BHPicturePagerViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
}

ui::ViewControllerPtr BHImagePageViewController::pageAt(long index) const {
  // Out of range gives null, so there is no page past either end.
  if (index < 0 || index >= static_cast<long>(assets_.size())) return nullptr;
  // A new controller on every call; indexOfPage finds it again through sameAsset.
  return BHImagePageItemViewController::assetItemViewControllerForAsset(assets_[static_cast<size_t>(index)]);
}

long BHImagePageViewController::indexOfPage(const ui::ViewController& page) const {
  auto* item = dynamic_cast<const BHImagePageItemViewController*>(&page);
  // -1 for a foreign controller or an asset not in the list; when the same pointer appears twice,
  // the first index wins.
  if (!item) return -1;
  for (size_t i = 0; i < assets_.size(); ++i)
    if (sameAsset(assets_[i], item->asset())) return static_cast<long>(i);
  return -1;
}

void BHImagePageViewController::setPageIndex(long index) {
  auto page = pageAt(index);
  if (!page) return;
  // Not animated; the title is 1-based, so index 2 shows 3.
  setViewControllers({page}, ui::PageViewControllerNavigationDirection::Forward, false);
  updateTitle(index + 1);
}

void BHImagePageViewController::updateTitle(long number) { showPageNumber(number); }

void BHImagePageViewController::didTurnToPage(long index) {
  currentIndex_ = index;
  updateTitle(currentIndex_ + 1);
}
