/*
 * Opens and runs the full-screen picture browser screen for a post. showPhotoBrowserWithFeedItem
 * collects the post's picture URLs, makes a routed operation page that supplies the screen's
 * blocks, and pushes the controller. viewDidLoad builds the VRPhotoBrowser from the controller's
 * fields, or from the data source if one is set. It then wires the browser's bar and scroll blocks
 * back to the controller's own. viewWillAppear saves the navigation bar's look once and darkens
 * it, and viewWillDisappear puts the saved look back. The right bar button opens a popup menu
 * whose entries depend on the feed item and on whether the current user wrote the post.
 */
#include "kestrel/media/views/vr_photo_browser_controller.h"

#include <algorithm>
#include <cstdio>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/date_format.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace {

const ui::Color kBarGrey = ui::Color::rgb255(34, 34, 34);

constexpr const char* kSaveTitle = "保存图片";
constexpr const char* kShareTitle = "分享";
constexpr const char* kCollectTitle = "收藏";
constexpr const char* kDeleteTitle = "删除";
constexpr const char* kPhotoBrowserOlderDateFormat = "MM-dd HH:mm";

// An identifier as text (a number arrives as its decimal text).
std::string idText(const ModelValue& value) { return value.description(); }

}  // namespace

std::shared_ptr<VRPhotoBrowserController> VRPhotoBrowserController::showPhotoBrowserWithFeedItem(
    std::shared_ptr<TVQGameFeedItem> item, long currentIndex, const ui::ViewControllerPtr& container) {
  // A missing item or container opens nothing and returns null.
  if (!item || !container) return nullptr;
  std::vector<std::string> urls, thumbs;
  if (item->attachResourceItem) {
    for (const auto& image : item->attachResourceItem->imageItems.value_or(std::vector<std::shared_ptr<TVQGameImageItem>>{})) {
      // Pictures without a text URL are skipped. The thumbnail list stays parallel to the URL
      // list, with an empty string where a picture has no thumbnail.
      if (!image || !image->url.isText() || image->url.string().empty()) continue;
      urls.push_back(image->url.string());
      thumbs.push_back(image->thubUrl().value_or(""));
    }
  }
  // A post with no usable picture opens no browser.
  if (urls.empty()) return nullptr;

  auto operationPage = makeRoutedPage(page_names::kPostDetail);
  // If the routed page is not an operation page, the browser still holds it, but nothing
  // configures it or the browser.
  auto* operations = dynamic_cast<VRPhotoBrowserOperationPage*>(operationPage.get());
  if (operations) {
    operations->setFeedItem(item);
    operations->setOperationDelegate(container);
    operations->setFeedDetailItem(item);
    operations->hideCommentInputBar();
  }

  auto browser = std::make_shared<VRPhotoBrowserController>();
  browser->photoBrowserOperationController = operationPage;
  browser->showDetailButton = true;
  browser->setHidesBottomBarWhenPushed(true);
  browser->imageURLStringsArray = std::move(urls);
  browser->thumbImageURLStringsArray = std::move(thumbs);
  // The index is not checked here; viewDidLoad clamps it to the pictures.
  browser->currentImageIndex = currentIndex;
  browser->setFeedItem(operations && operations->feedDetailItem() ? operations->feedDetailItem() : item);
  // This runs after every field above is set, so the page sees the finished browser.
  if (operations) operations->setupPhotoBrowser(browser);
  if (auto navigation = container->navigationController()) navigation->pushViewController(browser, true);
  return browser;
}

void VRPhotoBrowserController::setPhotoBrowserContent(std::vector<std::string> imageURLs,
                                                      std::vector<std::string> thumbnailURLs, long currentIndex,
                                                      std::shared_ptr<TVQGameFeedItem> feedItem) {
  // These fields are copied into the browser only in viewDidLoad. After the view loads, only the
  // feed item still reaches the browser, through setFeedItem.
  imageURLStringsArray = std::move(imageURLs);
  thumbImageURLStringsArray = std::move(thumbnailURLs);
  currentImageIndex = currentIndex;
  setFeedItem(std::move(feedItem));
}

