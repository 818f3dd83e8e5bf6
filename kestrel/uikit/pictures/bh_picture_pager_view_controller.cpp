/*
 * Supplies the page view's neighbours from a subclass's pageAt and indexOfPage and reports each
 * completed turn through didTurnToPage. It also dresses the navigation bar while the pager shows.
 * viewWillAppear records the bar's alpha, colour and style once before changing them;
 * viewWillDisappear puts them back and clears the record, so the bar returns to its first state.
 * One counter label is shared by the bar item and showPageNumber.
 */
#include "kestrel/uikit/pictures/bh_picture_pager_view_controller.h"

#include "kestrel/uikit/pictures/bh_picture_controls.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"

BHPicturePagerViewController::BHPicturePagerViewController(bool darkBarStyle)
    : ui::PageViewController(ui::PageViewControllerTransitionStyle::Scroll,
                             ui::PageViewControllerNavigationOrientation::Horizontal, kPageSpacing),
      darkBarStyle_(darkBarStyle) {}

void BHPicturePagerViewController::answerOwnPages() {
  // shared_from_this needs an owning shared pointer, which is why this cannot run in the
  // constructor.
  auto self = std::static_pointer_cast<BHPicturePagerViewController>(shared_from_this());
  setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
  setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));
}

const std::shared_ptr<ui::Label>& BHPicturePagerViewController::pageLabel() {
  // Made on first use, so the bar item built in viewDidLoad and later showPageNumber calls update
  // one label.
  if (!pageLabel_) pageLabel_ = BHPictureControls::pageLabel();
  return pageLabel_;
}

void BHPicturePagerViewController::showPageNumber(long number) {
  pageLabel()->setText(BHPictureControls::pageText(number, pageCount()));
}

void BHPicturePagerViewController::backClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void BHPicturePagerViewController::viewDidLoad() {
  ui::PageViewController::viewDidLoad();
  // The back item's block holds the pager weakly, so the item, kept by the pager's navigation
  // item, does not keep the pager alive.
  std::weak_ptr<BHPicturePagerViewController> weak =
      std::static_pointer_cast<BHPicturePagerViewController>(shared_from_this());
  auto back = ui::BarButtonItem::withImage(ui::Image::named("icon_back"), ui::BarButtonItemStyle::Plain,
                                           [weak](ui::BarButtonItem&) {
                                             if (auto self = weak.lock()) self->backClicked();
                                           });
  back->setTintColor(ui::Color::white());
  auto label = ui::BarButtonItem::withCustomView(pageLabel());
  label->setTintColor(ui::Color::white());
  // The negative fixed space pulls the back button and counter 8 points toward the left edge.
  navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-8), back, label});
}

void BHPicturePagerViewController::viewWillAppear(bool animated) {
  ui::PageViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->interactivePopGestureRecognizer()->setEnabled(false);
  navigation->fullScreenPopGestureRecognizer()->setEnabled(false);
  auto bar = navigation->navigationBar();
  // Only the first appearance since the last restore records the bar. A second viewWillAppear
  // therefore does not save the pager's own see-through settings as the originals.
  if (!saved_) {
    originAlpha_ = bar->backgroundAlpha();
    originColor_ = bar->backgroundColor();
    originStyle_ = bar->barStyle();
    saved_ = true;
  }
  bar->setBackgroundAlpha(0.2);
  bar->setBackgroundColor(ui::Color::white(0, 0.2));
  if (darkBarStyle_) {
    bar->setBarStyle(ui::BarStyle::Black);
    navigation->setNeedsStatusBarAppearanceUpdate();
  }
}

void BHPicturePagerViewController::viewWillDisappear(bool animated) {
  ui::PageViewController::viewWillDisappear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->interactivePopGestureRecognizer()->setEnabled(true);
  navigation->fullScreenPopGestureRecognizer()->setEnabled(true);
  // Without a record from viewWillAppear there is nothing to put back; the pop gestures above are
  // still turned on again.
  if (!saved_) return;
  auto bar = navigation->navigationBar();
  bar->setBackgroundAlpha(originAlpha_);
  bar->setBackgroundColor(originColor_);
  if (darkBarStyle_) {
    bar->setBarStyle(originStyle_);
    navigation->setNeedsStatusBarAppearanceUpdate();
  }
  saved_ = false;
}

ui::ViewControllerPtr BHPicturePagerViewController::viewControllerBeforeViewController(ui::PageViewController&,
                                                                                       ui::ViewController& page) {
  // An unknown page gives -1 from indexOfPage, neighbourPage keeps it at -1, and pageAt(-1) gives
  // null, so no page lies beyond it.
  return pageAt(BHPictureControls::neighbourPage(indexOfPage(page), pageCount(), -1));
}

ui::ViewControllerPtr BHPicturePagerViewController::viewControllerAfterViewController(ui::PageViewController&,
                                                                                      ui::ViewController& page) {
  return pageAt(BHPictureControls::neighbourPage(indexOfPage(page), pageCount(), 1));
}

void BHPicturePagerViewController::willTransitionToViewControllers(ui::PageViewController&,
                                                                   const std::vector<ui::ViewControllerPtr>&) {
  if (auto navigation = navigationController()) navigation->setToolbarHidden(true, true);
}

void BHPicturePagerViewController::didFinishAnimating(ui::PageViewController&, bool,
                                                      const std::vector<ui::ViewControllerPtr>&, bool completed) {
  // Aborted swipes are ignored; the first shown controller is the page now on screen.
  if (!completed) return;
  auto shown = viewControllers();
  if (shown.empty()) return;
  const long index = indexOfPage(*shown.front());
  if (index >= 0) didTurnToPage(index);
}
