/*
 * Configures the share SDK once and presents its share panel. The panel gets one content per
 * service and a service list that depends on which social apps are installed. Answers from the SDK
 * come back to didFinishGetShareResponse, which shows a short centred notice and counts successful
 * shares through the statistics singleton. isInvite_ is shared between presenting and answering:
 * each panel sets it, and the answer reads whatever the last panel set. A picture given by address
 * is downloaded before the panel appears, and the callback holds the manager only weakly.
 */
#include "kestrel/core/statistics/tvq_share_manager.h"

#include <map>

#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "platform/base/config.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "kestrel/core/helpers/reply_page.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"

namespace {

// A setting the SDK needs; "" when it is not set (the app names those at launch).
std::string setting(const char* key) { return base::Config::get(key, ""); }

std::string titleAndLink(const std::string& title, const std::string& url) { return title + "。" + url; }

}  // namespace

std::shared_ptr<TVQShareManager> TVQShareManager::sharedManager() {
  static base::SingletonSlot<TVQShareManager> slot;
  return slot.get([] { return std::shared_ptr<TVQShareManager>(new TVQShareManager()); });
}

// The messenger and QQ share the same redirect setting; the microblog uses its own. Unset settings
// reach the SDK as empty strings.
TVQShareManager::TVQShareManager() {
  const std::string redirect = setting("share.redirect_url");
  sdk::ShareSDK::setAppKey(setting("share.app_key"));
  sdk::ShareSDK::hideCompletionNotice(true);
  sdk::ShareSDK::setWechat(setting("share.wechat.app_id"), setting("share.wechat.app_secret"), redirect);
  sdk::ShareSDK::setQQ(setting("share.qq.app_id"), setting("share.qq.app_key"), redirect);
  sdk::ShareSDK::setQQWebLoginAllowed(true);
  sdk::ShareSDK::setWeiboSSO(setting("share.weibo.redirect_url"));
}

// Despite the name, both the kShareToSina and the kShareToTencent authorisations are revoked.
void TVQShareManager::unOauthWeibo() {
  sdk::ShareSDK::revokeAuthorization(sdk::kShareToSina);
  sdk::ShareSDK::revokeAuthorization(sdk::kShareToTencent);
}

// A plain share: isInvite is false.
void TVQShareManager::showShareTitle(const std::optional<std::string>& title,
                                     const std::optional<std::string>& description, const std::string& imageName,
                                     const std::string& url) {
  showShareTitle(title, description, imageName, url, false);
}

// The container stays null when there is no key window. It is passed on as is, without failing
// here.
void TVQShareManager::showShareTitle(const std::optional<std::string>& title,
                                     const std::optional<std::string>& description, const std::string& imageName,
                                     const std::string& url, bool isInvite) {
  std::shared_ptr<ui::ViewControllerBase> container;
  if (auto window = ui::Application::shared()->keyWindow()) container = window->rootViewController();
  showShareTitle(title, description, imageName, url, isInvite, container);
}