void VRPhotoBrowserController::setFeedItem(std::shared_ptr<TVQGameFeedItem> item) {
  feedItem_ = std::move(item);
  // Before the view loads there is no browser yet, and the item waits in feedItem_ until
  // viewDidLoad.
  if (photoBrowser_) photoBrowser_->setFeedItem(feedItem_);
}

void VRPhotoBrowserController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kPhotoBrowserGrey);
  std::weak_ptr<VRPhotoBrowserController> weak =
      std::dynamic_pointer_cast<VRPhotoBrowserController>(shared_from_this());
  // The button's closure holds the controller weakly, so the navigation item that the controller
  // owns does not keep the controller alive.
  auto more = ui::BarButtonItem::withImage(ui::Image::named(kMoreImageName), ui::BarButtonItemStyle::Plain,
                                           [weak](ui::BarButtonItem&) {
                                             if (auto c = weak.lock()) c->rightBarButtonClicked();
                                           });
  more->setTintColor(ui::Color::white());
  navigationItem()->setRightBarButtonItem(more);
  if (!navigationItem()->leftBarButtonItems().empty())
    navigationItem()->leftBarButtonItems().back()->setTintColor(ui::Color::white());

  if (dataSource_) {
    // The data source's answers name the pictures (a missing one leaves its page empty).
    imageURLStringsArray.clear();
    thumbImageURLStringsArray.clear();
    // A negative answer is taken as no pictures.
    const long answers = std::max(0L, dataSource_->numberOfPhotosInPhotoBrowser());
    for (long i = 0; i < answers; ++i) {
      imageURLStringsArray.push_back(dataSource_->photoAtIndex(i).value_or(""));
      thumbImageURLStringsArray.push_back(dataSource_->thumbPhotoAtIndex(i).value_or(""));
    }
  }
  // A picture index outside the pictures starts at the nearest picture.
  const long count = static_cast<long>(imageURLStringsArray.size());
  // Example: with 3 pictures, index 5 becomes 2. With no pictures, the index becomes -1 here and
  // then 0 on the next line.
  if (currentImageIndex >= count) currentImageIndex = count - 1;
  if (currentImageIndex < 0) currentImageIndex = 0;

  photoBrowser_ = VRPhotoBrowser::make(view()->bounds());
  photoBrowser_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  photoBrowser_->imageURLStringsArray = imageURLStringsArray;
  photoBrowser_->thumbImageURLStringsArray = thumbImageURLStringsArray;
  photoBrowser_->currentImageIndex = currentImageIndex;
  photoBrowser_->showDetailButton = showDetailButton;
  photoBrowser_->setFeedItem(feedItem_);
  auto bar = photoBrowser_->bottomBar();
  // Without a feed item there are no counts or post actions to show, so the bar stays hidden.
  bar->setHidden(!feedItem_);
  if (showDetailButton) {
    photoBrowser_->detailButtonClickedOperation = [weak] {
      auto c = weak.lock();
      if (!c || !c->feedItem_) return;
      auto detail = makeRoutedPage(page_names::kPostDetail);
      auto* page = dynamic_cast<VRPhotoBrowserOperationPage*>(detail.get());
      if (page) page->setFeedItem(c->feedItem_);
      // The detail page is pushed only when it is an operation page and a navigation controller
      // exists.
      if (auto navigation = c->navigationController(); page && navigation) navigation->pushViewController(detail, true);
    };
  }
  bar->likeButtonClickedOperation = [weak] {
    if (auto c = weak.lock()) c->likeButtonClicked();
  };
  bar->commentButtonClickedOperation = [weak] {
    if (auto c = weak.lock(); c && c->commentButtonClickedOperation) c->commentButtonClickedOperation(*c);
  };
  // Scrolling keeps the title in step and tells the data source which picture is showing.
  photoBrowser_->didScrollToIndex = [weak](long index) {
    auto c = weak.lock();
    if (!c) return;
    c->updateTitle(index);
    if (c->dataSource_) c->dataSource_->didDisplayPhotoAtIndex(index);
  };
  view()->addSubview(photoBrowser_);
  updateTitle(currentImageIndex);
  // With no pictures the data source is not told of a display, but the title still reads "1/0".
  if (dataSource_ && count > 0) dataSource_->didDisplayPhotoAtIndex(currentImageIndex);
}

