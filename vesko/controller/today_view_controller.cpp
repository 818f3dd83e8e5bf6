/*
 * Runs the widget's screen: it builds the secret tool view, turns its taps into URLs opened
 * through the extension context, shows the token's password with the seconds left in its period,
 * and fills the banner titles from the content-management service. Showing a password goes
 * viewDidLoad, then the restart block, then downLoadToken, which either loads a stored token and
 * calls showPassword, or provisions one through AuthToken::downloadToken, keepDownloadedToken and
 * finishDownload. token_, downLoading_ and downloadWaiters_ carry that state between calls.
 * viewDidAppear starts the banner request, and its entries in dataDictsArray_ are what the title
 * tap later hands over.
 */
#include "vesko/controller/today_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/content_addresses.h"
#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/shared_token_store.h"
#include "platform/base/config.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/net/url.h"
#include "platform/ui/window/screen.h"
#include "vesko/network/widget_http.h"
#include "vesko/today_widget_globals.h"
#include "vesko/token/widget_token_store.h"

namespace {

constexpr const char* kTag = "TodayViewController";
constexpr const char* kBannerTitleFormat = "活动：";

// Keeps what a download gave, whether or not a controller is still there to show it. When
// the app provisioned a token meanwhile, that one stays: both must show the same password.
bool keepDownloadedToken(const std::optional<AuthToken::DownloadedKey>& downloaded) {
  if (!SharedTokenStore::isAcceptableDownload(downloaded)) {
    base::log::warning(kTag, "the token service gave no usable token");
    return false;
  }
  // A token already in the shared store counts as kept and the download is dropped, so
  // finishDownload loads that shared token.
  if (WidgetTokenStore::loadShared()) return true;
  return WidgetTokenStore::save(*downloaded->sn, *downloaded->key);
}

}  // namespace

TodayViewController::TodayViewController() = default;
TodayViewController::~TodayViewController() = default;

// ---- Lifecycle ------------------------------------------------------------------------------

void TodayViewController::loadView() {
  setPreferredContentSize(ui::Size(ui::Screen::main().bounds().size.width, kContentHeight));
  setView(ui::View::make(ui::Rect(ui::Point(), preferredContentSize())));
}

void TodayViewController::viewDidLoad() {
  auto root = view();
  secretToolView_ = QZTVQGameSecretToolView::make(root->bounds());
  root->setBackgroundColor(ui::Color::clear());
  secretToolView_->setBackgroundColor(root->backgroundColor());
  secretToolView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  root->addSubview(secretToolView_);

  // The blocks live inside secretToolView_, which the controller owns, so they capture it weakly;
  // a tap after the controller is gone does nothing.
  std::weak_ptr<TodayViewController> weak = sharedAs<TodayViewController>();
  secretToolView_->setScanButtonClickedBlock([weak] {
    if (auto self = weak.lock()) self->openURL(kScanURL);
  });
  secretToolView_->setDisplayTitleClickedBlock([weak](long index) {
    auto self = weak.lock();
    // Until the banners arrive dataDictsArray_ is empty, so every index is ignored.
    if (!self || index < 0 || static_cast<size_t>(index) >= self->dataDictsArray_.size()) return;
    auto group = SharedTokenStore::groupDefaults();
    // The whole entry goes into the app group's defaults before the URL opens, so the app can read
    // it from the store both share.
    group->setObject(WidgetTokenStore::kBannerKey, self->dataDictsArray_[static_cast<size_t>(index)]);
    group->synchronize();
    self->openURL(kBannerURL);
  });
  secretToolView_->setTapViewWhenLocked([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->openURL(kToolURL, [weak](bool opened) {
      auto self = weak.lock();
      if (!opened || !self) return;
      // Only once the app actually opened does the widget run its restart block again, which
      // reloads or re-provisions the token.
      if (auto restart = self->secretToolView_->restarTimingCompletion()) restart();
    });
  });

  // A token that version 1.5 left in the app: the widget asks to open the app instead.
  if (SharedTokenStore::isCompatibleWithV1_5()) {
    secretToolView_->showCompatibleWithV_1_5();
    return;
  }

  std::weak_ptr<QZTVQGameSecretToolView> weakView = secretToolView_;
  // The view keeps this block, and the locked-tap path above calls it, so it must work on a second
  // run; it goes through downLoadToken each time.
  auto restart = [weak, weakView] {
    auto self = weak.lock();
    if (!self) return;
    self->downLoadToken([weakView](bool succeeded, std::int64_t leftSeconds) {
      auto view = weakView.lock();
      if (succeeded && view) view->startTimingWithMaxUpdateTime(leftSeconds);
    });
  };
  secretToolView_->setRestarTimingCompletion(restart);
  restart();
}

