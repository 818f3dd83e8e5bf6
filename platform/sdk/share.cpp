/*
 * Keeps all of the share SDK's state in one process-wide ShareState, guarded by a recursive mutex.
 * That state holds the configuration, the installed-app flags, content per service, the presented
 * panel, the configured response codes, the recorded shares, the authorised services and the
 * offered URLs. presentSharePanel stores a panel and userSelect consumes it, building a
 * ShareRecord from the service's content plus the panel's fall-backs. An SMS share with a
 * view-controller container first goes through a MessageComposer, whose SmsShareEditor records the
 * share and answers when the user finishes. Answers reach delegates and completions on the main
 * run loop, through weak references to the delegates.
 */
#include "platform/sdk/share.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/composers.h"
#include "platform/ui/image/image.h"
#include "platform/ui/image/image_codec.h"

namespace sdk {
namespace {

constexpr const char* kShareLogTag = "share";

struct AppState {
  bool installed = false;
  bool apiSupported = false;
};

struct ShareState {
  ShareConfiguration configuration;
  std::map<SocialApp, AppState> apps;
  std::map<std::string, ShareServiceContent> contents;
  std::shared_ptr<const ui::Image> defaultImage;
  std::optional<SharePanel> panel;
  std::map<std::string, int> responseCodes;
  std::vector<ShareRecord> shares;
  std::set<std::string> authorized;
  std::vector<std::string> offeredURLs;
  int becameActive = 0;
  std::shared_ptr<MessageComposerDelegate> smsEditor;  // the SMS composer of a share, while it shows
};

// Recursive, so that userSelect can call the public content() while it already holds the lock.
std::recursive_mutex shareMutex;
std::shared_ptr<ShareState> shareState() {
  static base::SingletonSlot<ShareState> slot;
  return slot.get();
}

// The caller must hold shareMutex. A service with no configured code answers kShareResponseSuccess
// (200).
int responseCodeLocked(const std::string& service) {
  auto& codes = shareState()->responseCodes;
  auto it = codes.find(service);
  return it == codes.end() ? kShareResponseSuccess : it->second;
}

// Tells the panel's delegate, on the main queue, how the share went.
void answerShare(const std::shared_ptr<SharePanelDelegate>& delegate, const ShareRecord& record) {
  // A panel whose delegate was already gone still records its share; nobody is told.
  if (!delegate) return;
  ShareResponse response;
  response.responseCode = record.responseCode;
  // The data is keyed by the service. For example, a "qq" share configured with 5050 answers
  // {"qq": ""}, and a successful one answers {"qq": "shared"}.
  response.data[record.service] = record.responseCode == kShareResponseSuccess ? "shared" : "";
  // Only a weak reference crosses to the main queue, so a delegate destroyed before the block runs
  // hears nothing.
  std::weak_ptr<SharePanelDelegate> weak = delegate;
  base::RunLoop::main().async([weak, response] {
    if (auto d = weak.lock()) d->didFinishGetShareResponse(response);
  });
}

// The SMS composer of a share: sent, the share is made with the configured answer; cancelled
// or failed, the share answers so. The composer is taken away before the answer.
class SmsShareEditor : public MessageComposerDelegate {
 public:
  SmsShareEditor(ShareRecord record, std::weak_ptr<SharePanelDelegate> delegate)
      : record_(std::move(record)), delegate_(std::move(delegate)) {}
  void messageComposeDidFinish(MessageComposer& composer, MessageComposeResult result) override {
    // Sent leaves the response code that userSelect took from the configuration.
    if (result == MessageComposeResult::Cancelled) record_.responseCode = kShareResponseCancel;
    if (result == MessageComposeResult::Failed) record_.responseCode = kShareResponseFailed;
    {
      std::lock_guard lock(shareMutex);
      // The SMS path records its share only here, so a share the user abandons in the composer
      // also appears in shares(), with its cancel or fail code.
      shareState()->shares.push_back(record_);
    }
    // The panel's delegate hears the answer once the composer has gone.
    auto record = record_;
    auto delegate = delegate_;
    composer.dismissViewController(true, [record, delegate] { answerShare(delegate.lock(), record); });
    std::lock_guard lock(shareMutex);
    // Cleared only when this editor is still the current one, so the editor of a newer SMS share
    // stays alive.
    if (shareState()->smsEditor.get() == this) shareState()->smsEditor.reset();
  }

