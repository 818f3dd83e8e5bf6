#pragma once
// The share sheet through which a player shares a post, a channel, a web page or the app.
// What its callers fill in and hear back; the panel itself, its buttons and the share
// requests come with the community screens (until then the sheet is a dimmed, empty page
// that a touch dismisses).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/image/image.h"

class TVQGameCommunityShareViewController : public ui::ViewController {
 public:
  // The title stored for an empty or absent one.
  static constexpr const char* kDefaultShareTitle = "云栖坊游戏";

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
  void setScreenShootImageSourceView(const ui::ViewPtr& view) { screenShootImageSourceView_ = view; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  // Runs the dismissal block and dismisses the sheet, animated.
  void dismiss();

 private:
  std::string shareTitle_ = kDefaultShareTitle;
  std::weak_ptr<ui::View> screenShootImageSourceView_;
};
