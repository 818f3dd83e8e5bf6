/*
 * Supplies the shared screen bases. TVQBaseViewController and BaseViewController each add a lazily
 * built loading curtain with an animated spinner, and an empty-state view of image and caption
 * that is built on first show. Account tracking is split in two: ShownAccount remembers the
 * account a screen was loaded for, and FollowsAccount subscribes a controller to account changes
 * and has it recheck while appeared. TVQBaseViewController ties the two together, so
 * viewWillAppear reloads after a switch. The free helpers in TVQBaseControllers decide whether a
 * controller is its stack's root, build empty views and collect the loading animation frames.
 * BaseViewController's curtain also takes itself down after kCurtainTimeout.
 */
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"

#include "kestrel/core/additions/nsstring_tvq_utilities.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/account_change.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"

namespace TVQBaseLook {
ui::Color viewGrey() { return ui::Color::rgb255(240, 240, 240); }
}  // namespace TVQBaseLook

namespace TVQBaseControllers {

bool isNavigationRoot(const ui::ViewController& controller) {
  auto navigation = controller.navigationController();
  // A controller outside any navigation stack, or in an empty one, counts as not root, so callers
  // give it a back item too.
  if (!navigation || navigation->viewControllers().empty()) return false;
  // Compared by address: only the first controller on the stack is the root.
  return navigation->viewControllers().front().get() == &controller;
}

// Each call builds a new view, adds it to the controller's view and returns it. The bases keep
// that view and only hide or show it afterwards.
ui::ViewPtr makeEmptyView(ui::ViewController& controller, const ui::ImagePtr& image, const std::string& title,
                          bool backGroundHidden) {
  auto root = controller.view();
  auto bounds = root->bounds();
  auto empty = ui::View::make(bounds);
  // A hidden background lets touches through to the content below. The grey background takes
  // touches instead.
  if (backGroundHidden) {
    empty->setBackgroundColor(ui::Color::clear());
    empty->setUserInteractionEnabled(false);
  } else {
    empty->setBackgroundColor(TVQBaseLook::viewGrey());
    empty->setUserInteractionEnabled(true);
  }
  auto imageView = std::make_shared<ui::ImageView>(image);
  // The image is centred horizontally and raised above the middle by half the view's top offset
  // plus 40 points. In a 600-point-tall view with a top of 0, the centre sits at y = 300 − 0 − 40
  // = 260.
  imageView->setCenter(
      ui::Point(bounds.size.width / 2, bounds.size.height / 2 - UIViewAdditions::top(*root) / 2 - 40));
  auto font = ui::Font::system(16);
  auto size = NSStringTVQUtilities::sizeWithFontAdapted(title, font);
  // The label is sized to the measured title, centred horizontally, and placed 20 points below the
  // image's bottom edge.
  auto label = std::make_shared<ui::Label>(ui::Rect((bounds.size.width - size.width) / 2,
                                                    UIViewAdditions::bottom(*imageView) + 20, size.width, size.height));
  label->setBackgroundColor(ui::Color::clear());
  label->setText(title);
  label->setTextColor(UIColorTVQUtilities::colorFromHexRGB("999999"));
  label->setFont(font);
  empty->addSubview(imageView);
  empty->addSubview(label);
  root->addSubview(empty);
  return empty;
}

std::vector<ui::ImagePtr> loadingFrames() {
  std::vector<ui::ImagePtr> frames;
  // Frames are looked up by name from 1 to 30. Missing frames are skipped, so the array can hold
  // fewer than 30 images or be empty.
  for (int i = 1; i <= 30; ++i) {
    if (auto frame = UIViewAdditions::skinImageWithImageName("icon_loading-" + std::to_string(i))) {
      frames.push_back(frame);
    }
  }
  return frames;
}

}  // namespace TVQBaseControllers

// ---- TVQBaseViewController ---------------------------------------------------------------

void ShownAccount::loaded() { account_ = AccountSession::currentAccountName(); }

bool ShownAccount::changed() {
  // Until loaded has run there is no account to compare, so no change is reported.
  if (!account_) return false;
  auto now = AccountSession::currentAccountName();
  if (*account_ == now) return false;
  // Storing the new name makes later calls answer false until the next switch.
  account_ = std::move(now);
  return true;
}