void TodayViewController::viewDidAppear(bool animated) {
  ext::WidgetViewController::viewDidAppear(animated);
  secretToolView_->updateProgressView();
  loadBannerDataSource();
}

void TodayViewController::widgetPerformUpdate(UpdateCompletion completion) {
  if (completion) completion(ext::UpdateResult::NewData);
}

ui::EdgeInsets TodayViewController::widgetMarginInsets(const ui::EdgeInsets&) { return ui::EdgeInsets::zero(); }

void TodayViewController::openURL(const std::string& url, std::function<void(bool)> completion) {
  auto context = extensionContext();
  if (!context) {
    base::log::warning(kTag, "no host to open " + url);
    if (completion) completion(false);
    return;
  }
  context->openURL(url, [completion = std::move(completion)](bool opened) {
    if (completion) completion(opened);
  });
}

// ---- Token ----------------------------------------------------------------------------------

void TodayViewController::downLoadToken(TokenBlock block) {
  // token_ is cached, so only the first call reads the store; after that the password is just
  // recomputed.
  if (!token_) loadToken();
  if (token_) {
    showPassword(block);
    return;
  }
  auto& globals = TodayWidgetGlobals::shared();
  // loadToken sets this flag the first time it finds a stored token, so a widget that once had one
  // never provisions again. If global_missCount counts from 0, misses one and two only count up
  // and the third sets kIsLocked.
  if (base::UserDefaults::standard()->boolForKey(WidgetTokenStore::kHasGetTokenKey)) {
    // The widget had a token and no longer finds it: the second miss locks it.
    if (globals.global_missCount >= 2) globals.kIsLocked = true;
    ++globals.global_missCount;
    secretToolView_->showUnlockText();
    return;
  }
  // The widget never had a token: provision one. A restart while the download runs
  // waits for it instead of provisioning a second token.
  if (block) downloadWaiters_.push_back(std::move(block));
  // Each caller's block is queued first, so a second call during a download gets the same result
  // and no second token is requested.
  if (downLoading_) return;
  downLoading_ = true;
  std::weak_ptr<TodayViewController> weak = sharedAs<TodayViewController>();
  AuthToken::downloadToken(AuthApp::passportAppKey(), WidgetTokenStore::kCodeName,
                           [weak](std::optional<AuthToken::DownloadedKey> downloaded, std::optional<base::Error>) {
                             // This runs even when the controller has gone, so the token is still
                             // kept.
                             bool kept = keepDownloadedToken(downloaded);
                             if (auto self = weak.lock()) self->finishDownload(kept);
                           });
}

void TodayViewController::finishDownload(bool kept) {
  downLoading_ = false;
  // The queue is taken and emptied before any waiter runs, so a waiter that restarts begins a new
  // round.
  auto waiters = std::move(downloadWaiters_);
  downloadWaiters_.clear();
  if (kept) {
    loadToken();
    // The reference goes to the shared store, and saveToken then loads the token once more.
    if (token_) saveToken(token_->TokenRef);
  }
  for (const auto& waiter : waiters) {
    if (token_) {
      showPassword(waiter);
    } else {
      // Without a token each waiter gets (false, 0), and the restart block then starts no
      // countdown.
      waiter(false, 0);
    }
  }
}

