#pragma once
// What every screen uses to report progress, short results and failures
// (UIViewControllerAdditions), the HUD pair and the window hints of the chat screens
// (UIViewControllerHUD) and the standard back button (UIViewControllerBackBarItem).
//
// State is kept on the controller as attached values: its one spinner HUD, its
// network-failure view and its blank view are each built once and live as long as it.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"

namespace ui {
class ViewController;
class ProgressHUD;
class Image;
class View;
}  // namespace ui

class TVQRefreshView;
class TVQGameFeedItem;
class PhotoBrowserDataSource;

namespace UIViewControllerAdditions {

// A text shorter than this many characters is the HUD's label, else its detail label.
inline constexpr size_t kHUDLabelMaxLength = 16;
inline constexpr double kTextHUDDuration = 1.0;
inline constexpr double kFailureHUDDuration = 1.2;

// A text HUD over the controller's view, hidden after 1 second; `useOperstioned` lets
// touches pass to the screen below. No text HUD shows without words: an empty text (a failure
// with no words of its own) says the app's failure sentence ("网络不给力", failure_text.h), here
// and in every text HUD and hint below.
void showHUD(ui::ViewController& controller, const std::string& text, bool useOperstioned);
// The same, moved up by the point's y.
void showHUD(ui::ViewController& controller, const std::string& text, bool useOperstioned, const ui::Point& point);
// A text HUD in the key window (touches pass).
void showHUDInWindow(const std::string& text);

// The controller's one spinner HUD, built over its view on first use.
std::shared_ptr<ui::ProgressHUD> getProgressHUD(ui::ViewController& controller);
void startLoadingHUD(ui::ViewController& controller, bool useOperstioned);
void startLoadingHUDInWindow(ui::ViewController& controller, bool useOperstioned);
void startLoadingHUDWithText(ui::ViewController& controller, const std::string& text, bool useOperstioned);
void startLoadingHUDWithText(ui::ViewController& controller, const std::string& text, bool useOperstioned,
                             const ui::Point& point);
void stopLoadingHUD(ui::ViewController& controller);

// A picture with "网络异常\n请重新刷新" over the navigation controller's view for 1.2 s.
void showFailureWithErrorImage(ui::ViewController& controller, const std::shared_ptr<const ui::Image>& image);

// The network-failure view: built on the first call with that frame (the controller's
// bounds for a zero-width one) and retry block; later calls only show it again.
void showNetFailedView(ui::ViewController& controller, std::function<void()> refreshBlock);
void showNetFailedView(ui::ViewController& controller, const ui::Rect& frame, std::function<void()> refreshBlock);
void hideNetFailedView(ui::ViewController& controller);
std::shared_ptr<TVQRefreshView> netFailedView(const ui::ViewController& controller);
// Whether the page, appearing (asked in its will-appear), shows again: it appeared before. A page asks again what failed only when it shows again: its first showing
// comes with its own first load, which may already have failed by then, and asking there would
// ask twice for the one tap that opened it.
bool showsAgain(const ui::ViewController& page);
// Whether the page shows again (showsAgain) over its network-failure view.
bool showsAgainOverNetFailure(const ui::ViewController& page);

// What a list shows after a load: nothing over its rows; when it holds none, the blank view if
// the load succeeded, the network-failure view (a tap runs `reload`) if it failed — a failure
// is never shown as an empty list.
void showEmptyListState(ui::ViewController& controller, bool empty, bool loadFailed, std::function<void()> reload);
// What a page shows after its load: the network-failure view when the load failed and the page
// has nothing of its data to show (a tap runs `reload`, this load's own retry), nothing over it
// otherwise. A page that failed to load never stays blank.
// `frame` (in the controller's view) places the view over part of the page only, where the data
// that failed would be (the zero rectangle: the whole page, or where it was first placed).
void showLoadState(ui::ViewController& controller, bool nothingShown, bool loadFailed, std::function<void()> reload,
                   const ui::Rect& frame = ui::Rect());

// What a part of a page shows after its own load, beside the page's other parts that load by
// themselves (a game's tools beside the game cards, a zone's servers beside the zones): its
// network-failure view over the whole of `place` (the view that shows the part; the failure view
// lies on it and moves with it) when the part's load failed and the part shows nothing of its data,
// whatever the rest of the page shows (a tap runs `reload`); nothing over it otherwise. A part
// that failed is never left blank because the page around it shows something. Each place keeps
// its own view.
void showPartLoadState(ui::ViewController& controller, ui::View& place, bool nothingShown, bool loadFailed,
                       std::function<void()> reload);
std::shared_ptr<TVQRefreshView> partFailedView(const ui::View& place);

// The blank view of an empty list ("这里什么都没有呢~"), built once.
void showBlankView(ui::ViewController& controller);
void hideBlankView(ui::ViewController& controller);
std::shared_ptr<ui::View> blankView(const ui::ViewController& controller);

// The post picture browser (the class registered as "VRPhotoBrowserController"), given the
// picture and thumbnail URLs, the first picture's index and the post (none for pictures
// without one), pushed on the controller's navigation controller and returned. The captions
// are not shown. Null when no browser class is registered or there is no navigation controller.
std::shared_ptr<ui::ViewController> showAndReturnPhotoBrowserWithPhotoURLs(
    ui::ViewController& controller, const std::vector<std::string>& photoURLs,
    const std::vector<std::string>& thumbnailURLs, const std::vector<std::string>& captions,
    std::shared_ptr<TVQGameFeedItem> feedItem, long currentIndex);
void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions, std::shared_ptr<TVQGameFeedItem> feedItem,
                                   long currentIndex);
