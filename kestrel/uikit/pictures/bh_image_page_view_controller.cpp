#include "kestrel/uikit/pictures/bh_image_page_view_controller.h"

#include <algorithm>

#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"

namespace {
constexpr int kImageViewTag = 1;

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
  assetScrollView()->addSubview(imageView());
  view()->addSubview(assetScrollView());
  std::weak_ptr<BHImagePageItemViewController> weak =
      std::static_pointer_cast<BHImagePageItemViewController>(shared_from_this());
  BHImagePageAsset asset = asset_;
  base::Queue::global()->async([weak, asset] {
    ui::ImagePtr image;
    if (auto* picture = std::get_if<ui::ImagePtr>(&asset)) {
      image = *picture;
    } else if (const auto& alAsset = std::get<media::ALAssetPtr>(asset)) {
      image = BHImagePanelCell::fullResolutionImageFromALAsset(*alAsset);
    }
    if (!image) return;  // the page stays black
    base::RunLoop::main().async([weak, image] {
      if (auto self = weak.lock()) self->showImage(image);
    });
  });
}

void BHImagePageItemViewController::showImage(const ui::ImagePtr& image) {
  const ui::Size size = image->size();
  if (size.width <= 0 || size.height <= 0) return;
  const double width = assetScrollView_->bounds().width();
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
    view->setTransform(view->transform().scaledBy(pinch->scale(), pinch->scale()));
    pinch->setScale(1);
  } else if (gesture.state() == ui::GestureState::Ended && view->transform().a < 1) {
    resetTransformAnimationWithView(view);
  }
}

void BHImagePageItemViewController::doubleTap(ui::GestureRecognizer& gesture) {
  resetTransformAnimationWithView(gesture.view());
}

void BHImagePageItemViewController::resetTransformAnimationWithView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  ui::View::animate(kResetDuration, [view] { view->setTransform(ui::AffineTransform::identity()); });
}

// ---- The pager --------------------------------------------------------------------------------

std::shared_ptr<BHImagePageViewController> BHImagePageViewController::initWithAssets(std::vector<BHImagePageAsset> assets) {
  auto pager = std::shared_ptr<BHImagePageViewController>(new BHImagePageViewController(std::move(assets)));
  pager->setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(pager));
  pager->setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(pager));
  return pager;
}

BHImagePageViewController::BHImagePageViewController(std::vector<BHImagePageAsset> assets)
    : ui::PageViewController(ui::PageViewControllerTransitionStyle::Scroll,
                             ui::PageViewControllerNavigationOrientation::Horizontal, kPageSpacing),
      assets_(std::move(assets)) {}

const std::shared_ptr<ui::Label>& BHImagePageViewController::pageLabel() {
  if (!pageLabel_) pageLabel_ = BHPictureControls::pageLabel();
  return pageLabel_;
}

void BHImagePageViewController::viewDidLoad() {
  ui::PageViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
  std::weak_ptr<BHImagePageViewController> weak = std::static_pointer_cast<BHImagePageViewController>(shared_from_this());
  auto back = ui::BarButtonItem::withImage(ui::Image::named("icon_back"), ui::BarButtonItemStyle::Plain,
                                           [weak](ui::BarButtonItem&) {
                                             if (auto self = weak.lock()) self->backClicked();
                                           });
  back->setTintColor(ui::Color::white());
  auto label = ui::BarButtonItem::withCustomView(pageLabel());
  label->setTintColor(ui::Color::white());
  navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8), back, label});
}

void BHImagePageViewController::backClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

ui::ViewControllerPtr BHImagePageViewController::pageAt(long index) const {
  if (index < 0 || index >= static_cast<long>(assets_.size())) return nullptr;
  return BHImagePageItemViewController::assetItemViewControllerForAsset(assets_[static_cast<size_t>(index)]);
}

long BHImagePageViewController::indexOfPage(const ui::ViewController& page) const {
  auto* item = dynamic_cast<const BHImagePageItemViewController*>(&page);
  if (!item) return -1;
  for (size_t i = 0; i < assets_.size(); ++i)
    if (sameAsset(assets_[i], item->asset())) return static_cast<long>(i);
  return -1;
}

void BHImagePageViewController::setPageIndex(long index) {
  auto page = pageAt(index);
  if (!page) return;
  setViewControllers({page}, ui::PageViewControllerNavigationDirection::Forward, false);
  updateTitle(index + 1);
}

void BHImagePageViewController::updateTitle(long number) {
  pageLabel()->setText(std::to_string(number) + "/" + std::to_string(assets_.size()));
}

void BHImagePageViewController::viewWillAppear(bool animated) {
  ui::PageViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->fullScreenPopGestureRecognizer()->setEnabled(false);
  navigation->interactivePopGestureRecognizer()->setEnabled(false);
  if (!saved_) {
    originAlpha_ = navigation->navigationBar()->backgroundAlpha();
    originColor_ = navigation->view()->backgroundColor();
    saved_ = true;
  }
  navigation->navigationBar()->setBackgroundAlpha(0.2);
  navigation->navigationBar()->setBackgroundColor(ui::Color::white(0, 0.2));
}

void BHImagePageViewController::viewWillDisappear(bool animated) {
  ui::PageViewController::viewWillDisappear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->interactivePopGestureRecognizer()->setEnabled(true);
  navigation->fullScreenPopGestureRecognizer()->setEnabled(true);
  if (saved_) {
    navigation->navigationBar()->setBackgroundAlpha(originAlpha_);
    navigation->navigationBar()->setBackgroundColor(originColor_);
    saved_ = false;
  }
}

ui::ViewControllerPtr BHImagePageViewController::viewControllerBeforeViewController(ui::PageViewController&,
                                                                                    ui::ViewController& page) {
  return pageAt(BHPictureControls::neighbourPage(indexOfPage(page), assets_.size(), -1));
}

ui::ViewControllerPtr BHImagePageViewController::viewControllerAfterViewController(ui::PageViewController&,
                                                                                   ui::ViewController& page) {
  return pageAt(BHPictureControls::neighbourPage(indexOfPage(page), assets_.size(), 1));
}

void BHImagePageViewController::willTransitionToViewControllers(ui::PageViewController&,
                                                                const std::vector<ui::ViewControllerPtr>&) {
  if (auto navigation = navigationController()) navigation->setToolbarHidden(true, true);
}

void BHImagePageViewController::didFinishAnimating(ui::PageViewController&, bool, const std::vector<ui::ViewControllerPtr>&,
                                                   bool completed) {
  if (!completed) return;
  auto shown = viewControllers();
  if (shown.empty()) return;
  const long index = indexOfPage(*shown.front());
  if (index < 0) return;
  currentIndex_ = index;
  updateTitle(currentIndex_ + 1);
}
