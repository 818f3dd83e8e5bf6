#pragma once
// What the three log-in pages share: where their notices and waiting indicator stand, the
// reviewer accounts, and the last step of every login (the community user info joins the bound
// accounts, the login screen's navigation controller closes, then the caller hears YES).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/helpers/request_gate.h"
#include "platform/ui/geometry/geometry.h"

namespace ui {
class ViewController;
}

namespace TVQLoginRoad {

using Handler = std::function<void(bool logined)>;

inline constexpr const char* kExpiredMessage = "您的登入状态已过期，请重新登录!";

// The point the raised notices and the waiting indicator are moved up by: 40 points on a phone
// of resolution class 2, else 0.
ui::Point raisedPoint();
// A notice moved up by raisedPoint(); nothing for an empty message.
void showRaised(ui::ViewController& page, const std::optional<std::string>& message);
// A centred notice of a failure: its message, or "网络不给力" when it has none.
void showCentred(ui::ViewController& page, const std::optional<std::string>& message);
void startWaiting(ui::ViewController& page);
void stopWaiting(ui::ViewController& page);

// The store reviewers' names: the setting "login.review_accounts" (names separated by ","),
// by default these two.
inline constexpr const char* kDefaultReviewAccounts = "morqlabevinduk4,morqlabevinduk7";
// Whether the account and the password both equal one of the reviewers' names.
bool isReviewerAccount(const std::string& account, const std::string& password);

// The account's lower-cased name without spaces, carriage returns and line feeds.
std::string typedAccount(const std::string& text);

// Fetches the community user info of the logging-in account with its stored token; on success
// the user joins the bound accounts (current when nobody was), `afterJoin` runs, the
// presented navigation controller of `page` closes and the handler gets YES once it has gone.
// On failure the waiting indicator goes and the reason is shown; the page stays. `road` is the
// hold of the control that started the login: it lasts until this step ends, so that neither
// the button nor a Return key sends the login again while it finishes.
void finishLogin(const std::shared_ptr<ui::ViewController>& page, RequestGate::Pass road, Handler handler,
                 std::function<void()> afterJoin = nullptr);

}  // namespace TVQLoginRoad
