#pragma once
// TodayViewController: the principal controller of the widget VESKO. It finds the
// one-time-password token the widget shares with the app (or provisions one from the token
// service when neither has one yet), hands the password and the seconds left in its period
// to the widget's view, which runs the countdown and asks for the next password when it is
// due, fetches the activity banners from the content-management service, and opens the
// app through its URL scheme: at the scanner, at a banner's target, or at the tools tab.
//
// Main thread only; the token download and the banner reply come back on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/security/token/auth_token.h"
#include "platform/extension/widget_view_controller.h"
#include "vesko/views/qztvq_game_secret_tool_view.h"

class TodayViewController : public ext::WidgetViewController {
 public:
  // Told whether the step gave a password, and the seconds left in its period.
  using TokenBlock = std::function<void(bool succeeded, std::int64_t leftSeconds)>;

  static constexpr double kContentHeight = 104;
  static constexpr const char* kScanURL = "vesko:scanning";
  static constexpr const char* kBannerURL = "vesko://banner";
  static constexpr const char* kToolURL = "vesko://tool";
  // The content-management list of the widget's activities.
  static constexpr const char* kBannerPath = "/api.php?op=tvq_app_api&callback=getTvqAppArticleList&eventId=1173";
  static constexpr double kRequestTimeout = 20;

  TodayViewController();
  ~TodayViewController() override;

  // ---- State -----------------------------------------------------------------------------
  const std::shared_ptr<AuthToken>& token() const { return token_; }
  bool downLoading() const { return downLoading_; }
  // Whether a banner request is under way.
  bool loadingBanners() const { return bannerRequests_ > 0; }
  const std::shared_ptr<QZTVQGameSecretToolView>& secretToolView() const { return secretToolView_; }
  // "活动：<title>" for every banner entry with a title.
  const std::vector<std::string>& bannerDataSource() const { return bannerDataSource_; }
  // The entries behind those titles, as the server sent them.
  const std::vector<nlohmann::json>& dataDictsArray() const { return dataDictsArray_; }

  // ---- Lifecycle -------------------------------------------------------------------------
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Reports new data at once, and fetches nothing.
  void widgetPerformUpdate(UpdateCompletion completion) override;
  // No margins: the widget's view keeps its own.
  ui::EdgeInsets widgetMarginInsets(const ui::EdgeInsets& proposed) override;

  // ---- Token -----------------------------------------------------------------------------
  // Shows the password of the token, loading it first when none is held; without a
  // token, either shows that it was lost or provisions one. The block (may be empty)
  // hears of success with the seconds left; a miss does not call it.
  void downLoadToken(TokenBlock block);
  // Takes the token from the shared serial and key, else from the widget's own copy.
  void loadToken();
  // Keeps a downloaded serial and key, then loads.
  void saveTokenWithSN(const std::string& sn, const AuthToken::Bytes& key);
  // Records the persistent reference of the token's item, then loads.
  void saveToken(const AuthToken::Bytes& reference);

  // ---- Banners ---------------------------------------------------------------------------
  void loadBannerDataSource();

 private:
  void openURL(const std::string& url, std::function<void(bool)> completion = nullptr);
  // Shows the held token's password and hands the seconds left to the block.
  void showPassword(const TokenBlock& block);
  // The download ended; `kept` when it gave a token that is now stored.
  void finishDownload(bool kept);
  // The reply to the banner request at `address`; every address an entry carries is made whole
  // against it before the entry is kept for the app.
  void applyBannerReply(const std::string& body, const std::string& address);

  std::shared_ptr<AuthToken> token_;
  bool downLoading_ = false;
  int bannerRequests_ = 0;
  // Every caller of a download that is under way, told when it ends.
  std::vector<TokenBlock> downloadWaiters_;
  std::shared_ptr<QZTVQGameSecretToolView> secretToolView_;
  std::vector<std::string> bannerDataSource_;
  std::vector<nlohmann::json> dataDictsArray_;
};
