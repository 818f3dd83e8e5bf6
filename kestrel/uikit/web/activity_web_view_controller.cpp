/*
 * Implements the page-to-app bridge and its allow-list check, plus the share item and sheet, the
 * loading curtain and the retry after a failed load. Navigations to the bridge scheme are caught
 * in shouldStartLoadWithRequest, which stores the callback name and runs the command. Every answer
 * goes out through doCallback, which checks again that the page now shown is allowed before it
 * runs any script. The allow-list is read again from configuration on each check. Timers, log-in
 * results, share results and the curtain fade all hold the controller weakly, so a closed page
 * simply drops them.
 */
#include "kestrel/uikit/web/activity_web_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/net/errors.h"
#include "platform/net/url.h"
#include "platform/net/url_cache.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/screen.h"

namespace {

// Strips spaces, tabs, CR and LF from both ends; a blank or empty text gives an empty string, e.g.
// " A.Host \n" → "A.Host".
std::string trim(std::string text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Keeps empty pieces: "a,,b" gives three parts, a trailing separator adds an empty last part, and
// "" gives one empty part, so the result is never empty and callers may read parts[0].
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The word the page gets for a share platform; empty for one outside the table.
std::string shareWord(const std::string& platform) {
  // Built once on first call; keys must match exactly, including case.
  static const std::map<std::string, std::string> words{
      {"wxsession", "weixin"}, {"wxtimeline", "weixin_circle"}, {"qq", "qq"},   {"qzone", "qzone"},
      {"sina", "sina"},        {"renren", "renren"},            {"sms", "sms"},
  };
  auto found = words.find(platform);
  return found == words.end() ? std::string() : found->second;
}

}  // namespace

// ---- WebBridgePolicy -----------------------------------------------------------------------

std::vector<std::string> WebBridgePolicy::allowedHosts() {
  std::vector<std::string> hosts;
  // When the setting exists it alone decides, with no fallback to the services; entries are
  // trimmed and lowercased and blank ones dropped, so " Pages.Host , " gives just "pages.host",
  // and a setting of only blanks allows no page at all.
  if (auto setting = base::Config::get(kAllowedHostsSetting)) {
    for (auto& part : split(*setting, ',')) {
      if (auto host = base::text::asciiLower(trim(part)); !host.empty()) hosts.push_back(host);
    }
    return hosts;
  }
  // Fallback: a service contributes only when its configured address parses as https with a host;
  // http or unparsable addresses are skipped.
  for (const char* service : {"pages", "activity", "cms", "community", "account"}) {
    auto url = net::URL::parse(base::Config::serviceAddress(service));
    if (url && url->scheme == "https" && !url->host.empty()) hosts.push_back(url->host);
  }
  return hosts;
}

bool WebBridgePolicy::isAllowedPage(const std::string& address) {
  auto url = net::URL::parse(address);
  // Rejects non-https addresses, a missing host and any user-info part before looking the host up;
  // the lookup is an exact string match, so a subdomain of a listed host is not accepted.
  if (!url || url->scheme != "https" || url->host.empty() || !url->userInfo.empty()) return false;
  auto hosts = allowedHosts();
  return std::find(hosts.begin(), hosts.end(), url->host) != hosts.end();
}

// The name is pasted straight before "(" in script, so parentheses, quotes, spaces and semicolons
// are all refused; e.g. "app.cb_1" passes and "cb();x" fails.
bool WebBridgePolicy::isPlainCallbackName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                 c == '.';
    if (!plain) return false;
  }
  return true;
}

// ---- ActivityWebViewController -------------------------------------------------------------

ActivityWebViewController::~ActivityWebViewController() { setDelegate({}); }

// Clears the whole shared URL cache each time the view loads, and registers itself as the shake
// delegate that the base controller asks in motionBegan.
void ActivityWebViewController::viewDidLoad() {
  BaseShakeWebViewController::viewDidLoad();
  net::URLCache::shared()->removeAllCachedResponses();
  setDelegate(sharedAs<ActivityWebViewController>());
  setEdgesForExtendedLayout(0);
  startLoadingAnimation();
  // A page closed before the timeout has no curtain left to take away.
  std::weak_ptr<ActivityWebViewController> weakSelf = sharedAs<ActivityWebViewController>();
  // After kLoadingTimeout (4 s) the curtain is faded out even if the page never finishes; the
  // superview check skips a curtain that is already gone.
  base::RunLoop::main().after(kLoadingTimeout, [weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->loadingView_ && self->loadingView_->superview()) self->stopLoadingAnimation();
  });
  // The web view was added by the base viewDidLoad, so the progress bar and then the curtain are
  // raised above it, with the curtain on top.
  view()->bringSubviewToFront(progressView());
  if (loadingView_) view()->bringSubviewToFront(loadingView_);
}

