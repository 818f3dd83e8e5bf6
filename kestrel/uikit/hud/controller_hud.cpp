/*
 * Provides HUD, load-state and photo-browser helpers for view controllers. Per-controller views
 * are stored as associated values under fixed keys, so repeated calls reuse one view instead of
 * stacking new ones. The text and failure HUDs of UIViewControllerAdditions are created fresh each
 * time, remove themselves on hide, and are skipped when ReplyScope says the user can't see them.
 * The load-state calls choose between the retry view and the blank view: showEmptyListState hides
 * the blank view, lets showLoadState show or hide the retry view, and shows the blank view only
 * for an empty load that succeeded. The photo helpers push a browser page or answer its data
 * source from photo lists stored on the controller.
 */
#include "kestrel/uikit/hud/controller_hud.h"

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/hud/photo_browser_page.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/reply_scope.h"
#include "platform/base/text.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/application.h"

namespace {

constexpr const char* kProgressHUDKey = "progressHUD";
constexpr const char* kRefreshViewKey = "refreshView";
constexpr const char* kBlankViewKey = "blankView";
// kHUDKey is distinct from kProgressHUDKey, so UIViewControllerHUD's spinner and the loading
// spinner are independent views.
constexpr const char* kHUDKey = "HUD";

template <class T>
std::shared_ptr<T> attached(const ui::ViewController& controller, const char* key) {
  auto value = controller.associated<std::shared_ptr<T>>(key);
  // Null when associated finds nothing under the key.
  return value ? *value : nullptr;
}

ui::ViewPtr keyWindowView() { return ui::Application::shared()->keyWindow(); }

// A text HUD never shows without words: one with none to say reports a failure that had none
// of its own, and says the app's sentence for it.
void showText(const ui::ViewPtr& target, const std::string& said, bool userInteraction,
              const std::optional<double>& yOffset) {
  // A reply's notice shows only while its page is the one the player sees.
  if (!target || !base::ReplyScope::mayReachUser()) return;
  const std::string text = failureText(said);
  auto hud = std::make_shared<ui::ProgressHUD>(target);
  target->addSubview(hud);
  hud->setUserInteractionEnabled(userInteraction);
  hud->setRemoveFromSuperViewOnHide(true);
  // Counted in UTF-16 units, so a CJK character counts 1 and most emoji count 2. Text at or over
  // the limit goes in the details label.
  if (base::text::utf16Length(text) < UIViewControllerAdditions::kHUDLabelMaxLength) {
    hud->setLabelText(text);
  } else {
    hud->setDetailsLabelText(text);
  }
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->show(true);
  // The HUD hides after kTextHUDDuration and removes itself from its superview when it does.
  hud->hide(true, UIViewControllerAdditions::kTextHUDDuration);
  if (yOffset) hud->setYOffset(*yOffset);
}

void startSpinner(ui::ViewController& controller, const ui::ViewPtr& target, std::optional<std::string> text,
                  bool useOperstioned, std::optional<double> yOffset) {
  if (!target) return;
  // Each controller has a single spinner HUD, also used when the target is the window, so adding
  // it to a new target moves it there.
  auto hud = UIViewControllerAdditions::getProgressHUD(controller);
  // When useOperstioned is true, the HUD's own interaction is turned off.
  hud->setUserInteractionEnabled(!useOperstioned);
  // Reset on every call because the target may switch between the page's view and the window.
  hud->setFrame(target->bounds());
  target->addSubview(hud);
  // A nullopt clears any label left over from an earlier spinner with text.
  hud->setLabelText(std::move(text));
  hud->setMode(ui::ProgressHUDMode::Indeterminate);
  if (yOffset) hud->setYOffset(*yOffset);
  hud->show(true);
}

}  // namespace

