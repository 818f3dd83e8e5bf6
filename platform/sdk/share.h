#pragma once
// Sharing and social login for the three social services (the messenger with its chats and
// moments, QQ with Qzone, and the microblog), plus the other share targets of the panel.
// Nothing leaves the device: the SDK keeps its configuration, which social apps count as
// installed, the content set per service, the panel presented and every share the user made
// from it; each share answers with the code a test configured (200 unless told otherwise),
// on the main queue. Social login answers the same way and keeps the services authorised
// until revoked.
//
// Application secrets are part of the configuration the SDK keeps; they are never logged.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Image;
class ViewControllerBase;
}  // namespace ui

namespace sdk {

// Answer codes of shares and logins.
inline constexpr int kShareResponseSuccess = 200;
inline constexpr int kShareResponseFailed = 5050;
inline constexpr int kShareResponseCancel = 5052;

// Share services by the SDK's names.
inline constexpr const char* kShareToWechatSession = "wxsession";
inline constexpr const char* kShareToWechatTimeline = "wxtimeline";
inline constexpr const char* kShareToWechatFavorite = "wxfavorite";
inline constexpr const char* kShareToSina = "sina";
inline constexpr const char* kShareToQQ = "qq";
inline constexpr const char* kShareToQzone = "qzone";
inline constexpr const char* kShareToTencent = "tencent";
inline constexpr const char* kShareToRenren = "renren";
inline constexpr const char* kShareToSms = "sms";

enum class SocialApp { WeChat, QQ, Weibo };

struct ShareConfiguration {
  std::string appKey;
  std::string wechatAppId, wechatAppSecret, wechatURL;
  std::string qqAppId, qqAppKey, qqURL;
  bool qqWebLoginAllowed = false;
  std::string weiboRedirectURL;
  bool completionNoticeHidden = false;
};

// What one service shares; unset parts fall back to the panel's text and image.
struct ShareServiceContent {
  std::optional<std::string> title;
  std::optional<std::string> text;
  std::optional<std::string> url;
  std::shared_ptr<const ui::Image> image;
};

struct ShareResponse {
  int responseCode = kShareResponseSuccess;
  // The service the answer is about → what the service answered (its user name for a login).
  std::map<std::string, std::string> data;
};

class SharePanelDelegate {
 public:
  virtual ~SharePanelDelegate() = default;
  // Whether choosing a service shares at once instead of showing the edit page first.
  virtual bool isDirectShareInIconActionSheet() { return false; }
  virtual void didFinishGetShareResponse(const ShareResponse& response) = 0;
};

struct SharePanel {
  std::weak_ptr<ui::ViewControllerBase> container;
  std::string appKey;
  std::string shareText;
  std::shared_ptr<const ui::Image> shareImage;
  std::vector<std::string> services;
  std::weak_ptr<SharePanelDelegate> delegate;
  std::string appName;  // shown by the renren target
};

// A share the user made.
struct ShareRecord {
  std::string service;
  ShareServiceContent content;  // with the panel's fall-backs applied
  bool editPageShown = false;
  int responseCode = kShareResponseSuccess;
};

class ShareSDK {
 public:
  // ---- Configuration -----------------------------------------------------------------------
  static void setAppKey(const std::string& appKey);
  static void setWechat(const std::string& appId, const std::string& appSecret, const std::string& url);
  static void setQQ(const std::string& appId, const std::string& appKey, const std::string& url);
  static void setQQWebLoginAllowed(bool allowed);
  static void setWeiboSSO(const std::string& redirectURL);
  static void hideCompletionNotice(bool hidden);
  static ShareConfiguration configuration();

  // ---- Installed social apps (none until a test installs them) --------------------------------
  static bool isInstalled(SocialApp app);
  static bool isAPISupported(SocialApp app);
  static void setInstalled(SocialApp app, bool installed, bool apiSupported = true);

  // ---- Content per service --------------------------------------------------------------------
  static void setContent(const std::string& service, const ShareServiceContent& content);
  static ShareServiceContent content(const std::string& service);
  static void setDefaultShareImage(std::shared_ptr<const ui::Image> image);
  static std::shared_ptr<const ui::Image> defaultShareImage();

  // ---- The panel -------------------------------------------------------------------------------
  // Shows the panel (replacing one still shown).
  static void presentSharePanel(const SharePanel& panel);
  static std::optional<SharePanel> presentedPanel();
  // The user picks a service of the panel: the panel closes, the share is recorded and the
  // delegate hears the configured answer on the main queue. False when no panel shows or
  // the service is not on it.
  static bool userSelect(const std::string& service);
  // The user closes the panel without choosing; the delegate hears nothing.
  static void userClose();
  // The answer code of later shares and logins with a service (200 until set).
  static void setResponseCode(const std::string& service, int code);
  static std::vector<ShareRecord> shares();

  // ---- Social login ----------------------------------------------------------------------------
  // Asks the service for an authorisation; the completion gets the configured answer on the
  // main queue, and a 200 leaves the service authorised.
  static void authorize(const std::string& service, std::function<void(const ShareResponse&)> completion);
  static bool isAuthorized(const std::string& service);
  static void revokeAuthorization(const std::string& service);

  // ---- Callbacks from the social apps ----------------------------------------------------------
  // A URL opened for the app: true when it is the callback of a configured social app (its
  // scheme is the messenger's app id, "tencent" and the QQ app id, or "wb" and the app key).
  static bool handleOpenURL(const std::string& url);
  // The URLs offered so far, in order.
  static std::vector<std::string> offeredURLs();
  // The app became active (a social app it had opened returned without a callback).
  static void applicationDidBecomeActive();
  static int becameActiveCount();
};

}  // namespace sdk