bool ActivityWebViewController::shouldStartLoadWithRequest(ui::WebView&, const net::Request& request,
                                                           ui::WebViewNavigationType, bool mainFrame) {
  UIViewControllerAdditions::hideNetFailedView(*this);
  const std::string& address = request.url;
  // Any other address loads normally; only main-frame http(s) requests are remembered for the
  // retry, so subframes never replace it.
  if (address.rfind(kScheme, 0) != 0) {
    auto url = net::URL::parse(address);
    if (mainFrame && url && (url->scheme == "http" || url->scheme == "https")) currentRequest_ = request;
    return true;
  }
  // A call of the page to the app: nothing to load. Only the main frame of an allowed page
  // may call, and only with a plain callback name.
  if (!mainFrame || !pageAllowed()) return false;
  auto parts = split(address.substr(std::string_view(kScheme).size()), '/');
  if (parts.size() >= 2) {
    if (!WebBridgePolicy::isPlainCallbackName(parts[1])) return false;
    callbackFunc_ = parts[1];
  }
  // Unknown commands do nothing, yet a valid callback name given with them is still stored; every
  // bridge call returns false so nothing is loaded.
  const std::string& command = parts[0];
  if (command == "login") {
    openLoginViewcontroller();
  } else if (command == "isLogin") {
    doCallback(isLogin() ? "1" : "0");
  } else if (command == "displayShare") {
    showShareItem();
    doCallback("");
  }
  return false;
}

// Takes the page title for the navigation title and removes the curtain; the base call also
// completes the progress bar.
void ActivityWebViewController::webViewDidFinishLoad(ui::WebView& web) {
  BaseShakeWebViewController::webViewDidFinishLoad(web);
  setTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
  UIViewControllerAdditions::hideNetFailedView(*this);
  stopLoadingAnimation();
}

void ActivityWebViewController::webViewDidFailLoadWithError(ui::WebView&, const base::Error& error) {
  // Every failure shows the failure view with its retry; a load given up for another is none.
  if (error.domain == net::kErrorDomain && error.code == net::kErrorCancelled) return;
  std::weak_ptr<ActivityWebViewController> weak = sharedAs<ActivityWebViewController>();
  UIViewControllerAdditions::showNetFailedView(*this, [weak] {
    auto self = weak.lock();
    // Reloads the last remembered main-frame request; if none was ever recorded, the retry does
    // nothing.
    if (self && self->currentRequest_) self->webView()->loadRequest(*self->currentRequest_);
  });
}

// Uses the address shown at the moment of asking, so an answer that arrives after the page moved
// to another host is dropped.
bool ActivityWebViewController::pageAllowed() { return WebBridgePolicy::isAllowedPage(webView()->currentURL()); }

void ActivityWebViewController::doCallback(const std::string& argument) {
  if (callbackFunc_.empty() || !pageAllowed()) return;
  // Builds "name(argument);", e.g. "app.cb(1);" for isLogin, or "app.cb();" when the argument is
  // empty.
  webView()->stringByEvaluatingJavaScriptFromString(callbackFunc_ + "(" + argument + ");");
}

bool ActivityWebViewController::isLogin() const { return AccountSession::currentIsLogin(); }

void ActivityWebViewController::answerLogin() {
  auto account = AccountSession::currentAccountName();
  auto token = AccountSession::currentLoginToken();
  // Without a non-empty account and token, or without "data" in the enciphered result, the page
  // gets no answer at all.
  if (!account || account->empty() || !token || token->empty()) return;
  auto cipher = TVQGameDornellAPI::encryptParameters({{"account", *account}, {"uuid", *token}});
  if (!cipher || !cipher->contains("data")) return;
  auto text = NSDictionaryAdditions::dictionaryToJson({{"data", (*cipher)["data"]}, {"code", "1"}});
  if (!text) return;
  // The JSON text {"data":…,"code":"1"} is encoded again as a JSON string, so the callback
  // receives one quoted string rather than an object.
  doCallback(nlohmann::json(*text).dump());  // the page receives the JSON text as a string
}

