#pragma once
// A fixture that runs the widget as its own deliverable (its own home, settings and
// keychain, the app group shared with the app), answers the token service and the
// content-management service itself, and receives the URLs the widget opens.
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/digest.h"
#include "kestrel/security/token/internal/transport.h"
#include "kestrel/security/token/shared_token_store.h"
#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/extension/extension_host.h"
#include "platform/ui/testing/input.h"
#include "tests/support/fixture.h"
#include "vesko/controller/today_view_controller.h"
#include "vesko/network/widget_http.h"
#include "vesko/today_widget_globals.h"

namespace vesko_test {

// 40 hex digits: the 20-byte keys the token service issues.
inline constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff01234567";
inline constexpr const char* kSerial = "1234567890";

inline AuthToken::Bytes keyBytes(const std::string& hex = kKeyHex) {
  AuthToken::Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The password of a key at a time (seconds since 1970): MD5 over the decimal period
// number and the key, one digit per byte of the digest.
inline std::string passwordAt(const AuthToken::Bytes& key, double time) {
  auto text = std::to_string(static_cast<std::int32_t>(static_cast<std::int64_t>(time) / 30));
  NSDataDigest::Data message(text.begin(), text.end());
  message.insert(message.end(), key.begin(), key.end());
  auto digest = NSDataDigest::md5(message);
  return AuthToken::digest_to_otp(digest.data(), static_cast<std::uint32_t>(digest.size()), 6);
}
// The password on the device clock, without any correction.
inline std::string passwordOf(const AuthToken::Bytes& key) { return passwordAt(key, base::Clock::now()); }
inline std::int64_t secondsLeftAt(double time) { return 30 - static_cast<std::int64_t>(time) % 30; }

class WidgetTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Read while the test's sandbox is configured: after a reset the sandbox would fall back
    // to (and create) the real home.
    resources_ = base::Sandbox::config().resourcesDir;
    becomeWidget();
  }

  // ---- The two deliverables ----------------------------------------------------------
  // Each has its own home (settings, keychain); both share root()/groups.
  void becomeWidget() { become(root() + "/vesko", "com.tvqgame.kestrel.vesko", "VESKO", "vesko"); }
  void becomeApp() { become(root() + "/app", "com.tvqgame.kestrel", "Kestrel", ""); }

