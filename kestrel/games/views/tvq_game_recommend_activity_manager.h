#pragma once
// The recommended activity: from the moment the community home starts it, the app asks the
// community API every hour whether an activity is promoted; one this device has not shown yet
// floats in as a small picture over the key window, and a tap opens its web page on the
// current tab.
//
// One chain only: starting again while a request or the hourly wait runs changes nothing. An
// activity counts as shown once its picture was on screen (a picture that cannot be fetched
// leaves the activity to be offered again); its flag lives under "recommend_activity_shown."
// followed by the id, and a flag stored under the bare id by earlier builds is still honoured.
#include <memory>
#include <optional>
#include <string>

#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/ui/controls/image_view.h"

class TVQGameRecommendActivityItem;

// The floating picture; `align` 0 bottom left, 1 top left, 2 bottom right, 3 top right,
// 4 centre, anything else bottom right.
class TVQGameActivityNotificationAnimationView : public ui::View {
 public:
  static constexpr double kWidth = 120;
  TVQGameActivityNotificationAnimationView(std::string imageURLString, std::string destinationURLString,
                                           long long align);
  // The picture from the image cache, else downloaded; `shown` runs once it is on screen.
  void show(std::function<void()> shown = nullptr);
  void showInWindowWithImage(const ui::ImagePtr& image);
  void dismiss();
  // Opens the page on the current tab and goes away.
  void openDestination();

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::string& imageURLString() const { return imageURLString_; }
  const std::string& destinationURLString() const { return destinationURLString_; }
  long long align() const { return align_; }

  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::string imageURLString_, destinationURLString_;
  long long align_;
};

// The activity's web page, its title as a label in the navigation bar following the page.
class ActivityNotificationWebViewController : public ActivityWebViewController {
 public:
  using ActivityWebViewController::ActivityWebViewController;
  void setTitle(std::optional<std::string> title) override;
  bool shouldStartLoadWithRequest(ui::WebView& webView, const net::Request& request, ui::WebViewNavigationType type,
                                  bool mainFrame) override;
};

class TVQGameRecommendActivityManager : public std::enable_shared_from_this<TVQGameRecommendActivityManager> {
 public:
  static constexpr double kInterval = 3600;
  static constexpr const char* kShownKeyPrefix = "recommend_activity_shown.";

  static std::shared_ptr<TVQGameRecommendActivityManager> sharedRecommnedActivityManager();
  // Tests start from a fresh manager.
  static void resetShared();

  // Asks now, unless the chain already runs; then again kInterval seconds after each answer.
  void startRunloop();
  // The next request kInterval seconds from now.
  void beginRunloop();
  // Once started, the loop runs for the life of the process.
  void stopRunloop() {}

  static bool hasShownActivity(const std::string& activityID);
  const std::shared_ptr<TVQGameActivityNotificationAnimationView>& activityNotificationAnimationView() const {
    return view_;
  }
  bool isRunning() const { return running_; }

 private:
  void request();
  void handleReply(const nlohmann::json& reply);

  bool running_ = false;
  std::shared_ptr<TVQGameActivityNotificationAnimationView> view_;
};
