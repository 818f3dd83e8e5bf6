#pragma once
// Sharing to the social services: configures the share SDK (application identities from the
// settings below), presents its panel with the services that can be used, shows the outcome
// as a short notice and counts successful shares.
//
// Settings (never logged): "share.app_key", "share.wechat.app_id", "share.wechat.app_secret",
// "share.qq.app_id", "share.qq.app_key", "share.redirect_url" (the share service's address
// that the messenger and QQ return to) and "share.weibo.redirect_url".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/share.h"

namespace ui {
class Image;
class ViewControllerBase;
}  // namespace ui

class TVQShareManager : public sdk::SharePanelDelegate, public std::enable_shared_from_this<TVQShareManager> {
 public:
  static constexpr const char* kDefaultTitle = "云栖坊游戏";

  static std::shared_ptr<TVQShareManager> sharedManager();

  // Revokes the authorisations of "sina" and "tencent" (at logout).
  void unOauthWeibo();

  // A share (not an invitation) over the key window's root controller.
  void showShareTitle(const std::optional<std::string>& title, const std::optional<std::string>& description,
                      const std::string& imageName, const std::string& url);
  void showShareTitle(const std::optional<std::string>& title, const std::optional<std::string>& description,
                      const std::string& imageName, const std::string& url, bool isInvite);
  // No title gives "云栖坊游戏", no description a single space. A picture named by an
  // "http://" or "https://" address is downloaded first (the panel shows when it arrives,
  // without a picture when it cannot be loaded); any other name is a picture of the bundle.
  void showShareTitle(const std::optional<std::string>& title, const std::optional<std::string>& description,
                      const std::string& imageName, const std::string& url, bool isInvite,
                      const std::shared_ptr<ui::ViewControllerBase>& container);
  // Sets each service's content and presents the panel with the services that can be used (a share).
  void showShareTitle(const std::string& title, const std::string& description, const std::shared_ptr<const ui::Image>& image,
                      const std::string& url, const std::shared_ptr<ui::ViewControllerBase>& container);

  // "wxsession" and "wxtimeline" when the messenger can share, "sina", "qq" and "qzone" when
  // QQ can, then "tencent", "renren" and "sms".
  static std::vector<std::string> shareServices();

  // The share panel's questions: shares go out at once; the answer is shown and counted.
  bool isDirectShareInIconActionSheet() override { return true; }
  void didFinishGetShareResponse(const sdk::ShareResponse& response) override;

  // Counts a successful share: "SHARE_COUNT", then the service's own event.
  void staticsShareInfo(const sdk::ShareResponse& response);

  bool isInvite() const { return isInvite_; }

 private:
  TVQShareManager();
  static void showNotice(const std::string& text);
  // The panel of one call: its notices say "邀请" when the call was an invitation.
  void presentPanel(const std::string& title, const std::string& description,
                    const std::shared_ptr<const ui::Image>& image, const std::string& url,
                    const std::shared_ptr<ui::ViewControllerBase>& container, bool isInvite);

  bool isInvite_ = false;
};