namespace UIViewControllerAdditions {

void showHUD(ui::ViewController& controller, const std::string& text, bool useOperstioned) {
  showText(controller.view(), text, !useOperstioned, std::nullopt);
}

void showHUD(ui::ViewController& controller, const std::string& text, bool useOperstioned, const ui::Point& point) {
  // Only the point's y is used, negated: y = 50 gives an offset of -50.
  showText(controller.view(), text, !useOperstioned, -point.y);
}

void showHUDInWindow(const std::string& text) { showText(keyWindowView(), text, false, std::nullopt); }

// Created on the first call and stored for reuse; it is not added to any view here, since
// startSpinner does that.
std::shared_ptr<ui::ProgressHUD> getProgressHUD(ui::ViewController& controller) {
  if (auto hud = attached<ui::ProgressHUD>(controller, kProgressHUDKey)) return hud;
  auto hud = std::make_shared<ui::ProgressHUD>(controller.view());
  controller.setAssociatedValue(kProgressHUDKey, hud);
  return hud;
}

void startLoadingHUD(ui::ViewController& controller, bool useOperstioned) {
  startSpinner(controller, controller.view(), std::nullopt, useOperstioned, std::nullopt);
}

void startLoadingHUDInWindow(ui::ViewController& controller, bool useOperstioned) {
  startSpinner(controller, keyWindowView(), std::nullopt, useOperstioned, std::nullopt);
}

void startLoadingHUDWithText(ui::ViewController& controller, const std::string& text, bool useOperstioned) {
  startSpinner(controller, controller.view(), text, useOperstioned, std::nullopt);
}

void startLoadingHUDWithText(ui::ViewController& controller, const std::string& text, bool useOperstioned,
                             const ui::Point& point) {
  startSpinner(controller, controller.view(), text, useOperstioned, -point.y);
}

void stopLoadingHUD(ui::ViewController& controller) {
  // Does nothing when the spinner was never started.
  if (auto hud = attached<ui::ProgressHUD>(controller, kProgressHUDKey)) hud->hide(true);
}

void showFailureWithErrorImage(ui::ViewController& controller, const std::shared_ptr<const ui::Image>& image) {
  if (!base::ReplyScope::mayReachUser()) return;
  auto navigation = controller.navigationController();
  // Uses the navigation controller's view when there is one, so the HUD is centred over the bars
  // as well.
  ui::ViewPtr target = navigation ? navigation->view() : controller.view();
  // A 130×110 box with the picture centred at (65, 30) and a 60-point label starting right under
  // the picture.
  auto custom = ui::View::make(ui::Rect(0, 0, 130, 110));
  custom->setBackgroundColor(ui::Color::clear());
  auto imageView = std::make_shared<ui::ImageView>(image);
  imageView->setCenter(ui::Point(65, 30));
  auto label = std::make_shared<ui::Label>(
      ui::Rect(0, imageView->frame().origin.y + imageView->frame().size.height, 130, 60));
  label->setNumberOfLines(0);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::boldSystem(16));
  label->setText("网络异常\n请重新刷新");
  custom->addSubview(imageView);
  custom->addSubview(label);

  auto hud = std::make_shared<ui::ProgressHUD>(target);
  target->addSubview(hud);
  hud->setColor(ui::Color::white(0, 0.95));
  hud->setCornerRadius(4);
  hud->setBackgroundColor(ui::Color::clear());
  hud->setUserInteractionEnabled(false);
  hud->setCustomView(custom);
  hud->setMode(ui::ProgressHUDMode::CustomView);
  hud->setAnimationType(ui::ProgressHUDAnimation::Zoom);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  hud->hide(true, kFailureHUDDuration);
}

void showNetFailedView(ui::ViewController& controller, std::function<void()> refreshBlock) {
  showNetFailedView(controller, ui::Rect(), std::move(refreshBlock));
}

void showNetFailedView(ui::ViewController& controller, const ui::Rect& frame, std::function<void()> refreshBlock) {
  auto view = attached<TVQRefreshView>(controller, kRefreshViewKey);
  if (!view) {
    // A zero-width frame, as the short overload passes, means the page's whole bounds. The frame
    // and retry block apply only on creation; later calls only unhide the view.
    view = TVQRefreshView::make(frame.size.width > 0 ? frame : controller.view()->bounds());
    controller.view()->addSubview(view);
    controller.setAssociatedValue(kRefreshViewKey, view);
    view->setRefreshBlock(std::move(refreshBlock));
  }
  // The covered bar is updated on every call, even when the view already existed.
  if (auto navigation = controller.navigationController()) view->setCoveredBar(navigation->navigationBar());
  view->setHidden(false);
}

