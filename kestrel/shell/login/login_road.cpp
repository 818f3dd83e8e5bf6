/*
 * Holds the helpers shared by the login pages: where notices and the waiting indicator stand, the
 * reviewer check, account clean-up, and finishLogin. finishLogin asks for the community user info
 * of loginingUser's account. On success it adds the user to the bound accounts, sets the push
 * alias, runs afterJoin and stops the waiting indicator. It then dismisses the presented screen,
 * and only after that calls the handler with true and reports the login mission. The pass is
 * captured in the reply callback and released at its start, so no new login can begin until the
 * reply arrives.
 */
#include "kestrel/shell/login/login_road.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/device/uidevice_additions.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/config.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/screen.h"

namespace TVQLoginRoad {

ui::Point raisedPoint() {
  // For example, a PhoneHigh device with a 375-point-wide screen gives (187.5, 40). Every other
  // resolution gives (187.5, 0).
  double offset = UIDeviceResolutions::currentResolution() == ui::DeviceResolution::PhoneHigh ? 40 : 0;
  return ui::Point(ui::Screen::main().bounds().width() / 2, offset);
}

void showRaised(ui::ViewController& page, const std::optional<std::string>& message) {
  // Both nullopt and an empty string show nothing.
  if (!message || message->empty()) return;
  UIViewControllerAdditions::showHUD(page, *message, true, raisedPoint());
}

void showCentred(ui::ViewController& page, const std::optional<std::string>& message) {
  // A failure without words of its own is still said.
  UIViewControllerAdditions::showHUD(page, failureText(message.value_or("")), true);
}

void startWaiting(ui::ViewController& page) {
  UIViewControllerAdditions::startLoadingHUDWithText(page, "", true, raisedPoint());
}

void stopWaiting(ui::ViewController& page) { UIViewControllerAdditions::stopLoadingHUD(page); }

bool isReviewerAccount(const std::string& account, const std::string& password) {
  // The account must be non-empty and equal the password: "abc"/"abc" goes on to the name check,
  // while "abc"/"abd" returns false at once.
  if (account.empty() || account != password) return false;
  // Commas are put around both the list and the account so that only whole names match. The list
  // "a1,a2" becomes ",a1,a2,", and ",a1," is found in it while ",a," is not.
  std::string names = "," + base::Config::get("login.review_accounts", kDefaultReviewAccounts) + ",";
  return names.find("," + account + ",") != std::string::npos;
}

std::string typedAccount(const std::string& text) {
  std::string kept;
  for (char c : text) {
    // Only space, CR and LF are dropped. Tabs and other whitespace stay, and the result is then
    // passed to lowercaseAccount.
    if (c != ' ' && c != '\r' && c != '\n') kept += c;
  }
  return TVQGameUserManager::lowercaseAccount(kept);
}

void finishLogin(const std::shared_ptr<ui::ViewController>& page, RequestGate::Pass road, Handler handler,
                 std::function<void()> afterJoin) {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto logining = accounts->loginingUser();
  // With nobody logging in, an empty account is requested.
  std::string account = logining ? logining->account.description() : std::string();
  // A weak pointer, so a pending reply does not keep the page alive.
  std::weak_ptr<ui::ViewController> weak = page;
  TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
      account,
      [weak, road, handler = std::move(handler), afterJoin = std::move(afterJoin)](
          const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        // The road ends here either way: the page stays for another try, or it closes.
        road.release();
        // The pass is already released above, so a page that has closed still frees the gate.
        auto page = weak.lock();
        if (!page) return;
        std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user;
        // A user is only taken from a result that succeeded and whose object holds "data". If the
        // translation yields no model, the failure branch below runs as well.
        if (result && result->succeed && result->originResponseObject &&
            result->originResponseObject->is_object() && result->originResponseObject->contains("data")) {
          user = TranslatorHelper::translateModelFromJSON<TVQGameChannelUserProfileChannelUserInfoModel>(
              (*result->originResponseObject)["data"], "TVQGameChannelUserProfileChannelUserInfoModel");
        }
        if (!user) {
          stopWaiting(*page);
          // Error code -90001 shows kExpiredMessage instead of the server's own message.
          if (result && result->errorcode.longLongValue() == -90001) {
            showCentred(*page, std::string(kExpiredMessage));
          } else {
            // With no result at all, nullopt reaches showCentred, which falls back to
            // failureText's text.
            showCentred(*page, result ? result->message.text() : std::nullopt);
          }
          return;
        }
        TVQGameUserAccountManager::sharedUserAccountManager()->addUsetItem(user);
        // The account is current only now: its alias goes to the push service with its token.
        TVQPushManager::setupAlias();
        if (afterJoin) afterJoin();
        stopWaiting(*page);
        // The navigation controller holding the page is closed; a page outside one closes itself.
        std::shared_ptr<ui::ViewController> modal = page->navigationController();
        if (!modal) modal = page;
        // Every way in ends here (password, reviewer, phone binding, SMS check): once the
        // screen has gone the caller hears YES, then the login's mission is reported.
        auto done = [handler]() {
          if (handler) handler(true);
          TVQTaskManager::doTaskWithActionName("custom_dunmarsh_login");
        };
        // If the screen was never presented, done runs at once, so the handler still hears YES.
        if (modal->presentingViewController()) {
          modal->dismissViewController(true, done);
        } else {
          done();
        }
      },
      false);
}

}  // namespace TVQLoginRoad
