#pragma once
// The full-screen picture browser: a VRPhotoBrowser on a dark page under a dark navigation
// bar titled "%ld/%ld" (page, pictures), with a menu to save the picture and, for a post,
// to share, collect and (for its author) delete it. What happens to a post is up to the
// opener's blocks; the post lists open it with showPhotoBrowserWithFeedItem, which lets a
// hidden post-detail page fill them. Registered by class name for the kit's helpers.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/media/views/vr_photo_browser.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/hud/photo_browser_page.h"
#include "platform/ui/controllers/bars.h"

class TVQGameFeedItem;
class VRPhotoBrowserController;

// The post-detail page that performs a browser's operations: it fills the browser's blocks
// and, while it serves the browser, keeps its comment input bar away. The community's post
// page implements it.
class VRPhotoBrowserOperationPage {
 public:
  virtual ~VRPhotoBrowserOperationPage() = default;
  // The post the page is about (every request uses its id).
  virtual void setFeedItem(std::shared_ptr<TVQGameFeedItem> item) = 0;
  virtual std::shared_ptr<TVQGameFeedItem> feedDetailItem() const = 0;
  virtual void setFeedDetailItem(std::shared_ptr<TVQGameFeedItem> item) = 0;
  // The list the browser was opened from, told of what the page changes.
  virtual void setOperationDelegate(std::weak_ptr<ui::ViewController> container) = 0;
  virtual void hideCommentInputBar() = 0;
  virtual void setupPhotoBrowser(const std::shared_ptr<VRPhotoBrowserController>& browser) = 0;
};

class VRPhotoBrowserController : public TVQBaseViewController, public PhotoBrowserPage {
 public:
  static constexpr const char* kMoreImageName = "icon_more_white";

  std::vector<std::string> imageURLStringsArray;
  std::vector<std::string> thumbImageURLStringsArray;
  long currentImageIndex = 0;
  bool showDetailButton = false;
  std::function<void()> likeButtonClickedOperation;
  std::function<void(VRPhotoBrowserController&)> commentButtonClickedOperation;
  std::function<void(VRPhotoBrowserController&)> shareButtonClickedOperation;
  std::function<void()> collectButtonClickedOperation;
  std::function<void()> deleteButtonClickedOperation;
  // The hidden post-detail page the blocks refer to, kept alive with the browser.
  ui::ViewControllerPtr photoBrowserOperationController;

  const std::shared_ptr<TVQGameFeedItem>& feedItem() const { return feedItem_; }
  // Also the browser's post, when the browser exists.
  void setFeedItem(std::shared_ptr<TVQGameFeedItem> item);

  // Opens the pictures of a post from a list: a hidden post-detail page for the post (the
  // class registered as "TVQGameTweetDetailTableViewController") fills the blocks, and the
  // browser, with the detail button, is pushed on the container's navigation controller.
  // A post without pictures opens nothing.
  static std::shared_ptr<VRPhotoBrowserController> showPhotoBrowserWithFeedItem(
      std::shared_ptr<TVQGameFeedItem> item, long currentIndex, const ui::ViewControllerPtr& container);

  void setPhotoBrowserContent(std::vector<std::string> imageURLs, std::vector<std::string> thumbnailURLs,
                              long currentIndex, std::shared_ptr<TVQGameFeedItem> feedItem) override;
  void setPhotoBrowserDataSource(std::shared_ptr<PhotoBrowserDataSource> dataSource) override {
    dataSource_ = std::move(dataSource);
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  ui::StatusBarStyle preferredStatusBarStyle() const override;

  ui::ImagePtr currentImage() const;
  const std::shared_ptr<VRPhotoBrowser>& photoBrowser() const { return photoBrowser_; }

  // The menu's titles for this post and user, in order.
  std::vector<std::string> menuTitles() const;
  void rightBarButtonClicked();
  void showMenu();
  void saveImage();
  void share();
  void collect();
  void deleteItem();
  // The bottom bar's like: through the login gate, then the block.
  void likeButtonClicked();

  // The post's publishTime as the post lists' relative text (minutes or hours ago,
  // yesterday), with older dates as "MM-dd HH:mm"; empty without a post. The shared
  // relative-time formatter is left as it is.
  static std::string dateStringWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item);

 private:
  struct SavedNavigationState {
    std::weak_ptr<ui::NavigationController> navigation;
    ui::ImagePtr backgroundImage;
    ui::StatusBarStyle statusBarStyle = ui::StatusBarStyle::Default;
    std::optional<ui::Color> barTintColor;
    std::optional<ui::Color> barBackgroundColor;
    std::optional<ui::Color> viewBackgroundColor;
    std::optional<ui::Color> tintColor;
    ui::TitleTextAttributes titleTextAttributes;
  };
  void updateTitle(long index);

  std::shared_ptr<TVQGameFeedItem> feedItem_;
  std::shared_ptr<PhotoBrowserDataSource> dataSource_;
  std::shared_ptr<VRPhotoBrowser> photoBrowser_;
  std::optional<SavedNavigationState> saved_;
  bool lightStatusBar_ = false;
};

// Registers VRPhotoBrowserController by class name (once per process).
void registerPhotoBrowser();