void TVQShareManager::showShareTitle(const std::optional<std::string>& title,
                                     const std::optional<std::string>& description, const std::string& imageName,
                                     const std::string& url, bool isInvite,
                                     const std::shared_ptr<ui::ViewControllerBase>& container) {
  const std::string shownTitle = title.value_or(kDefaultTitle);
  const std::string shownDescription = description.value_or(" ");
  if (imageName.rfind("http://", 0) != 0 && imageName.rfind("https://", 0) != 0) {
    presentPanel(shownTitle, shownDescription, ui::Image::named(imageName), url, container, isInvite);
    return;
  }
  // Weak captures keep a pending download from keeping the manager or the container alive. If the
  // container is gone when the picture arrives, a null container is passed on.
  std::weak_ptr<TVQShareManager> weak = weak_from_this();
  std::weak_ptr<ui::ViewControllerBase> weakContainer = container;
  // The panel shows only over the page the player saw when sharing, if it still does when the
  // picture arrives; it keeps this call's invite flag whatever calls came since.
  auto asker = ReplyPage::Asker::visible();
  net::ImageDownloader::shared()->load(
      imageName, nullptr,
      [weak, weakContainer, asker, isInvite, shownTitle, shownDescription, url](
          const net::ImagePtr& downloaded, const std::optional<base::Error>&, net::ImageCacheType, const std::string&) {
        // A manager destroyed during the download shows nothing.
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<const ui::Image> image;
        // A decoded image is preferred and raw data is the fallback. With neither, or on a
        // download error, the image stays null and the panel shows without a picture.
        if (downloaded) {
          if (const auto* decoded = std::any_cast<std::shared_ptr<const ui::Image>>(&downloaded->image)) {
            image = *decoded;
          } else if (downloaded->data) {
            image = ui::Image::withData(*downloaded->data);
          }
        }
        asker.show([&](ui::ViewController&) {
          self->presentPanel(shownTitle, shownDescription, image, url, weakContainer.lock(), isInvite);
        });
      });
}

// Order matters to the panel. The messenger pair comes first when its app is installed and
// supported, then the microblog, then the QQ pair under the same test, then three services offered
// on every call.
std::vector<std::string> TVQShareManager::shareServices() {
  std::vector<std::string> services;
  if (sdk::ShareSDK::isInstalled(sdk::SocialApp::WeChat) && sdk::ShareSDK::isAPISupported(sdk::SocialApp::WeChat)) {
    services.push_back(sdk::kShareToWechatSession);
    services.push_back(sdk::kShareToWechatTimeline);
  }
  services.push_back(sdk::kShareToSina);
  if (sdk::ShareSDK::isInstalled(sdk::SocialApp::QQ) && sdk::ShareSDK::isAPISupported(sdk::SocialApp::QQ)) {
    services.push_back(sdk::kShareToQQ);
    services.push_back(sdk::kShareToQzone);
  }
  services.push_back(sdk::kShareToTencent);
  services.push_back(sdk::kShareToRenren);
  services.push_back(sdk::kShareToSms);
  return services;
}

void TVQShareManager::showShareTitle(const std::string& title, const std::string& description,
                                     const std::shared_ptr<const ui::Image>& image, const std::string& url,
                                     const std::shared_ptr<ui::ViewControllerBase>& container) {
  presentPanel(title, description, image, url, container, false);
}

// isInvite_ is set before the panel is presented so that the later answer reports this call. A
// second panel opened before that answer overwrites it.
void TVQShareManager::presentPanel(const std::string& title, const std::string& description,
                                   const std::shared_ptr<const ui::Image>& image, const std::string& url,
                                   const std::shared_ptr<ui::ViewControllerBase>& container, bool isInvite) {
  isInvite_ = isInvite;
  const std::string text = titleAndLink(title, url);
  // Builds one service's content from optional fields. The lambda reads image by reference, so it
  // is only used inside this call.
  auto content = [&](std::optional<std::string> t, std::optional<std::string> body, bool withImage,
                     std::optional<std::string> link) {
    sdk::ShareServiceContent c;
    c.title = std::move(t);
    c.text = std::move(body);
    if (withImage) c.image = image;
    c.url = std::move(link);
    return c;
  };
  // Per-service content: the session gets the title and link, and the timeline uses the
  // description as its title. Text-style services get the joined title and link. SMS gets that
  // text alone, without the picture.
  sdk::ShareSDK::setContent(sdk::kShareToWechatSession, content(title, std::nullopt, true, url));
  sdk::ShareSDK::setContent(sdk::kShareToWechatTimeline, content(description, std::nullopt, true, url));
  sdk::ShareSDK::setContent(sdk::kShareToSina, content(std::nullopt, text, true, std::nullopt));
  sdk::ShareSDK::setContent(sdk::kShareToQQ, content(title, std::nullopt, true, url));
  sdk::ShareSDK::setContent(sdk::kShareToQzone, content(title, std::nullopt, true, url));
  sdk::ShareSDK::setContent(sdk::kShareToTencent, content(std::nullopt, text, true, std::nullopt));
  sdk::ShareSDK::setContent(sdk::kShareToRenren, content(std::nullopt, text, true, url));
  sdk::ShareSDK::setContent(sdk::kShareToSms, content(std::nullopt, text, false, std::nullopt));
  // Clears the default picture, so a service only gets the picture set in its own content.
  sdk::ShareSDK::setDefaultShareImage(nullptr);

  sdk::SharePanel panel;
  panel.container = container;
  // The panel takes its app key from the SDK's current configuration, which is the value the
  // constructor set.
  panel.appKey = sdk::ShareSDK::configuration().appKey;
  panel.shareText = description;
  panel.shareImage = image;
  panel.services = shareServices();
  panel.delegate = weak_from_this();
  panel.appName = kDefaultTitle;
  sdk::ShareSDK::presentSharePanel(panel);
}