void FollowsAccount::followChanges(const std::shared_ptr<ui::ViewController>& page) {
  // A change that arrives while the page is not appeared is dropped here. The TVQ bases pick it up
  // through followAccount in their next viewWillAppear. Controllers that do not follow the account
  // fail the cast and are skipped.
  AccountChange::observe(page, [](ui::ViewController& shown) {
    if (shown.appearanceState() != ui::AppearanceState::Appeared) return;
    if (auto* follows = dynamic_cast<FollowsAccount*>(&shown)) follows->followAccount();
  });
}

void TVQBaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The account is recorded before subscribing, so any change reported after load is compared
  // against the load-time account.
  shownAccount_.loaded();
  FollowsAccount::followChanges(sharedAs<ui::ViewController>());
  setEdgesForExtendedLayout(ui::RectEdge::None);
  view()->setBackgroundColor(TVQBaseLook::viewGrey());
  // Exclusive touch stops this view from taking touches at the same time as other exclusive-touch
  // views.
  view()->setExclusiveTouch(true);
  if (!TVQBaseControllers::isNavigationRoot(*this)) UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
}

void TVQBaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The curtain is fitted to the current bounds, which may differ from the bounds it was built
  // with.
  if (loadingView_) loadingView_->setFrame(view()->bounds());
  followAccount();
}

void TVQBaseViewController::followAccount() {
  if (shownAccount_.changed()) reloadForAccount();
}

void TVQBaseViewController::pushNewController(const ui::ViewControllerPtr& controller) {
  if (!controller) return;
  controller->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

void TVQBaseViewController::popSelf() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TVQBaseViewController::startLoading() {
  // The curtain is built once. Later calls reuse it, add it again after stopLoading has removed
  // it, and raise it above the content.
  if (!loadingView_) initLoadingView();
  loadingView_->setHidden(false);
  if (loadingView_->superview() != view()) view()->addSubview(loadingView_);
  view()->bringSubviewToFront(loadingView_);
}

void TVQBaseViewController::stopLoading() {
  if (loadingView_) {
    loadingView_->setHidden(true);
    loadingView_->removeFromSuperview();
  }
  // Stopping also hides the empty view.
  hideEmptyView();
}

void TVQBaseViewController::initLoadingView() {
  auto bounds = view()->bounds();
  loadingView_ = ui::View::make(bounds);
  // Flexible size keeps the curtain covering the view as it resizes, and the image's flexible
  // margins keep the image centred.
  loadingView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  loadingView_->setBackgroundColor(Configuration::mainBackgroundColor());
  loadingImage_ = ui::ImageView::make(ui::Rect(0, 0, kLoadingImageSize, kLoadingImageSize));
  loadingImage_->setImage(UIViewAdditions::skinImageWithImageName("icon_loading-1"));
  loadingImage_->setAutoresizingMask(ui::Autoresizing::FlexibleMargins);
  loadingImage_->setAnimationDuration(3);
  // Uses the same frame range, 1 to 30, that loadingFrames reads.
  UIViewAdditions::changeSkinIfNeededWithGifImageName(loadingImage_, "icon_loading", 1, 30);
  loadingImage_->setCenter(ui::Point(bounds.size.width / 2, bounds.size.height / 2));
  loadingImage_->startAnimating();
  loadingView_->addSubview(loadingImage_);
  view()->addSubview(loadingView_);
}

void TVQBaseViewController::setEmptyView(const ui::ImagePtr& image, const std::string& title, bool backGroundHidden) {
  emptyView_ = TVQBaseControllers::makeEmptyView(*this, image, title, backGroundHidden);
}

void TVQBaseViewController::showEmptyView(const std::string& imageName, const std::string& title,
                                          bool backGroundHidden) {
  // The empty view is built only on the first show. Later calls reuse it and ignore the new image,
  // title and background flag.
  if (!emptyView_) setEmptyView(ui::Image::named(imageName), title, backGroundHidden);
  emptyView_->setHidden(false);
  view()->bringSubviewToFront(emptyView_);
}

void TVQBaseViewController::hideEmptyView() {
  if (emptyView_) emptyView_->setHidden(true);
}

const std::vector<ui::ImagePtr>& TVQBaseViewController::loadingGifArray() {
  // The frames are loaded once per controller and kept. An empty result is kept as well, because
  // the optional is set either way.
  if (!loadingGifArray_) loadingGifArray_ = TVQBaseControllers::loadingFrames();
  return *loadingGifArray_;
}

// ---- BaseViewController ------------------------------------------------------------------

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // This base takes the configured main background instead of the grey one.
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
}

