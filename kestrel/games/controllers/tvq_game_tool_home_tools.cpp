// The tools home's tools, password strip and game-account actions.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/helpers/fetch_again.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/games/controllers/tvq_sever_reminder_view_controller.h"
#include "kestrel/games/data/game_web_address.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/window/screen.h"

namespace {

using Home = TVQGameToolHomeViewController;

void toolEvent(const std::string& name) { TVQGameStaticsManager::sharedManager()->event(name); }

// A page of another subsystem, by its class name (logged and nothing opens when none is registered).
void pushPage(Home& home, const char* className) {
  if (auto page = makeRoutedPage(className)) home.pushNewController(page);
}

}  // namespace

// ---- Parts ---------------------------------------------------------------------------------

const std::shared_ptr<TVQGameToolMenuView>& TVQGameToolHomeViewController::menuView() {
  if (!menuView_) {
    menuView_ = TVQGameToolMenuView::defaultToolMenuView();
    std::weak_ptr<Home> weak = self();
    menuView_->setMenuIndexDidClicked([weak](const std::shared_ptr<TVQGameToolItem>& tool) {
      if (auto me = weak.lock()) me->didSelectTool(tool);
    });
  }
  return menuView_;
}

const std::shared_ptr<TVQGameSecretToolView>& TVQGameToolHomeViewController::secretToolView() {
  if (!secretToolView_) {
    secretToolView_ = TVQGameSecretToolView::make(
        ui::Rect(0, 0, ui::Screen::main().bounds().width(), TVQGameSecretToolView::kHeight));
    secretToolView_->setBackgroundColor(ui::Color::white(1, 0.8));
    std::weak_ptr<Home> weak = self();
    secretToolView_->setDidClickedGameLockBlock([weak] {
      if (auto me = weak.lock()) me->navigateToGameProtect();
    });
    secretToolView_->setDidSelectedSecretCompletion([weak] {
      auto me = weak.lock();
      if (!me) return;
      TVQGameCommon::checkLoginStatusCompletion(
          [weak](bool logined) {
            auto home = weak.lock();
            if (home && logined) home->navigationToSecretViewController();
          },
          me);
    });
  }
  return secretToolView_;
}

// ---- Tools ---------------------------------------------------------------------------------

void TVQGameToolHomeViewController::didSelectTool(const std::shared_ptr<TVQGameToolItem>& tool) {
  if (!tool) return;
  const long long targetIndex = tool->targetIndex.longLongValue();
  switch (tool->type.longLongValue()) {
    case 2: {
      // Only a web address opens the web page; a script or app address the host sent opens nothing.
      const std::string address = tool->targetUrl.description();
      if (!GameWebAddress::isWebPageAddress(address)) return;
      TVQGameNavigationManager::navigationToWebViewControllerWithURLString(address, tool->name.description(), self());
      return;
    }
    case 1: {
      if (AccountSession::currentIsLogin()) return navigationWithTargetIndex(targetIndex);
      staticsLoginInfo(targetIndex);
      // The tool (a page, the lock or kick question) runs after the login only over the tools
      // home the player sees again.
      ReplyPage::Asker asker(*this);
      TVQGameCommon::checkLoginStatusCompletion(
          [asker, targetIndex](bool logined) {
            if (!logined) return;
            asker.show([targetIndex](ui::ViewController& me) {
              static_cast<Home&>(me).navigationWithTargetIndex(targetIndex);
            });
          },
          self());
      return;
    }
    default: return;
  }
}

void TVQGameToolHomeViewController::navigationWithTargetIndex(long long targetIndex) {
  switch (targetIndex) {
    case Lock: return lockClient();
    case Kick: return exitClient();
    case ServerReminder: return navigationToServerReminder();
    case Scan: return navigationToScanning();
    case Recharge: return UIViewControllerAdditions::showHUD(*this, kRechargeClosedNotice, true);
    case ShakeLottery: return pushPage(*this, page_names::kShakeLottery);
    default: return;
  }
}