void VRPhotoBrowserController::updateTitle(long index) {
  char title[48];
  // Example: index 2 of 5 pictures gives "3/5". The buffer is large enough for two longs, the
  // slash and the terminator.
  std::snprintf(title, sizeof title, "%ld/%ld", index + 1, static_cast<long>(imageURLStringsArray.size()));
  setTitle(std::string(title));
}

void VRPhotoBrowserController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  // The look is saved only on the first appearance. Coming back from a pushed page would otherwise
  // save the dark look as the one to restore.
  if (!saved_) {
    SavedNavigationState state;
    state.navigation = navigation;
    state.backgroundImage = bar->backgroundImage();
    state.statusBarStyle = navigation->preferredStatusBarStyle();
    state.barTintColor = bar->barTintColor();
    state.barBackgroundColor = bar->backgroundColor();
    state.viewBackgroundColor = navigation->view()->backgroundColor();
    state.tintColor = bar->tintColor();
    state.titleTextAttributes = bar->titleTextAttributes();
    saved_ = state;
  }
  // preferredStatusBarStyle reads this flag when the update below asks for it.
  lightStatusBar_ = true;
  // The app's navigation controller decides the status bar for the screens it holds.
  if (auto own = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    own->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }
  setNeedsStatusBarAppearanceUpdate();
  bar->setBackgroundImage(nullptr);
  navigation->view()->setBackgroundColor(kPhotoBrowserGrey);
  bar->setBarTintColor(kBarGrey);
  bar->setBackgroundColor(kBarGrey);
  bar->setTintColor(ui::Color::white());
  ui::TitleTextAttributes title = bar->titleTextAttributes();
  title.color = ui::Color::white();
  bar->setTitleTextAttributes(title);
}

void VRPhotoBrowserController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  // The popup menu is closed without animation so it does not stay over the next screen.
  ui::PopupMenu::dismissMenu(false);
  // saved_ is never cleared, so each disappearance restores the look saved on the first
  // appearance.
  if (!saved_) return;
  auto navigation = saved_->navigation.lock();
  // The navigation controller is held weakly; if it is gone there is nothing to restore.
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  if (saved_->backgroundImage) bar->setBackgroundImage(saved_->backgroundImage);
  lightStatusBar_ = false;
  if (auto own = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    own->setStatusBarStyle(saved_->statusBarStyle);
  }
  setNeedsStatusBarAppearanceUpdate();
  bar->setBarTintColor(saved_->barTintColor);
  bar->setBackgroundColor(saved_->barBackgroundColor);
  navigation->view()->setBackgroundColor(saved_->viewBackgroundColor);
  bar->setTintColor(saved_->tintColor);
  bar->setTitleTextAttributes(saved_->titleTextAttributes);
  bar->setBackgroundImage(Configuration::navigationBarBackgroundImage());
}

ui::StatusBarStyle VRPhotoBrowserController::preferredStatusBarStyle() const {
  return lightStatusBar_ ? ui::StatusBarStyle::LightContent : TVQBaseViewController::preferredStatusBarStyle();
}

ui::ImagePtr VRPhotoBrowserController::currentImage() const {
  return photoBrowser_ ? photoBrowser_->currentImage() : nullptr;
}