void TodayViewController::showPassword(const TokenBlock& block) {
  // The correction comes first so the password and leftSeconds follow the service's clock, the
  // same ones the app shows on a skewed device.
  WidgetTokenStore::applySharedClockCorrection();
  std::int32_t leftSeconds = 0;
  auto password = token_->genOTPWithLeftSeconds(&leftSeconds);
  secretToolView_->updateDynamicPassword(password);
  // An empty password is shown but does not replace the last one kept in the globals.
  if (!password.empty()) TodayWidgetGlobals::shared().global_dynamicPwd = password;
  if (block) block(true, leftSeconds);
}

void TodayViewController::loadToken() {
  auto stored = WidgetTokenStore::load();
  if (!stored) return;
  auto defaults = base::UserDefaults::standard();
  if (!defaults->boolForKey(WidgetTokenStore::kHasGetTokenKey)) defaults->setBool(WidgetTokenStore::kHasGetTokenKey, true);
  // keychainToken gets the current token_ along with the stored data; kIsLocked is cleared only
  // when a token comes back.
  token_ = WidgetTokenStore::keychainToken(*stored, token_);
  if (token_) TodayWidgetGlobals::shared().kIsLocked = false;
}

void TodayViewController::saveTokenWithSN(const std::string& sn, const AuthToken::Bytes& key) {
  if (!WidgetTokenStore::save(sn, key)) base::log::warning(kTag, "cannot keep the token's key");
  loadToken();
}

void TodayViewController::saveToken(const AuthToken::Bytes& reference) {
  SharedTokenStore::saveTokenRef(reference);
  loadToken();
}

// ---- Banners --------------------------------------------------------------------------------

void TodayViewController::loadBannerDataSource() {
  auto base = base::Config::serviceAddress("cms");
  // An empty address or one that cannot be resolved with kBannerPath leaves the banners as they
  // were.
  auto url = base.empty() ? std::nullopt : net::resolveURL(base, kBannerPath);
  if (!url) {
    base::log::warning(kTag, "no content-management address for the banners");
    return;
  }
  std::weak_ptr<TodayViewController> weak = sharedAs<TodayViewController>();
  // Counts requests in flight; the reply lowers it only while the controller still exists.
  ++bannerRequests_;
  WidgetHTTP::get(*url, kRequestTimeout, [weak, address = *url](WidgetHTTP::Reply reply) {
    auto self = weak.lock();
    if (!self) return;
    --self->bannerRequests_;
    // An error or an empty body keeps the previous titles.
    if (!reply.error && !reply.body.empty()) self->applyBannerReply(reply.body, address);
  });
}

void TodayViewController::applyBannerReply(const std::string& body, const std::string& address) {
  // Parsing does not throw; text that is not a JSON object is ignored.
  auto reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object()) return;
  // The app opens what it is handed as it is: a relative video address would be read as a file.
  ContentAddresses::makeWhole(reply, [&address](const std::string& relative) { return net::resolveURL(address, relative); });
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_array()) return;
  std::vector<std::string> titles;
  std::vector<nlohmann::json> entries;
  for (const auto& entry : *data) {
    // Entries are kept only together with their title, so titles and entries stay index for index;
    // the title tap relies on that index.
    if (!entry.is_object()) continue;
    auto title = entry.find("title");
    if (title == entry.end() || !title->is_string()) continue;
    titles.push_back(kBannerTitleFormat + title->get<std::string>());
    entries.push_back(entry);
  }
  // Both lists are replaced only after a valid "data" array, so a malformed reply keeps the old
  // ones.
  dataDictsArray_ = std::move(entries);
  bannerDataSource_ = std::move(titles);
  secretToolView_->setTitlesArray(bannerDataSource_);
}