void TVQGameToolHomeViewController::staticsLoginInfo(long long targetIndex) {
  switch (targetIndex) {
    case Lock: return toolEvent("LOGIN_FROM_LOCK_PV");
    case ServerReminder: return toolEvent("LOGIN_FROM_GAMEPUSH_PV");
    case Scan: return toolEvent("LOGIN_FROM_QR_PV");
    default: return;
  }
}

void TVQGameToolHomeViewController::navigationToServerReminder() {
  toolEvent("GAMEPUSH_CLICK_COUNT");
  pushNewController(std::make_shared<TVQSeverReminderViewController>());
}

void TVQGameToolHomeViewController::navigationToScanning() {
  toolEvent("QR_LOGIN_COUNT");
  // The scanner offers the bound accounts.
  pushPage(*this, page_names::kScanner);
}

void TVQGameToolHomeViewController::didSelectGameCard(const std::shared_ptr<TVQGameGameInfoItem>& game) {
  if (!game) return;
  TVQGameStaticsManager::sharedManager()->event("GAME", game->game_src.description());
  if (auto page = TVQGameGameDetailViewController::initWithGameInfoItem(game)) pushNewController(page);
}

// ---- The game account's state and actions -------------------------------------------------

void TVQGameToolHomeViewController::forgetStatusOfOtherAccount() {
  if (!statusAccount_ || statusKnown()) return;
  // Nothing is known of the new account's (or nobody's) game account until it is read.
  statusAccount_.reset();
  toolGameStatus_ = 0;
  if (showLockState(currentMenuItem_)) setupMenuViewWithMenuItem(currentMenuItem_);
}

void TVQGameToolHomeViewController::reloadForAccount() {
  if (appearanceState() != ui::AppearanceState::Appeared) return;
  refreshSecretStatus();
  loadNetworkGameStatus();
}

std::shared_ptr<FetchAgain> TVQGameToolHomeViewController::makeAccountRead(const char* name,
                                                                           void (Home::*read)(std::function<void(bool)>)) {
  std::weak_ptr<Home> weak = self();
  return std::make_shared<FetchAgain>(name, [weak, read](FetchAgain::Done done) {
    if (auto me = weak.lock()) ((*me).*read)(std::move(done));
  });
}

const std::shared_ptr<FetchAgain>& TVQGameToolHomeViewController::gameStatusFetch() {
  if (!gameStatusFetch_) gameStatusFetch_ = makeAccountRead("tools game status", &Home::readGameStatus);
  return gameStatusFetch_;
}

void TVQGameToolHomeViewController::loadNetworkGameStatus() {
  forgetStatusOfOtherAccount();
  // Asked now, unless a read is out already (its answer serves this ask too). A read asked again
  // by itself after a failure says nothing more of its own failure.
  statusAskedByTab_ = true;
  gameStatusFetch()->forget();
  gameStatusFetch()->need();
  statusAskedByTab_ = false;
}

void TVQGameToolHomeViewController::readGameStatus(std::function<void(bool got)> done) {
  forgetStatusOfOtherAccount();
  // Nobody logged in has no game account to read.
  if (!AccountSession::currentIsLogin()) return done(true);
  std::weak_ptr<Home> weak = self();
  auto account = AccountSession::currentAccountName();
  const bool askedByTab = statusAskedByTab_;
  TVQGameToolDataSource::shared()->requestGetToolInfoCompletion(
      [weak, account, done, askedByTab](long long status, const std::optional<std::string>& message) {
        auto me = weak.lock();
        if (!me) return done(false);
        // A state of the account that was logged in when it was asked; the new account's is
        // asked now.
        if (AccountSession::currentAccountName() != account) {
          done(false);
          me->gameStatusFetch()->need();
          return;
        }
        const bool failed = status == TVQGameToolDataSource::kFailedStatus;
        me->applyGameStatus(status, failed && !askedByTab ? std::nullopt : message);
        done(!failed);
      });
}