void hideNetFailedView(ui::ViewController& controller) {
  if (auto view = attached<TVQRefreshView>(controller, kRefreshViewKey)) view->setHidden(true);
}

std::shared_ptr<TVQRefreshView> netFailedView(const ui::ViewController& controller) {
  return attached<TVQRefreshView>(controller, kRefreshViewKey);
}

// True from the page's second appearance onward.
bool showsAgain(const ui::ViewController& page) { return page.appearancesBegun() > 1; }

// True when the page appears again while its retry view is showing.
bool showsAgainOverNetFailure(const ui::ViewController& page) {
  auto failed = netFailedView(page);
  return showsAgain(page) && failed && !failed->isHidden();
}

void showEmptyListState(ui::ViewController& controller, bool empty, bool loadFailed, std::function<void()> reload) {
  // With empty and failed, only the retry view shows; with empty and no failure, only the blank
  // view; when not empty, neither.
  hideBlankView(controller);
  showLoadState(controller, empty, loadFailed, std::move(reload));
  if (empty && !loadFailed) showBlankView(controller);
}

void showLoadState(ui::ViewController& controller, bool nothingShown, bool loadFailed, std::function<void()> reload,
                   const ui::Rect& frame) {
  if (auto failed = attached<TVQRefreshView>(controller, kRefreshViewKey)) {
    failed->setHidden(true);
    // The view keeps the retry of its first showing: this load's own replaces it.
    if (nothingShown && loadFailed) failed->setRefreshBlock(reload);
    // Applies to an existing view only; a new one takes the frame inside showNetFailedView.
    if (frame.size.width > 0) failed->setFrame(frame);
  }
  // reload is moved only here, after its copy at 825.
  if (nothingShown && loadFailed) showNetFailedView(controller, frame, std::move(reload));
}

void showPartLoadState(ui::ViewController& controller, ui::View& place, bool nothingShown, bool loadFailed,
                       std::function<void()> reload) {
  // Stored on the place rather than the controller, so each place has its own retry view.
  auto failed = partFailedView(place);
  if (!(nothingShown && loadFailed)) {
    if (failed) failed->setHidden(true);
    return;
  }
  if (!failed) {
    failed = TVQRefreshView::make(place.bounds());
    place.setAssociatedValue(kRefreshViewKey, failed);
  }
  // On top of what the place holds, over the whole of it (a list's place scrolled to where it
  // stands).
  place.addSubview(failed);
  failed->setFrame(place.bounds());
  // Unlike showNetFailedView, every call replaces the retry block.
  failed->setRefreshBlock(std::move(reload));
  if (auto navigation = controller.navigationController()) failed->setCoveredBar(navigation->navigationBar());
  failed->setHidden(false);
}

std::shared_ptr<TVQRefreshView> partFailedView(const ui::View& place) {
  auto value = place.associated<std::shared_ptr<TVQRefreshView>>(kRefreshViewKey);
  return value ? *value : nullptr;
}

void showBlankView(ui::ViewController& controller) {
  auto blank = attached<ui::View>(controller, kBlankViewKey);
  if (!blank) {
    // Laid out once from the page's bounds at its first showing; later size changes don't move it.
    auto bounds = controller.view()->bounds();
    blank = ui::View::make(bounds);
    blank->setBackgroundColor(ui::Color::clear());
    controller.view()->addSubview(blank);
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named("blank_view"));
    // The picture sits 35 points below the centre; the label starts 5 points under it, full width
    // and 35 tall.
    picture->setCenter(ui::Point(bounds.size.width / 2, bounds.size.height / 2 + 35));
    auto label = std::make_shared<ui::Label>(
        ui::Rect(0, picture->frame().origin.y + picture->frame().size.height + 5, bounds.size.width, 35));
    label->setTextColor(ui::Color::gray());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("这里什么都没有呢~");
    blank->addSubview(picture);
    blank->addSubview(label);
    controller.setAssociatedValue(kBlankViewKey, blank);
  }
  blank->setHidden(false);
}

