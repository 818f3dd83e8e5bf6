#pragma once
// The publisher's activities:
// - TVQGameNewActivitiesViewController, the discover tab's third page ("活动"): the activity
//   list web page whose address the community API's configuration ("get_config") names. The
//   list loads in place; any other address it is asked to load opens in a new pushed web page.
//   A pull-down asks for the address again and reloads the list. A failure (the configuration
//   refused or not sent, the list's page) says so, keeps the list shown, and with none shown
//   shows the network-failure view, whose tap asks for the address again.
// - TVQActivitiesReviewController, "精彩回顾": the video grid of one content event id.
// - TVQGameActivitysTableViewController, a grid of content columns of activities: a column
//   header's arrow opens that column alone, an item opens its web page.
// - ActivityView, a small sample view (icon and two labels).
#include <memory>
#include <string>

#include "kestrel/media/base/tvq_base_grid_item_collection_view_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"

class TVQGameTabItem;
class VRRefreshHeaderView;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TVQGameNewActivitiesViewController : public ActivityWebViewController, public BasePagerProtocol {
 public:
  static constexpr const char* kConfigPath = "/index.php?app=api&mod=TvqApp&act=get_config";
  static constexpr const char* kConfigAct = "get_config";
  static constexpr const char* kNetworkFailure = "网络不给力";

  void viewDidLoad() override;
  // Shown again over its network-failure view, the page asks for the address again by itself.
  void viewWillAppear(bool animated) override;
  void setupRefreshHeader();
  // Asks for the list's address and loads it (also the pull-down's action).
  void getURLResourceThenLoad();

  bool shouldStartLoadWithRequest(ui::WebView& webView, const net::Request& request, ui::WebViewNavigationType type,
                                  bool mainFrame) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const base::Error& error) override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override { return tabItem_; }
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override { tabItem_ = std::move(item); }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_.lock(); }
  const std::string& homeURLString() const { return homeURLString_; }

 private:
  void handleConfigReply(const nlohmann::json& reply);
  void endRefreshing();
  // A failed address or list: the message ("网络不给力" without one) in the window, the refresh
  // ended, and with no list shown the network-failure view, whose tap asks for it again.
  void showFailure(const std::string& message);

  std::shared_ptr<TVQGameTabItem> tabItem_;
  std::weak_ptr<VRRefreshHeaderView> refreshHeader_;
  std::string homeURLString_;
  bool askingAddress_ = false;  // the configuration request is out
};

class TVQActivitiesReviewController : public ui::ViewController {
 public:
  static constexpr double kBottomInset = 64;
  static std::shared_ptr<TVQActivitiesReviewController> activitiesReviewControllerWithTitle(const std::string& title,
                                                                                            const std::string& eventId);
  void viewDidLoad() override;

  std::string videoControllerTitle;
  std::string eventId;
};

class TVQGameActivitysTableViewController : public TVQBaseGridItemCollectionViewController {
 public:
  // The address an item opens: one that does not begin with "http" is put after the content
  // web host's base address (the setting kContentWebBaseSetting, by default the cms service).
  static constexpr const char* kContentWebBaseSetting = "web.cms_base";
  static std::string itemAddress(const std::string& url);

  void didSelectedMoreButton(const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
};

class ActivityView : public ui::View {
 public:
  explicit ActivityView(const ui::Rect& frame = ui::Rect());
  // The view of the nib "ActivityView" (its last top-level object), this view as owner.
  ui::ViewPtr loadView();

  const std::shared_ptr<ui::ImageView>& imageView();
  const std::shared_ptr<ui::Label>& titleLabel();
  const std::shared_ptr<ui::Label>& subLabel();

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_, subLabel_;
};