void ActivityWebViewController::openLoginViewcontroller() {
  if (isLogin()) {
    answerLogin();
    return;
  }
  auto session = AccountSession::installed();
  if (!session) return;  // no log-in screen to show: the page keeps waiting
  std::weak_ptr<ActivityWebViewController> weak = sharedAs<ActivityWebViewController>();
  // The result arrives later and is sent to whatever callback name is stored by then, which a
  // newer bridge call may have replaced.
  session->showLogin(sharedAs<ActivityWebViewController>(), [weak](bool logined) {
    auto self = weak.lock();
    if (!self) return;
    if (logined) {
      self->answerLogin();
    } else {
      self->doCallback(nlohmann::json{{"code", "0"}}.dump());
    }
  });
}

void ActivityWebViewController::showShareItem() {
  std::weak_ptr<ActivityWebViewController> weak = sharedAs<ActivityWebViewController>();
  // Deferred to the main queue; each call replaces the right bar item, and the item's action holds
  // the page weakly so the bar does not keep it alive.
  base::RunLoop::main().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    auto item = ui::BarButtonItem::withImage(ui::Image::named("icon_share_bar_item"), ui::BarButtonItemStyle::Plain,
                                             [weak](ui::BarButtonItem&) {
                                               if (auto page = weak.lock()) page->shareButtonclicked();
                                             });
    self->navigationItem()->setRightBarButtonItem(item);
  });
}

void ActivityWebViewController::shareButtonclicked() {
  auto sheet = std::make_shared<TVQGameCommunityShareViewController>();
  auto& web = *webView();
  sheet->setShareTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
  // Reads the page's "Description" meta tag, then its lower-case "description" one; with neither,
  // the shared text stays empty.
  std::string content = web.stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"Description\")[0].content");
  if (content.empty()) {
    content = web.stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"description\")[0].content");
  }
  sheet->contentToShare = content;
  if (request()) sheet->urlString = request()->url;
  sheet->setScreenShootImageSourceView(webView());
  std::weak_ptr<ActivityWebViewController> weak = sharedAs<ActivityWebViewController>();
  sheet->shareSuccBlock = [weak](const std::string& platform) {
    if (auto self = weak.lock()) self->shareSuccessCallback(platform);
  };
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  sheet->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(sheet, true);
}

void ActivityWebViewController::shareSuccessCallback(const std::string& platform) {
  if (!pageAllowed()) return;
  std::string word = shareWord(platform);
  std::string argument = word.empty() ? std::string() : nlohmann::json(word).dump();
  // Always calls the fixed page function shareSuccCallback, not the stored callback: "wxtimeline"
  // gives shareSuccCallback("weixin_circle"); and a platform outside the table gives
  // shareSuccCallback();.
  webView()->stringByEvaluatingJavaScriptFromString("shareSuccCallback(" + argument + ");");
}

// A shake answers the stored callback with no value.
void ActivityWebViewController::shakeBegin() { doCallback(""); }

void ActivityWebViewController::startLoadingAnimation() {
  // The curtain is built only once and only when hideLoadingAnimation is false; later calls just
  // add the existing one again.
  if (!loadingView_ && !hideLoadingAnimation) {
    loadingView_ = ui::View::make(view()->bounds());
    loadingView_->setBackgroundColor(Configuration::mainBackgroundColor());
    loadingView_->setUserInteractionEnabled(false);
    auto image = std::make_shared<ui::ImageView>(UIViewAdditions::skinImageWithImageName("icon_loading-1"));
    ui::Rect bounds = loadingView_->bounds();
    // Centres the 67-point image: its origin is the curtain's midpoint minus 33.5 on each axis.
    image->setFrame(ui::Rect(bounds.midX() - kLoadingImageSize / 2, bounds.midY() - kLoadingImageSize / 2,
                             kLoadingImageSize, kLoadingImageSize));
    image->setAnimationDuration(3);
    loadingView_->addSubview(image);
    UIViewAdditions::changeSkinIfNeededWithGifImageName(image, "icon_loading", 1, 30);
    image->startAnimating();
  }
  if (loadingView_) view()->addSubview(loadingView_);
}

void ActivityWebViewController::stopLoadingAnimation() {
  if (!loadingView_) return;
  // loadingView_ stays set during the 0.25 s fade, so a start call then re-adds the fading curtain
  // instead of building a new one; the identity check keeps the reset from dropping any other
  // view.
  auto curtain = loadingView_;
  std::weak_ptr<ActivityWebViewController> weak = sharedAs<ActivityWebViewController>();
  ui::ViewAnimation::animate(
      0.25, 0, 0, [curtain] { curtain->setAlpha(0); },
      [weak, curtain](bool) {
        curtain->removeFromSuperview();
        auto self = weak.lock();
        if (self && self->loadingView_ == curtain) self->loadingView_.reset();
      });
}