 private:
  ShareRecord record_;
  std::weak_ptr<SharePanelDelegate> delegate_;
};

void presentSmsEditor(const std::shared_ptr<ui::ViewController>& container, const ShareRecord& record,
                      const std::shared_ptr<SharePanelDelegate>& delegate) {
  auto composer = MessageComposer::create();
  composer->setBody(record.content.text.value_or(""));
  if (record.content.image) {
    // The attachment is skipped when the image cannot be encoded as PNG; the body text is still
    // sent.
    if (auto png = ui::encodePNG(record.content.image->bitmap())) {
      composer->addAttachmentData(*png.value, "image/png", "share.png");
    }
  }
  auto editor = std::make_shared<SmsShareEditor>(record, delegate);
  {
    std::lock_guard lock(shareMutex);
    // The shared state holds a strong reference to the editor until messageComposeDidFinish
    // releases it.
    shareState()->smsEditor = editor;
  }
  composer->setMessageComposeDelegate(editor);
  container->presentViewController(composer, true);
}

}  // namespace

void ShareSDK::setAppKey(const std::string& appKey) {
  std::lock_guard lock(shareMutex);
  shareState()->configuration.appKey = appKey;
}

void ShareSDK::setWechat(const std::string& appId, const std::string& appSecret, const std::string& url) {
  std::lock_guard lock(shareMutex);
  auto& c = shareState()->configuration;
  c.wechatAppId = appId;
  c.wechatAppSecret = appSecret;
  c.wechatURL = url;
}

void ShareSDK::setQQ(const std::string& appId, const std::string& appKey, const std::string& url) {
  std::lock_guard lock(shareMutex);
  auto& c = shareState()->configuration;
  c.qqAppId = appId;
  c.qqAppKey = appKey;
  c.qqURL = url;
}

void ShareSDK::setQQWebLoginAllowed(bool allowed) {
  std::lock_guard lock(shareMutex);
  shareState()->configuration.qqWebLoginAllowed = allowed;
}

void ShareSDK::setWeiboSSO(const std::string& redirectURL) {
  std::lock_guard lock(shareMutex);
  shareState()->configuration.weiboRedirectURL = redirectURL;
}

void ShareSDK::hideCompletionNotice(bool hidden) {
  std::lock_guard lock(shareMutex);
  shareState()->configuration.completionNoticeHidden = hidden;
}

ShareConfiguration ShareSDK::configuration() {
  std::lock_guard lock(shareMutex);
  return shareState()->configuration;
}

bool ShareSDK::isInstalled(SocialApp app) {
  std::lock_guard lock(shareMutex);
  // operator[] inserts a default entry for an unknown app, so any app never set reads as not
  // installed.
  return shareState()->apps[app].installed;
}

bool ShareSDK::isAPISupported(SocialApp app) {
  std::lock_guard lock(shareMutex);
  const auto& a = shareState()->apps[app];
  // An app that reports API support but is not installed still counts as unsupported.
  return a.installed && a.apiSupported;
}

void ShareSDK::setInstalled(SocialApp app, bool installed, bool apiSupported) {
  std::lock_guard lock(shareMutex);
  shareState()->apps[app] = AppState{installed, apiSupported};
}

void ShareSDK::setContent(const std::string& service, const ShareServiceContent& content) {
  std::lock_guard lock(shareMutex);
  shareState()->contents[service] = content;
}

ShareServiceContent ShareSDK::content(const std::string& service) {
  std::lock_guard lock(shareMutex);
  auto& contents = shareState()->contents;
  auto it = contents.find(service);
  return it == contents.end() ? ShareServiceContent{} : it->second;
}

void ShareSDK::setDefaultShareImage(std::shared_ptr<const ui::Image> image) {
  std::lock_guard lock(shareMutex);
  shareState()->defaultImage = std::move(image);
}

std::shared_ptr<const ui::Image> ShareSDK::defaultShareImage() {
  std::lock_guard lock(shareMutex);
  return shareState()->defaultImage;
}

void ShareSDK::presentSharePanel(const SharePanel& panel) {
  std::lock_guard lock(shareMutex);
  shareState()->panel = panel;
  base::log::debug(kShareLogTag, "share panel with " + std::to_string(panel.services.size()) + " services");
}

std::optional<SharePanel> ShareSDK::presentedPanel() {
  std::lock_guard lock(shareMutex);
  return shareState()->panel;
}

bool ShareSDK::userSelect(const std::string& service) {
  std::shared_ptr<SharePanelDelegate> delegate;
  ShareRecord record;
  std::shared_ptr<ui::ViewController> editorContainer;
  {
    std::lock_guard lock(shareMutex);
    auto s = shareState();
    // When no panel shows or the service is not on the panel, nothing changes and the panel stays
    // up.
    if (!s->panel) return false;
    const auto& services = s->panel->services;
    if (std::find(services.begin(), services.end(), service) == services.end()) return false;
    SharePanel panel = *s->panel;
    // The panel closes before any answer, so a delegate that presents a new panel from its
    // callback does not have it cleared.
    s->panel.reset();
    delegate = panel.delegate.lock();

    record.service = service;
    // content() re-locks the recursive mutex. Only unset parts fall back: the panel's text, then
    // the panel's image, then the default image.
    record.content = content(service);
    if (!record.content.text) record.content.text = panel.shareText;
    if (!record.content.image) record.content.image = panel.shareImage ? panel.shareImage : s->defaultImage;
    // With no delegate the edit page counts as shown, because isDirectShareInIconActionSheet is
    // only asked of a live delegate.
    record.editPageShown = !(delegate && delegate->isDirectShareInIconActionSheet());
    record.responseCode = responseCodeLocked(service);
    // An SMS from a screen goes through the SMS composer first: the user sends it or not.
    if (service == kShareToSms && MessageComposer::canSendText()) {
      // The cast is null when the container is gone or is not a ViewController. In that case the
      // SMS share is recorded and answered at once, like any other service.
      editorContainer = std::dynamic_pointer_cast<ui::ViewController>(panel.container.lock());
    }
    if (!editorContainer) s->shares.push_back(record);
  }
  if (editorContainer) {
    presentSmsEditor(editorContainer, record, delegate);
    return true;
  }
  // Called outside the lock; the answer itself is posted to the main queue.
  answerShare(delegate, record);
  return true;
}

void ShareSDK::userClose() {
  std::lock_guard lock(shareMutex);
  shareState()->panel.reset();
}

void ShareSDK::setResponseCode(const std::string& service, int code) {
  std::lock_guard lock(shareMutex);
  shareState()->responseCodes[service] = code;
}

std::vector<ShareRecord> ShareSDK::shares() {
  std::lock_guard lock(shareMutex);
  return shareState()->shares;
}

void ShareSDK::authorize(const std::string& service, std::function<void(const ShareResponse&)> completion) {
  ShareResponse response;
  {
    std::lock_guard lock(shareMutex);
    response.responseCode = responseCodeLocked(service);
    // Only a success authorises the service; a failing code still reaches the completion.
    if (response.responseCode == kShareResponseSuccess) {
      shareState()->authorized.insert(service);
      response.data[service] = "user";
    }
  }
  // The completion is posted to the main queue even when the call is made on it, so it never runs
  // inside authorize().
  if (completion) base::RunLoop::main().async([completion = std::move(completion), response] { completion(response); });
}

bool ShareSDK::isAuthorized(const std::string& service) {
  std::lock_guard lock(shareMutex);
  return shareState()->authorized.count(service) > 0;
}

void ShareSDK::revokeAuthorization(const std::string& service) {
  std::lock_guard lock(shareMutex);
  shareState()->authorized.erase(service);
}

}  // namespace sdk

namespace sdk {

bool ShareSDK::handleOpenURL(const std::string& url) {
  std::lock_guard lock(shareMutex);
  auto& current = *shareState();
  // Every URL is recorded before it is parsed, including ones that match nothing or have no
  // scheme.
  current.offeredURLs.push_back(url);
  auto colon = url.find(':');
  // A URL without a colon, or one starting with it, has no scheme and is never a callback.
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  const auto& config = current.configuration;
  return (!config.wechatAppId.empty() && scheme == config.wechatAppId) ||
         (!config.qqAppId.empty() && scheme == "tencent" + config.qqAppId) ||
         (!config.appKey.empty() && scheme == "wb" + config.appKey);
}

std::vector<std::string> ShareSDK::offeredURLs() {
  std::lock_guard lock(shareMutex);
  return shareState()->offeredURLs;
}

void ShareSDK::applicationDidBecomeActive() {
  std::lock_guard lock(shareMutex);
  ++shareState()->becameActive;
}

int ShareSDK::becameActiveCount() {
  std::lock_guard lock(shareMutex);
  return shareState()->becameActive;
}

}  // namespace sdk