void BaseViewController::pushNewController(const ui::ViewControllerPtr& controller) {
  if (!controller) return;
  controller->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

void BaseViewController::startLoading() {
  if (!loadingView_) initLoadingView();
  loadingView_->setHidden(false);
  if (loadingView_->superview() != view()) view()->addSubview(loadingView_);
  view()->bringSubviewToFront(loadingView_);
  std::weak_ptr<BaseViewController> weak =
      std::dynamic_pointer_cast<BaseViewController>(shared_from_this());
  // The check holds the controller until it has run.
  auto self = weak.lock();
  // After kCurtainTimeout, the curtain is taken down if it is still in the view. A curtain already
  // removed by stopLoading is left as it is.
  base::RunLoop::main().after(kCurtainTimeout, [self] {
    if (self && self->loadingView_ && self->loadingView_->superview()) self->stopLoading();
  });
}

void BaseViewController::stopLoading() {
  if (loadingView_) {
    loadingView_->setHidden(true);
    loadingView_->removeFromSuperview();
  }
  // This base also stops the spinner's animation.
  if (loadingImage_) loadingImage_->stopAnimating();
  hideEmptyView();
}

void BaseViewController::initLoadingView() {
  auto bounds = view()->bounds();
  loadingView_ = ui::View::make(bounds);
  loadingView_->setBackgroundColor(TVQBaseLook::viewGrey());
  // All resizing flags keep the curtain matching the view as it resizes.
  loadingView_->setAutoresizingMask(ui::Autoresizing::All);
  loadingImage_ = ui::ImageView::make(ui::Rect(0, 0, kLoadingImageSize, kLoadingImageSize));
  loadingImage_->setImage(UIViewAdditions::skinImageWithImageName("icon_loading-1"));
  // The image is raised by half the view's top offset plus 64 points. A 600-point-tall view with a
  // top of 0 puts it at y = 300 − 0 − 64 = 236.
  loadingImage_->setCenter(
      ui::Point(bounds.size.width / 2, bounds.size.height / 2 - UIViewAdditions::top(*view()) / 2 - 64));
  loadingImage_->setAnimationDuration(3);
  // The frames come from loadingGifArray, which loads them once per controller.
  loadingImage_->setAnimationImages(loadingGifArray());
  loadingImage_->startAnimating();
  loadingView_->addSubview(loadingImage_);
  view()->addSubview(loadingView_);
}

void BaseViewController::setEmptyView(const ui::ImagePtr& image, const std::string& title, bool backGroundHidden) {
  emptyView_ = TVQBaseControllers::makeEmptyView(*this, image, title, backGroundHidden);
}

void BaseViewController::showEmptyView(const std::string& imageName, const std::string& title,
                                       bool backGroundHidden) {
  if (!emptyView_) setEmptyView(ui::Image::named(imageName), title, backGroundHidden);
  emptyView_->setHidden(false);
  view()->bringSubviewToFront(emptyView_);
}

void BaseViewController::hideEmptyView() {
  if (emptyView_) emptyView_->setHidden(true);
}

void BaseViewController::setLeftBarImage(const ui::ImagePtr& image, std::function<void()> action) {
  // Replaces any existing left item with a plain image button tinted white. The action is moved
  // into the handler, and an empty action makes taps do nothing.
  auto item = ui::BarButtonItem::withImage(image, ui::BarButtonItemStyle::Plain,
                                           [action = std::move(action)](ui::BarButtonItem&) {
                                             if (action) action();
                                           });
  item->setTintColor(ui::Color::white());
  navigationItem()->setLeftBarButtonItem(item);
}

void BaseViewController::setRightBarImage(const ui::ImagePtr& image, std::function<void()> action) {
  // Same as the left button, but it sets the right item and tints it black.
  auto item = ui::BarButtonItem::withImage(image, ui::BarButtonItemStyle::Plain,
                                           [action = std::move(action)](ui::BarButtonItem&) {
                                             if (action) action();
                                           });
  item->setTintColor(ui::Color::black());
  navigationItem()->setRightBarButtonItem(item);
}

const std::vector<ui::ImagePtr>& BaseViewController::loadingGifArray() {
  if (!loadingGifArray_) loadingGifArray_ = TVQBaseControllers::loadingFrames();
  return *loadingGifArray_;
}