void TVQGameToolHomeViewController::applyGameStatus(long long status, const std::optional<std::string>& message) {
  // A failed read says nothing of the game account: the state last read for it stays. An
  // expired login logs out, and nothing is known then.
  if (status == TVQGameToolDataSource::kLoginExpiredStatus) {
    statusAccount_.reset();
    toolGameStatus_ = status;
  } else if (status != TVQGameToolDataSource::kFailedStatus) {
    statusAccount_ = AccountSession::currentAccountName();
    toolGameStatus_ = status;
  }
  if (status != TVQGameToolDataSource::kMessageStatus && message) {
    UIViewControllerAdditions::showHUD(*this, *message, true);
  }
  if (status == TVQGameToolDataSource::kLoginExpiredStatus) loginOutAccount();
  if (showLockState(currentMenuItem_)) setupMenuViewWithMenuItem(currentMenuItem_);
}

bool TVQGameToolHomeViewController::statusKnown() const {
  return statusAccount_ && AccountSession::currentIsLogin() && statusAccount_ == AccountSession::currentAccountName();
}

bool TVQGameToolHomeViewController::showLockState(const std::shared_ptr<TVQGameMenuItem>& menu) {
  if (!menu || !menu->toolList) return false;
  bool changed = false;
  // The configuration's state is nobody's: the lock tool shows the state read for the current
  // account, or that it is not known.
  const char* state = !statusKnown()                                            ? TVQGameToolMenuViewCell::kUnknownState
                      : toolGameStatus_ == TVQGameToolDataSource::kFrozenStatus ? "1"
                                                                                : "0";
  for (const auto& tool : *menu->toolList) {
    if (!tool || tool->targetIndex.longLongValue() != Lock) continue;
    // A frozen account shows the lock tool's normal (locked) icon, any other its disabled one.
    tool->state = ModelValue(std::string(state));
    changed = true;
  }
  return changed;
}

void TVQGameToolHomeViewController::requestGameStatus(std::function<void(long long)> then,
                                                      std::function<void()> failed) {
  forgetStatusOfOtherAccount();
  if (!AccountSession::currentIsLogin()) {
    if (failed) failed();
    return;
  }
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  auto me = self();
  auto account = AccountSession::currentAccountName();
  TVQGameToolDataSource::shared()->requestGetToolInfoCompletion(
      [me, account, then, failed](long long status, const std::optional<std::string>& message) {
        UIViewControllerAdditions::stopLoadingHUD(*me);
        if (AccountSession::currentAccountName() != account) {
          if (failed) failed();
          return;
        }
        me->applyGameStatus(status, message);
        // Without a state (a failure or an expired login) nothing is offered.
        if (status == TVQGameToolDataSource::kFailedStatus || status == TVQGameToolDataSource::kLoginExpiredStatus) {
          if (failed) failed();
          return;
        }
        then(status);
      });
}

void TVQGameToolHomeViewController::lockClient() {
  toolEvent("LOCK_CLICK_COUNT");
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  // The question is asked only while the tools home is still the page the player sees: a
  // reply after a switch of tab or a page opened over it offers nothing (and frees the tool).
  ReplyPage::Asker asker(*this);
  requestGameStatus(
      [asker, pass](long long status) {
        asker.show(
            [&](ui::ViewController& page) {
              auto& me = static_cast<Home&>(page);
              if (status == TVQGameToolDataSource::kFrozenStatus) {
                me.confirmAction(1, kUnlockQuestion, pass);
              } else {
                me.confirmAction(0, kLockQuestion, pass);
              }
            },
            [&] { pass.release(); });
      },
      [pass] { pass.release(); });
}