void hideBlankView(ui::ViewController& controller) {
  if (auto blank = attached<ui::View>(controller, kBlankViewKey)) blank->setHidden(true);
}

std::shared_ptr<ui::View> blankView(const ui::ViewController& controller) {
  return attached<ui::View>(controller, kBlankViewKey);
}

std::shared_ptr<ui::ViewController> showAndReturnPhotoBrowserWithPhotoURLs(
    ui::ViewController& controller, const std::vector<std::string>& photoURLs,
    const std::vector<std::string>& thumbnailURLs, const std::vector<std::string>&,
    std::shared_ptr<TVQGameFeedItem> feedItem, long currentIndex) {
  auto navigation = controller.navigationController();
  // Returns null without a navigation controller, or when the page made for the name is not a
  // PhotoBrowserPage.
  if (!navigation) return nullptr;
  auto browser = ui::ViewController::create(page_names::kPhotoBrowser);
  auto* page = dynamic_cast<PhotoBrowserPage*>(browser.get());
  if (!page) return nullptr;
  page->setPhotoBrowserContent(photoURLs, thumbnailURLs, currentIndex, std::move(feedItem));
  navigation->pushViewController(browser, true);
  return browser;
}

void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions, std::shared_ptr<TVQGameFeedItem> feedItem,
                                   long currentIndex) {
  showAndReturnPhotoBrowserWithPhotoURLs(controller, photoURLs, thumbnailURLs, captions, std::move(feedItem),
                                         currentIndex);
}

void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions, long currentIndex) {
  showPhotoBrowserWithPhotoURLs(controller, photoURLs, thumbnailURLs, captions, nullptr, currentIndex);
}

void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions) {
  showPhotoBrowserWithPhotoURLs(controller, photoURLs, thumbnailURLs, captions, 0);
}

void setFullScreenMode(ui::ViewController& controller) { controller.setEdgesForExtendedLayout(ui::RectEdge::None); }

void restoreFullScreenMode(ui::ViewController&) {}

void setPhotos(ui::ViewController& controller, std::vector<std::string> photos) {
  controller.setAssociatedValue("photos", std::move(photos));
}

std::vector<std::string> photos(const ui::ViewController& controller) {
  auto value = controller.associated<std::vector<std::string>>("photos");
  // Returns a copy, or an empty list when none was stored.
  return value ? *value : std::vector<std::string>();
}

void setThumbnails(ui::ViewController& controller, std::vector<std::string> thumbnails) {
  controller.setAssociatedValue("thumbnails", std::move(thumbnails));
}

std::vector<std::string> thumbnails(const ui::ViewController& controller) {
  auto value = controller.associated<std::vector<std::string>>("thumbnails");
  return value ? *value : std::vector<std::string>();
}

namespace {

// Holds the controller weakly, so the browser doesn't keep it alive; once it is gone, counts are 0
// and lookups are empty.
class ControllerPhotoAnswers : public PhotoBrowserDataSource {
 public:
  explicit ControllerPhotoAnswers(std::weak_ptr<ui::ViewController> controller) : controller_(std::move(controller)) {}

  long numberOfPhotosInPhotoBrowser() override {
    auto controller = controller_.lock();
    // The stored list is copied out on every query.
    return controller ? static_cast<long>(photos(*controller).size()) : 0;
  }
  std::optional<std::string> photoAtIndex(long index) override {
    auto controller = controller_.lock();
    return controller ? element(photos(*controller), index) : std::nullopt;
  }
  std::optional<std::string> thumbPhotoAtIndex(long index) override {
    auto controller = controller_.lock();
    return controller ? element(thumbnails(*controller), index) : std::nullopt;
  }
  void didDisplayPhotoAtIndex(long) override {
    // Changes the shared appearance of every navigation bar and bar button item, not just the
    // browser's.
    auto& bar = ui::NavigationBar::appearance();
    bar.titleTextAttributes.color = Configuration::mainTitleTintColor();
    bar.titleTextAttributes.font = ui::Font::system(18);
    ui::BarButtonItem::appearance().tintColor = ui::Color::black();
  }

