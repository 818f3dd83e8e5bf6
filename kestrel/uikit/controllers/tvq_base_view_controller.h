#pragma once
// The bases of the app's plain screens: the grey background, the back button, a loading
// curtain with the skin's loading animation, an "empty" placeholder with a picture and a
// grey caption, and a push that hides the tab bar on the pushed page.
//
// BaseViewController is the older twin of a few screens: theme background, no back button,
// and its curtain takes itself away 4 seconds after startLoading. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/progress_views.h"

namespace TVQBaseLook {
// Red, green and blue 240/255: the plain screens' background.
ui::Color viewGrey();
}  // namespace TVQBaseLook

// The account a page's state was loaded for (at its load): a page shown again while another
// account is current loads its state again for that one (`reloadForAccount`), so that its likes,
// bookmarks and switches are never the former account's.
class ShownAccount {
 public:
  void loaded();
  // Whether another account became current since the page loaded or last reloaded (then it counts
  // as reloaded for it).
  bool changed();

 private:
  std::optional<std::optional<std::string>> account_;
};

// A page that follows a switch of account (ShownAccount): `followAccount` reloads it for the
// current account when another became current since it loaded (each page calls it as it appears;
// a pager calls it on every page it holds as the pager appears, so that a page beside the shown
// one never shows the former account's state while it slides in). A page that stands shown when
// the account changes follows at once (`followChanges`): a login over a see-through sheet, or a
// switch made on the page itself, gives it no appearance to follow at.
class FollowsAccount {
 public:
  virtual ~FollowsAccount() = default;
  virtual void followAccount() = 0;

  // From the page's load: each change of the current account (AccountChange) is followed at once
  // while the page has appeared; a page off screen follows it as it appears.
  static void followChanges(const std::shared_ptr<ui::ViewController>& page);
};

class TVQBaseViewController : public ui::ViewController, public FollowsAccount {
 public:
  static constexpr double kLoadingImageSize = 67;
  using ui::ViewController::ViewController;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Loads the page's state again, shown for another account than it was loaded for; nothing here.
  virtual void reloadForAccount() {}
  void followAccount() override;

  // Hides the bottom bar on the pushed page and pushes it, animated.
  void pushNewController(const ui::ViewControllerPtr& controller);
  virtual void popSelf();

  virtual void startLoading();
  virtual void stopLoading();
  virtual void initLoadingView();

  // A new placeholder, kept and shown (with a clear background that lets touches through
  // when `backGroundHidden`).
  void setEmptyView(const ui::ImagePtr& image, const std::string& title, bool backGroundHidden = true);
  // Builds the placeholder from the named picture when there is none, then shows it; an
  // existing placeholder keeps its picture and caption.
  void showEmptyView(const std::string& imageName, const std::string& title, bool backGroundHidden = true);
  void hideEmptyView();

  const ui::ViewPtr& loadingView() const { return loadingView_; }
  const ui::ViewPtr& emptyView() const { return emptyView_; }
  // Keeps `view` as the placeholder that showEmptyView shows and hideEmptyView hides.
  void setEmptyView(ui::ViewPtr view) { emptyView_ = std::move(view); }
  // The 30 skin frames "icon_loading-1" … "icon_loading-30", read once.
  const std::vector<ui::ImagePtr>& loadingGifArray();
  void setLoadingGifArray(std::vector<ui::ImagePtr> frames) { loadingGifArray_ = std::move(frames); }
  // Declared for the screens; the base never makes one.
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

 protected:
  ui::ViewPtr loadingView_;
  std::shared_ptr<ui::ImageView> loadingImage_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  ui::ViewPtr emptyView_;
  std::optional<std::vector<ui::ImagePtr>> loadingGifArray_;

 private:
  ShownAccount shownAccount_;
};

class BaseViewController : public ui::ViewController {
 public:
  static constexpr double kLoadingImageSize = 64;
  static constexpr double kCurtainTimeout = 4;
  using ui::ViewController::ViewController;

  void viewDidLoad() override;
  void pushNewController(const ui::ViewControllerPtr& controller);

  // Shows the curtain; it goes by itself 4 seconds later if still up.
  virtual void startLoading();
  virtual void stopLoading();
  virtual void initLoadingView();

  void setEmptyView(const ui::ImagePtr& image, const std::string& title, bool backGroundHidden = true);
  void showEmptyView(const std::string& imageName, const std::string& title, bool backGroundHidden = true);
  void hideEmptyView();

  // A plain bar item of the picture: white on the left, black on the right.
  void setLeftBarImage(const ui::ImagePtr& image, std::function<void()> action);
  void setRightBarImage(const ui::ImagePtr& image, std::function<void()> action);

  const ui::ViewPtr& loadingView() const { return loadingView_; }
  const std::shared_ptr<ui::ImageView>& loadingImage() const { return loadingImage_; }
  const ui::ViewPtr& emptyView() const { return emptyView_; }
  void setEmptyView(ui::ViewPtr view) { emptyView_ = std::move(view); }
  // The skin frames of the curtain's animation, read once; the curtain shows what is set here.
  const std::vector<ui::ImagePtr>& loadingGifArray();
  void setLoadingGifArray(std::vector<ui::ImagePtr> frames) { loadingGifArray_ = std::move(frames); }

 protected:
  ui::ViewPtr loadingView_;
  std::shared_ptr<ui::ImageView> loadingImage_;
  ui::ViewPtr emptyView_;
  std::optional<std::vector<ui::ImagePtr>> loadingGifArray_;
};

namespace TVQBaseControllers {
// Whether the controller is the first of its navigation controller's stack (a controller
// without one is not).
bool isNavigationRoot(const ui::ViewController& controller);
// The empty placeholder both bases build.
ui::ViewPtr makeEmptyView(ui::ViewController& controller, const ui::ImagePtr& image, const std::string& title,
                          bool backGroundHidden);
// The skin frames of the loading animation.
std::vector<ui::ImagePtr> loadingFrames();
}  // namespace TVQBaseControllers
