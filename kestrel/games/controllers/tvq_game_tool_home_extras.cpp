// The tools home's operations that no control of the tab calls: the banner, the account
// manager and recharge entries, the bind tips and the login-token check.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/account_reply.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/recharge/tvq_recharge_controller.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/window/screen.h"

// The banner's pages: the home's banner articles.
class ToolHomeBannerPages : public CycleScrollViewDataSource, public CycleScrollViewDelegate {
 public:
  explicit ToolHomeBannerPages(std::weak_ptr<TVQGameToolHomeViewController> home) : home_(std::move(home)) {}
  // With the home gone, the banner has no pages.
  long numberOfPages() override {
    auto home = home_.lock();
    return home ? static_cast<long>(home->bannerItems().size()) : 0;
  }
  void collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) override {
    auto home = home_.lock();
    if (!home || page < 0 || page >= static_cast<long>(home->bannerItems().size())) return;
    const auto& article = home->bannerItems()[static_cast<size_t>(page)];
    // A null article still gets the placeholder, with an empty URL value.
    UIImageViewAdditions::setImageWithURLString(cell.imageView(), article ? article->litPic : ModelValue(),
                                                ui::Image::named("video_new_item_placeholder"));
  }
  void cycleScrollView(CycleScrollView&, long index) override {
    if (auto home = home_.lock()) home->didSelectBannerAtIndex(index);
  }

 private:
  // Held weakly, so these pages never keep the home alive; a freed home ignores taps.
  std::weak_ptr<TVQGameToolHomeViewController> home_;
};

namespace {

// Set once the bind tips have shown, so they show at most once.
constexpr const char* kToolHomeBindTipsKey = "ShowBindTips";

}  // namespace

// ---- Banner --------------------------------------------------------------------------------

const std::shared_ptr<CycleScrollView>& TVQGameToolHomeViewController::bannerView() {
  if (!bannerView_) {
    const double width = ui::Screen::main().bounds().width();
    // The home keeps bannerPages_, which reaches the home only through the weak pointer from
    // self().
    bannerPages_ = std::make_shared<ToolHomeBannerPages>(self());
    // Placed 220 points down, full screen width and 0.375 of the width tall; a width of 375 gives
    // 140.625.
    bannerView_ = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 220, width, width * 0.375), bannerPages_,
                                                            bannerPages_);
    bannerView_->setBackgroundColor(tableView()->backgroundColor());
    bannerView_->setHidesForSinglePage(true);
  }
  return bannerView_;
}

void TVQGameToolHomeViewController::loadBannerDataSource() {
  std::weak_ptr<TVQGameToolHomeViewController> weak = self();
  TVQAppGameDataSource::shared()->getTvqAppAdListDataSourcesWithRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(nlohmann::json::object(), 1),
      [weak](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>&) {
        auto me = weak.lock();
        if (!me) return;
        // Every reply clears the items first, so a failed reply or one during store review empties
        // the banner.
        me->bannerItems_.clear();
        const auto* articles = result ? std::any_cast<TVQAppGameDataSource::Articles>(&result->dataSource) : nullptr;
        // No pages while the app is in store review.
        if (articles && !TVQGameAppreviewManager::sharedAppreviewManager()->appReviewing()) {
          for (const auto& article : *articles) {
            if (article) me->bannerItems_.push_back(article);
          }
        }
        // The banner reloads in every case, so an emptied list shows too.
        me->bannerView()->reloadData();
      });
}

void TVQGameToolHomeViewController::didSelectBannerAtIndex(long index) {
  // Out-of-range indexes are ignored. An in-range article is taken as non-null, since loading
  // drops null ones.
  if (index < 0 || index >= static_cast<long>(bannerItems_.size())) return;
  const auto& article = bannerItems_[static_cast<size_t>(index)];
  // The event carries the article's title after a fixed prefix.
  TVQGameStaticsManager::sharedManager()->event("BANNER", "3、" + article->title.description());
  openGameBannerArticle(article, self());
}

// ---- Entries -------------------------------------------------------------------------------

void TVQGameToolHomeViewController::navigationToAccountManager() {
  TVQGameStaticsManager::sharedManager()->event("ID_MANGEMENT_BUTTON_CLICK_COUNT");
  pushNewController(makeRoutedPage(page_names::kAccountManager));
}

void TVQGameToolHomeViewController::navigationToRecharge() {
  TVQGameStaticsManager::sharedManager()->event("RECHARGE_CLICK_COUNT");
  pushNewController(std::make_shared<TVQRechargeController>());
}

void TVQGameToolHomeViewController::showBindTips() {
  auto defaults = base::UserDefaults::standard();
  // The flag is saved before the alert shows, so the tips appear at most once even if the alert is
  // cancelled.
  if (defaults->boolForKey(kToolHomeBindTipsKey)) return;
  defaults->setBool(kToolHomeBindTipsKey, true);
  defaults->synchronize();
  std::weak_ptr<TVQGameToolHomeViewController> weak = self();
  UIAlertViewAdditions::showAlertViewWithTitle(
      std::string("琉光密保锁"),
      std::string("琉光密保与帐号绑定后，可更全面的保护您的帐号安全（一台手机只能绑定一个琉光密保锁，如果已绑定，请先解绑）"),
      std::string("取消"), {"开启"}, nullptr,
      [weak](long) {
        // The button index is ignored; the callback runs navigationToSecretViewController only if
        // the home still exists.
        if (auto me = weak.lock()) me->navigationToSecretViewController();
      },
      nullptr, nullptr);
}

void TVQGameToolHomeViewController::checkCurrentUserTokenValid() {
  auto account = AccountSession::currentAccountName();
  auto token = AccountSession::currentLoginToken();
  // No check is made unless a user is logged in with both an account name and a token.
  if (!AccountSession::currentIsLogin() || !account || !token) return;
  // The account is captured so the reply can be matched against whoever is logged in when it
  // arrives. For example, after a switch to another account, a refusal for the old one changes
  // nothing.
  TVQGameUserManager::shareUserManager()->verifyTokenWithAccountName(
      *account, *token, [account](int status, const TVQGameUserManager::Message&) {
        // Only the account that was asked about is logged out.
        if (status == kAccountStatusRefused && AccountSession::currentAccountName() == account) {
          TVQGameUserAccountManager::sharedUserAccountManager()->logoutCurrentUser();
        }
      });
}
