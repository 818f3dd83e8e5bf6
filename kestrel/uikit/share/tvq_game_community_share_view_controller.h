#pragma once
// The share sheet through which a player shares a post, a channel, a web page or the app: a
// panel of buttons rising from the bottom of a dimmed page (the messenger's chats and moments
// and QQ with Qzone when their apps are installed, the microblog, favourite, copy link, SMS,
// and for a post report and, for its author, delete), with the share requests through the
// share SDK. The page address comes from the community server ("share") unless the caller
// gives one. Main thread; the picture to share is made smaller on a background queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "platform/sdk/share.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/image/image.h"

// Asks the community server for the web address of a shared object ("share"): the common
// parameters, "object_type" and "object_id" as given, signed. A reply gives the list result
// (the raw reply in `originResponseObject`, the address under "data"."url"); a failed transfer
// the no-network pair.
class TVQGameCommunityShareDataManager {
 public:
  static void requestPageURLWithParameters(const nlohmann::json& parameters,
                                           TVQGameResponseHandleManager::ListCompletion completion);
};

// A button of the panel: the picture in the top 70 %, the title in the bottom quarter.
class TVQGameCommunityShareViewButton : public ui::Button {
 public:
  explicit TVQGameCommunityShareViewButton(const ui::Rect& frame = ui::Rect());
  void layoutSubviews() override;
};

class TVQGameCommunityShareViewController : public ui::ViewController, public sdk::SharePanelDelegate {
 public:
  // The title stored for an empty or absent one.
  static constexpr const char* kDefaultShareTitle = "云栖坊游戏";
  static constexpr size_t kLargestSharedJPEG = 110 * 1024;
  static constexpr int kRepeatedShare = 5016;

  // "feed", "channel", or none (the app or a web page).
  std::optional<std::string> objectType;
  std::optional<std::string> objectId;
  // The link to share; when set before the sheet loads, no address is asked for.
  std::optional<std::string> urlString;
  std::optional<std::string> contentToShare;
  ui::ImagePtr imageToShare;
  std::optional<std::string> iconImageUrlString;
  bool isMarked = false;
  bool shouldShowDeleteButton = false;
  std::function<void()> favoriteButtonClickedOperationBlock;
  std::function<void()> reportButtonClickedOperationBlock;
  std::function<void()> deleteButtonClickedOperationBlock;
  std::function<void()> onDismissOperationBlock;
  // Called with the platform ("wxsession", "wxtimeline", "sina", "qq", "qzone", "sms") after
  // a successful share.
  std::function<void(const std::string& platform)> shareSuccBlock;

  const std::string& shareTitle() const { return shareTitle_; }
  void setShareTitle(const std::optional<std::string>& title);
  // The view whose snapshot becomes the picture to share (held weakly).
  ui::ViewPtr screenShootImageSourceView() const { return screenShootImageSourceView_.lock(); }
  // Also schedules, on the main queue, a snapshot of the view as the picture to share, made and
  // compressed there before the panel takes a tap.
  void setScreenShootImageSourceView(const ui::ViewPtr& view);

  // The picture redrawn at 0.9 of its size until its JPEG at full quality holds at most
  // 110 KiB (the picture itself when it already does).
  static ui::ImagePtr compressedImage(const ui::ImagePtr& image);

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  // Runs the dismissal block and dismisses the sheet, animated.
  void dismiss();
  void buttonClicked(ui::Button& button);
  void cancelButtonClicked();

  // The image names of the buttons shown, in order (a button's tag is its index).
  const std::vector<std::string>& imageNamesArray() const { return imageNames_; }
  std::shared_ptr<ui::View> shareView() const { return shareView_.lock(); }
  // The button of that image name, or null.
  std::shared_ptr<ui::Button> buttonNamed(const std::string& imageName) const;
  bool isUsingDefaultLogoImage() const { return usingDefaultLogo_; }
  // The SMS editor the share SDK presented over the sheet, while it shows; its first page's
  // left bar button "退出" (quitSmsEditor) takes the editor and the sheet away.
  const std::shared_ptr<ui::ViewController>& smsShareViewController() const { return smsShareViewController_; }
  void quitSmsEditor();

  bool isDirectShareInIconActionSheet() override { return true; }
  void didFinishGetShareResponse(const sdk::ShareResponse& response) override;

 private:
  void buildPanel();
  void share(const std::string& platform);
  void showMessage(const std::string& text);
  // Takes away the spinner of a share under way.
  void endShareSpinner();
  // "SHARE_Topic", "SHARE_CHN" or "SHARE_APP" by kind; nothing for another kind.
  std::optional<std::string> eventPrefix() const;

  std::string shareTitle_ = kDefaultShareTitle;
  std::weak_ptr<ui::View> screenShootImageSourceView_;
  std::vector<std::string> imageNames_;
  std::weak_ptr<ui::View> shareView_;
  std::shared_ptr<ui::View> spinner_;
  std::string sharingPlatform_;
  bool isFeed_ = false;
  bool willShareToSms_ = false;
  bool usingDefaultLogo_ = false;
  std::shared_ptr<ui::ViewController> smsShareViewController_;
  // The panel's hold from a button's tap: a share's until its answer (a failed one frees the
  // panel for another platform), and for good once the sheet is leaving.
  RequestGate::Pass acting_;
};