// Without a post.
void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions, long currentIndex);
// Without a post, from the first picture.
void showPhotoBrowserWithPhotoURLs(ui::ViewController& controller, const std::vector<std::string>& photoURLs,
                                   const std::vector<std::string>& thumbnailURLs,
                                   const std::vector<std::string>& captions);

// Two lists of picture and thumbnail addresses kept on the controller, and the controller's
// answers to a picture browser over them: the number of photos is the photos' count, the
// photo (thumbnail) at an index that element or nothing past the end; once a photo has been
// shown, navigation bars title in the theme's title colour at 18 points and bar buttons
// tint black, app-wide. The answers hold the controller weakly.
void setPhotos(ui::ViewController& controller, std::vector<std::string> photos);
std::vector<std::string> photos(const ui::ViewController& controller);
void setThumbnails(ui::ViewController& controller, std::vector<std::string> thumbnails);
std::vector<std::string> thumbnails(const ui::ViewController& controller);
std::shared_ptr<PhotoBrowserDataSource> photoBrowserDataSource(ui::ViewController& controller);

void setFullScreenMode(ui::ViewController& controller);
void restoreFullScreenMode(ui::ViewController& controller);

// Two flags kept on the controller for its screens (nothing here reads them).
bool wasStatusBarHidden(const ui::ViewController& controller);
void setWasStatusBarHidden(ui::ViewController& controller, bool hidden);
bool wasFullScreenLayout(const ui::ViewController& controller);
void setWasFullScreenLayout(ui::ViewController& controller, bool fullScreen);

}  // namespace UIViewControllerAdditions

namespace UIViewControllerHUD {

inline constexpr double kHintDuration = 2.0;
inline constexpr double kHintYOffset = 180;

// A spinner HUD over the view with the text; replaces the controller's previous one.
void showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view, const std::string& hint);
void hideHud(ui::ViewController& controller);
std::shared_ptr<ui::ProgressHUD> HUD(const ui::ViewController& controller);
// A text hint in the key window, always as the label, hidden after 2 seconds.
void showHint(const std::string& hint);
void showHint(const std::string& hint, double yOffset);

}  // namespace UIViewControllerHUD

namespace UIViewControllerBackBarItem {

// A -8 point spacer and the "icon_back" button that pops the navigation controller.
void setDefaultBackBarItem(ui::ViewController& controller);
void backClicked(ui::ViewController& controller);

}  // namespace UIViewControllerBackBarItem