  // ---- The token service ---------------------------------------------------------------
  // The reply to the next token downloads; held back until release() when `hold`.
  void answerDownload(long status, const std::string& body, std::optional<std::string> serial, bool hold = false) {
    std::lock_guard lock(mutex_);
    reply_ = {};
    reply_.status = status;
    reply_.body = body;
    if (serial) reply_.headers["sn"] = *serial;
    hold_ = hold;
  }
  void answerIssuedToken(bool hold = false) { answerDownload(200, std::string(kKeyHex) + "\r\n", kSerial, hold); }
  // The reply to a clock measurement: the service's time in its "Date" header.
  void answerServiceTime(double time) {
    base::DateFormatter formatter("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en_US");
    formatter.setTimeZone("GMT");
    std::lock_guard lock(mutex_);
    reply_ = {};
    reply_.status = 200;
    reply_.headers["date"] = formatter.format(time);
    hold_ = false;
  }
  void failDownloads() {
    std::lock_guard lock(mutex_);
    reply_ = {};
    reply_.error = base::Error("NetErrorDomain", -1004, "cannot connect");
    hold_ = false;
  }
  void release() {
    std::vector<token_transport::Done> held;
    token_transport::Response reply;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
      reply = reply_;
    }
    for (auto& done : held) done(reply);
  }
  int downloads() {
    std::lock_guard lock(mutex_);
    return downloads_;
  }

  // ---- The content-management service ----------------------------------------------------
  void answerBanners(const std::string& body) {
    std::lock_guard lock(mutex_);
    banners_ = body;
  }
  std::vector<std::string> bannerRequests() {
    std::lock_guard lock(mutex_);
    return bannerRequests_;
  }

  // ---- The app's end of the URL scheme ---------------------------------------------------
  // Registers a handler for "vesko" and receives what the widget opens.
  void receiveURLs() {
    auto program = root() + "/kestrel-program";
    base::files::writeAtomic(program, "#!/bin/sh\n", 0755);
    ASSERT_TRUE(ext::URLHandlerRegistry(root() + "/groups").registerHandler("vesko", {{program}}));
    receiver_ = ext::URLReceiver::claim(
        "vesko", [this](const std::string& url, const std::string&) { opened_.push_back(url); }, root() + "/groups", false);
    ASSERT_TRUE(receiver_);
  }
  std::vector<std::string> openedURLs() {
    runUntilIdle();
    if (receiver_) receiver_->receive();
    return opened_;
  }

  // ---- The widget ------------------------------------------------------------------------
  std::shared_ptr<TodayViewController> showWidget() {
    host_ = ext::ExtensionHost::create([] { return std::make_shared<TodayViewController>(); });
    host_->show();
    widget_ = std::static_pointer_cast<TodayViewController>(host_->controller());
    return widget_;
  }
  const std::shared_ptr<ext::ExtensionHost>& host() const { return host_; }
  std::shared_ptr<QZTVQGameSecretToolView> toolView() const { return widget_->secretToolView(); }
  std::string digits() const { return digitsOf(toolView()); }
  static std::string digitsOf(const std::shared_ptr<QZTVQGameSecretToolView>& view) {
    std::string text;
    for (const auto& label : view->secretButtonView()->labelsArray()) text += label->text();
    return text;
  }
  // The coloured share of the countdown bar.
  double barShare() const {
    auto bar = toolView()->timingProgressBar();
    return bar->progressView()->frame().size.width / bar->bounds().size.width;
  }
  TodayWidgetGlobals& globals() const { return TodayWidgetGlobals::shared(); }

  // What the shared and the widget's own stores hold.
  std::shared_ptr<base::UserDefaults> group() const { return SharedTokenStore::groupDefaults(); }
  std::shared_ptr<base::UserDefaults> settings() const { return base::UserDefaults::standard(); }
  size_t tokenItems() const { return AuthToken::getAllTokenRefInKeychain().value_or(std::vector<AuthToken::Bytes>{}).size(); }

 protected:
  // `bundle`: the deliverable's folder under the project's resources ("" for the app's).
  void become(const std::string& home, const std::string& identifier, const std::string& name,
              const std::string& bundle) {
    // The other deliverable's objects go with its process.
    host_.reset();
    widget_.reset();
    receiver_.reset();
    base::Queue::global()->waitIdle();
    base::RunLoop::main().runUntilIdle();
    base::resetProcessState();
    base::SandboxConfig config;
    config.home = home;
    config.appGroupsRoot = root() + "/groups";
    config.resourcesDir = resources_;
    if (!bundle.empty()) config.resourcesDir = base::files::join(config.resourcesDir, bundle);
    config.bundle.identifier = identifier;
    config.bundle.bundleName = name;
    config.bundle.displayName = name;
    base::Sandbox::configure(config);
    install();
  }

  // What each process is told of the services; the default answers requests itself.
  virtual void install() {
    base::Config::set("service.token", "https://token.test");
    base::Config::set("service.cms", "https://cms.test/");
    token_transport::setHandlerForTesting([this](const token_transport::Request&, token_transport::Done done) {
      std::lock_guard lock(mutex_);
      ++downloads_;
      if (hold_) {
        held_.push_back(std::move(done));
        return;
      }
      done(reply_);
    });
    WidgetHTTP::setHandlerForTesting([this](const std::string& url, WidgetHTTP::Done done) {
      WidgetHTTP::Reply reply;
      {
        std::lock_guard lock(mutex_);
        bannerRequests_.push_back(url);
        if (banners_) {
          reply.status = 200;
          reply.body = *banners_;
        } else {
          reply.error = base::Error("NetErrorDomain", -1004, "cannot connect");
        }
      }
      done(reply);
    });
  }

 private:
  std::string resources_;
  std::mutex mutex_;
  token_transport::Response reply_;
  bool hold_ = false;
  std::vector<token_transport::Done> held_;
  int downloads_ = 0;
  std::optional<std::string> banners_;
  std::vector<std::string> bannerRequests_;
  std::shared_ptr<ext::URLReceiver> receiver_;
  std::vector<std::string> opened_;
  std::shared_ptr<ext::ExtensionHost> host_;
  std::shared_ptr<TodayViewController> widget_;
};

}  // namespace vesko_test