void TVQGameToolHomeViewController::exitClient() {
  toolEvent("LETTER_ID_CLICK_COUNT");
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  confirmAction(2, kKickQuestion, pass);
}

void TVQGameToolHomeViewController::confirmAction(long type, const std::string& question, RequestGate::Pass pass) {
  std::weak_ptr<Home> weak = self();
  UIAlertViewAdditions::showAlertViewWithTitle(
      std::string("提示"), question, std::string("取消"), {"确定"}, nullptr,
      [weak, type, pass](long) {
        if (auto me = weak.lock()) me->runAction(type, pass);
      },
      [pass] { pass.release(); }, nullptr);
}

void TVQGameToolHomeViewController::runAction(long type, RequestGate::Pass pass) {
  UIViewControllerAdditions::startLoadingHUD(*this, true);
  auto me = self();
  TVQGameToolDataSource::shared()->requestFunctionWithToolServicesType(
      type, [me, pass](const std::optional<std::string>& message) {
        pass.release();
        UIViewControllerAdditions::stopLoadingHUD(*me);
        if (message) UIViewControllerAdditions::showHUD(*me, *message, true);
        me->loadNetworkGameStatus();
      });
}

void TVQGameToolHomeViewController::loginOutAccount() {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto user = accounts->currentUser();
  if (user && !user->account.isNil()) accounts->logoutCurrentUser();
}

// ---- The password strip ----------------------------------------------------------------------

std::string TVQGameToolHomeViewController::secretStatusText() {
  // Nobody's passport has no binding to tell of.
  if (!AccountSession::currentIsLogin()) return TVQGameSecretToolView::kUnknownStatusText;
  auto manager = TVQAuthTokenManager::sharedManager();
  // Nothing is bound to a token this phone does not have.
  if (!manager->token()) return kUnboundText;
  // A status that could not be read says nothing of the binding: the strip shows what was last
  // read for this account, or that it does not know.
  if (auto read = manager->lastReadStatus()) return read->bound ? kBoundText : kUnboundText;
  return TVQGameSecretToolView::kUnknownStatusText;
}

const std::shared_ptr<FetchAgain>& TVQGameToolHomeViewController::secretStatusFetch() {
  if (!secretStatusFetch_) secretStatusFetch_ = makeAccountRead("tools passport binding", &Home::readSecretStatus);
  return secretStatusFetch_;
}

void TVQGameToolHomeViewController::refreshSecretStatus() {
  secretToolView()->updateSerialNumber(secretStatusText());
  secretStatusFetch()->forget();
  secretStatusFetch()->need();
}

void TVQGameToolHomeViewController::readSecretStatus(std::function<void(bool got)> done) {
  secretToolView()->updateSerialNumber(secretStatusText());
  std::weak_ptr<Home> weak = self();
  auto account = AccountSession::currentAccountName();
  TVQAuthTokenManager::sharedManager()->checkAccountStatus(
      [weak, account, done](bool, bool, bool, bool, std::int32_t status, const TVQAuthTokenManager::Message&) {
        auto me = weak.lock();
        if (!me) return done(false);
        me->secretToolView()->updateSerialNumber(secretStatusText());
        me->secretToolView()->updateSecretView();
        if (AccountSession::currentAccountName() != account) {
          done(false);
          me->secretStatusFetch()->need();
          return;
        }
        // Nobody's passport has nothing to be read again.
        done(!account || status == 0);
      });
}

void TVQGameToolHomeViewController::refreshPasswordIfShown() {
  if (secretToolView_ && secretToolView_->window()) secretToolView_->refreshPwd();
}

void TVQGameToolHomeViewController::navigateToGameProtect() {
  std::weak_ptr<Home> weak = self();
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool logined) {
        auto me = weak.lock();
        if (me && logined) pushPage(*me, page_names::kGameProtection);
      },
      self());
}

void TVQGameToolHomeViewController::navigationToSecretViewController() { pushPage(*this, page_names::kTokenSettings); }