 private:
  static std::optional<std::string> element(const std::vector<std::string>& list, long index) {
    // Out-of-range indexes give nullopt: index 3 of three photos, or -1.
    if (index < 0 || index >= static_cast<long>(list.size())) return std::nullopt;
    return list[static_cast<size_t>(index)];
  }
  std::weak_ptr<ui::ViewController> controller_;
};

}  // namespace

std::shared_ptr<PhotoBrowserDataSource> photoBrowserDataSource(ui::ViewController& controller) {
  // sharedAs requires the controller to be owned by a shared_ptr.
  return std::make_shared<ControllerPhotoAnswers>(controller.sharedAs<ui::ViewController>());
}

bool wasStatusBarHidden(const ui::ViewController& controller) {
  auto value = controller.associated<bool>("wasStatusBarHidden");
  // False when the value was never set.
  return value && *value;
}

void setWasStatusBarHidden(ui::ViewController& controller, bool hidden) {
  controller.setAssociatedValue("wasStatusBarHidden", hidden);
}

bool wasFullScreenLayout(const ui::ViewController& controller) {
  auto value = controller.associated<bool>("wasFullScreenLayout");
  return value && *value;
}

void setWasFullScreenLayout(ui::ViewController& controller, bool fullScreen) {
  controller.setAssociatedValue("wasFullScreenLayout", fullScreen);
}

}  // namespace UIViewControllerAdditions

namespace UIViewControllerHUD {

void showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view, const std::string& hint) {
  if (!view) return;
  auto hud = std::make_shared<ui::ProgressHUD>(view);
  view->addSubview(hud);
  hud->setMode(ui::ProgressHUDMode::Indeterminate);
  hud->setLabelText(hint);
  hud->show(true);
  // Storing under kHUDKey replaces any earlier HUD, so hideHud reaches only the latest one.
  controller.setAssociatedValue(kHUDKey, hud);
}

void hideHud(ui::ViewController& controller) {
  if (auto hud = attached<ui::ProgressHUD>(controller, kHUDKey)) hud->hide(true);
}

std::shared_ptr<ui::ProgressHUD> HUD(const ui::ViewController& controller) {
  return attached<ui::ProgressHUD>(controller, kHUDKey);
}

// Uses kHintYOffset alone.
void showHint(const std::string& hint) { showHint(hint, 0); }

void showHint(const std::string& hint, double yOffset) {
  // The application delegate's window: the app's main window, which is the key window here.
  auto window = keyWindowView();
  // Unlike showText, this makes no ReplyScope check; it needs only a key window.
  if (!window) return;
  auto hud = std::make_shared<ui::ProgressHUD>(window);
  window->addSubview(hud);
  hud->setUserInteractionEnabled(false);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setLabelText(failureText(hint));
  hud->setMargin(10);
  // The caller's offset is added to kHintYOffset, so showHint(h, -20) sits 20 points higher than
  // showHint(h).
  hud->setYOffset(kHintYOffset + yOffset);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  hud->hide(true, kHintDuration);
}

}  // namespace UIViewControllerHUD

namespace UIViewControllerBackBarItem {

void setDefaultBackBarItem(ui::ViewController& controller) {
  // The negative fixed space pulls the back button toward the bar's edge.
  auto spacer = ui::BarButtonItem::fixedSpace(-8);
  // Weak, so the button kept by the navigation item doesn't keep its controller alive; the
  // controller must be shared_ptr-owned for shared_from_this.
  std::weak_ptr<ui::ViewController> weak =
      std::dynamic_pointer_cast<ui::ViewController>(controller.shared_from_this());
  auto back = ui::BarButtonItem::withImage(ui::Image::named("icon_back"), ui::BarButtonItemStyle::Plain,
                                             [weak](ui::BarButtonItem&) {
    if (auto strong = weak.lock()) backClicked(*strong);
  });
  controller.navigationItem()->setLeftBarButtonItems({spacer, back});
}

void backClicked(ui::ViewController& controller) {
  // Pops the navigation controller's top page, animated; without a navigation controller nothing
  // happens.
  if (auto navigation = controller.navigationController()) navigation->popViewController(true);
}

}  // namespace UIViewControllerBackBarItem