// A cancelled share shows nothing. Any code other than success or cancel shows the failure notice
// of the current mode. Only successful shares, not invitations, are counted.
void TVQShareManager::didFinishGetShareResponse(const sdk::ShareResponse& response) {
  if (response.responseCode == sdk::kShareResponseSuccess) {
    if (isInvite_) {
      showNotice("邀请成功");
    } else {
      showNotice("分享成功");
      staticsShareInfo(response);
    }
  } else if (response.responseCode != sdk::kShareResponseCancel) {
    showNotice(isInvite_ ? "邀请失败" : "分享失败");
  }
}

// SHARE_COUNT is sent for every successful share, even when the response carries no data.
void TVQShareManager::staticsShareInfo(const sdk::ShareResponse& response) {
  auto statistics = TVQGameStaticsManager::sharedManager();
  statistics->event("SHARE_COUNT");
  if (response.data.empty()) return;
  static const std::map<std::string, std::string> kEvents = {
      {sdk::kShareToSina, "SHARE_WEIBO_COUNT"},         {sdk::kShareToWechatSession, "SHARE_WECHAT_COUNT"},
      {sdk::kShareToWechatTimeline, "SHARE_WXROUND_COUNT"}, {sdk::kShareToQQ, "SHARE_QQ_COUNT"},
      {sdk::kShareToQzone, "SHARE_QZONE_COUNT"}};
  // The service is the key of the first entry in response.data. Services without a mapped event,
  // such as SMS, add no second event.
  auto it = kEvents.find(response.data.begin()->first);
  if (it != kEvents.end()) statistics->event(it->second);
}

// Without a key window no notice is shown. The notice is a view added to the window, not a modal.
void TVQShareManager::showNotice(const std::string& text) {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  // A text-only notice that takes no touches: a short text is its label for 2 seconds, a
  // longer one its detail for 3 seconds.
  const bool shortText = base::text::utf16Length(text) < 16;
  const ui::Rect bounds = window->bounds();
  // A 240 by 60 box centred on the window. With 320 by 568 bounds, its origin is (40, 254). The
  // label sits 10 points inside, at 220 by 40.
  auto notice = ui::View::make(ui::Rect(bounds.width() / 2 - 120, bounds.height() / 2 - 30, 240, 60));
  notice->setUserInteractionEnabled(false);
  notice->setBackgroundColor(ui::Color::white(0, 0.8));
  auto label = ui::Label::make(ui::Rect(10, 10, 220, 40));
  label->setText(text);
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(shortText ? ui::Font::boldSystem(16) : ui::Font::system(12));
  label->setNumberOfLines(shortText ? 1 : 0);
  notice->addSubview(label);
  window->addSubview(notice);
  std::weak_ptr<ui::View> weak = notice;
  // The timer holds the view weakly, so a notice already removed by other code is not touched
  // again.
  base::RunLoop::main().after(shortText ? 2.0 : 3.0, [weak] {
    if (auto view = weak.lock()) view->removeFromSuperview();
  });
}