std::vector<std::string> VRPhotoBrowserController::menuTitles() const {
  // Saving is always offered. Share and collect need a feed item, and delete also needs the
  // logged-in user to be the author.
  std::vector<std::string> titles{kSaveTitle};
  if (!feedItem_) return titles;
  titles.push_back(kShareTitle);
  titles.push_back(kCollectTitle);
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  const std::string author = feedItem_->userItem ? idText(feedItem_->userItem->uid) : "";
  // Ids are compared as text, so a numeric id matches the same id given as a string. An empty
  // author id never matches.
  if (user && !author.empty() && idText(user->uid) == author) titles.push_back(kDeleteTitle);
  return titles;
}

void VRPhotoBrowserController::rightBarButtonClicked() { showMenu(); }

void VRPhotoBrowserController::showMenu() {
  auto window = view()->window();
  // The menu is shown in the window, so with no window nothing opens.
  if (!window) return;
  std::weak_ptr<VRPhotoBrowserController> weak =
      std::dynamic_pointer_cast<VRPhotoBrowserController>(shared_from_this());
  std::vector<ui::PopupMenuItem> items;
  for (const auto& title : menuTitles()) {
    ui::PopupMenuItem item;
    item.title = title;
    item.foreColor = ui::Color::white(2.0 / 3);
    item.action = [weak, title] {
      auto c = weak.lock();
      if (!c) return;
      // The tapped title is compared by content with the constants, which picks the action.
      if (title == kSaveTitle) c->saveImage();
      else if (title == kShareTitle) c->share();
      else if (title == kCollectTitle) c->collect();
      else if (title == kDeleteTitle) c->deleteItem();
    };
    items.push_back(std::move(item));
  }
  ui::PopupMenu::setTintColor(ui::Color::white(0.2));
  ui::PopupMenu::setHasShadow(true);
  const double width = view()->bounds().size.width;
  // The menu is anchored at the top right. For a 375-wide view the anchor is x 325, y 50, 50 wide
  // and with no height.
  ui::PopupMenu::showMenuInView(window, ui::Rect(width - 50, 50, 50, 0), std::move(items));
}

void VRPhotoBrowserController::saveImage() {
  if (photoBrowser_) photoBrowser_->saveImage();
}

void VRPhotoBrowserController::share() {
  if (shareButtonClickedOperation) shareButtonClickedOperation(*this);
}

void VRPhotoBrowserController::collect() {
  if (collectButtonClickedOperation) collectButtonClickedOperation();
}

void VRPhotoBrowserController::deleteItem() {
  if (deleteButtonClickedOperation) deleteButtonClickedOperation();
}

void VRPhotoBrowserController::likeButtonClicked() {
  // The block is checked before the login check and again after it, since it may be cleared while
  // login runs. It runs only if the user ends up logged in.
  if (!likeButtonClickedOperation) return;
  std::weak_ptr<VRPhotoBrowserController> weak =
      std::dynamic_pointer_cast<VRPhotoBrowserController>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto c = weak.lock();
        if (c && loggedIn && c->likeButtonClickedOperation) c->likeButtonClickedOperation();
      },
      std::dynamic_pointer_cast<ui::ViewController>(shared_from_this()));
}

std::string VRPhotoBrowserController::dateStringWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) {
  // With no item the date is empty.
  if (!item) return "";
  auto manager = TVQGameDateFormaterManager::sharedDateFormaterManager();
  // A formatter of its own in the shared one's locale, so no other screen's dates change.
  const base::DateFormatter olderDates(kPhotoBrowserOlderDateFormat, manager->timeAgoFormatter().locale());
  return manager->timeAgoStringWithCTime(item->publishTime, olderDates);
}

void registerPhotoBrowser() {
  // The registration runs once under this name, so repeated calls register the class a single
  // time.
  base::runRegistrationOnce("VRPhotoBrowserController", [] {
    ui::ViewController::registerClass<VRPhotoBrowserController>(page_names::kPhotoBrowser);
  });
}
