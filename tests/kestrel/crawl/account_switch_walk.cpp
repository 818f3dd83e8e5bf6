// The account-switch walk, over the crawler's stops, after the walk-away check (which logs the
// device's second account in). For each stop, opened anew for the first account: the player goes
// to another tab, the second account becomes current (as the account page's row makes it), and
// the player comes back to the stop's tab; once the page has settled (its loads, network and
// stored, answered and nothing on it moving), the page shown is judged against the same stop
// opened anew for the second account:
// - a page whose words (labels, buttons, fields and the rows of its lists, what redraws by design
//   and the lists' paging notices aside) are the same for both accounts shows no account's state, and passes;
// - a page that differs between two openings for the same account changes by itself (a list in a
//   new order at each load) and is not judged;
// - any other page must show, once back, the words it shows opened for the second account: else
//   it still shows the first account's state (a chosen server, a bell, a switch), and whatever
//   the player taps there acts on the second account from the first one's state, and the walk
//   fails.
// A stop presented over the tabs is not walked (its page covers them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/store/object_cache.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace crawl {

std::string currentAccount() {
  auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  return user ? user->account.description() : std::string();
}

bool switchTo(const std::string& account) {
  auto manager = TVQGameUserAccountManager::sharedUserAccountManager();
  for (const auto& user : manager->usersArray()) {
    if (!user || user->account.description() != account) continue;
    bool switched = false;
    manager->switchCurrentUser(user, [&switched](bool ok) { switched = ok; });
    if (switched) TVQAuthTokenManager::sharedManager()->reloadCurrentSesstionID();
    return switched;
  }
  return false;
}

void waitForStoredReads() {
  for (int round = 0; round < 3; ++round) {
    if (auto cache = CacheHelper::sharedCache()) cache->queue()->waitIdle();
    if (base::RunLoop::main().runUntilIdle() == 0) break;
  }
}

namespace {
namespace account_switch_walk {

// The most rounds of answers (each may ask the next) a page is given to settle.
constexpr int kMostSettleRounds = 5;

// The words a page shows, in the order of its view tree: the labels', buttons' and fields' texts,
// without what redraws by design or moves (a countdown, a password, a carousel).
// A list's paging notices are left out too: its pull-down header and its load-more footer
// ("加载完毕"), which shows or hides as the list's content and frame settle, tell the list's paging
// and no account's state (the rows themselves are judged).
void shownWords(const ui::View& view, std::vector<std::string>& out) {
  if (view.isHidden() || view.alpha() <= 0) return;
  if (view.layer()->redrawsByDesign() || !view.layer()->animationKeys().empty()) return;
  if (dynamic_cast<const LoadMoreView*>(&view) || dynamic_cast<const ui::RefreshView*>(&view)) return;
  if (auto label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) out.push_back(label->text());
  if (auto button = dynamic_cast<const ui::Button*>(&view)) {
    if (auto title = button->currentTitle(); title && !title->empty()) out.push_back(*title);
  }
  if (auto field = dynamic_cast<const ui::TextField*>(&view); field && !field->text().empty()) out.push_back(field->text());
  for (const auto& sub : view.subviews()) shownWords(*sub, out);
}

// The page the player sees on the selected tab, or null when a page is presented over the tabs.
ui::ViewControllerPtr shownPage(AppDelegate& app) {
  auto tabs = app.tabBarController();
  if (!tabs || tabs->presentedViewController()) return nullptr;
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  return stack ? stack->topViewController() : tabs->selectedViewController();
}

struct Look {
  ui::ViewControllerPtr page;
  std::vector<std::string> words;
};

// Whether anything under the view is still moving (a cell fading in, a list's inset sliding).
bool moving(const ui::View& view) {
  if (view.isHidden()) return false;
  if (!view.layer()->redrawsByDesign() && !view.layer()->animationKeys().empty()) return true;
  return std::any_of(view.subviews().begin(), view.subviews().end(), [](const auto& sub) { return moving(*sub); });
}

// The page shown once it has settled: its loads answered, from the network and from the stored
// copies (read on the cache's queue in real time), what those answers asked next answered too,
// and what they set moving at rest.
Look lookNow(AppDelegate& app) {
  for (int round = 0; round < kMostSettleRounds; ++round) {
    const bool quiet = waitForQuiet();
    waitForStoredReads();
    letTimePass(0.6);
    waitForStoredReads();
    auto page = shownPage(app);
    if (quiet && waitForQuiet() && base::RunLoop::main().runUntilIdle() == 0 &&
        !(page && page->isViewLoaded() && moving(*page->view()))) {
      break;
    }
  }
  Look out;
  out.page = shownPage(app);
  if (out.page && out.page->isViewLoaded()) shownWords(*out.page->view(), out.words);
  return out;
}

// The first place two looks differ, in the check's words ("" when they agree).
std::string difference(const Look& expected, const Look& got) {
  if (!expected.page || !got.page) return "no page";
  const auto& expectedPage = *expected.page;
  const auto& gotPage = *got.page;
  if (typeid(expectedPage) != typeid(gotPage)) return "another page";
  for (size_t i = 0; i < std::max(expected.words.size(), got.words.size()); ++i) {
    const std::string want = i < expected.words.size() ? expected.words[i] : "nothing";
    const std::string have = i < got.words.size() ? got.words[i] : "nothing";
    if (want != have) return "\"" + have + "\" where it shows \"" + want + "\"";
  }
  return {};
}

}  // namespace account_switch_walk
}  // namespace

void DeadControlsTest::accountSwitchWalk(const std::vector<Stop>& stops) {
  using namespace account_switch_walk;
  const std::string first = currentAccount();
  if (first.empty() || first == kOtherAccount) return;
  // Without the second account (the walk away logs it in) there is nothing to switch to.
  const auto& users = TVQGameUserAccountManager::sharedUserAccountManager()->usersArray();
  if (std::none_of(users.begin(), users.end(), [](const auto& user) { return user && user->account.description() == kOtherAccount; })) {
    ADD_FAILURE() << "the account-switch walk has no second account";
    return;
  }
  size_t judged = 0;
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.name);
    if (currentAccount() != first) switchTo(first);
    if (!openStop(stop)) continue;
    const Look before = lookNow(*app_);
    auto tabs = app_->tabBarController();
    if (!before.page || !tabs) continue;  // presented over the tabs
    // The walk: another tab, the other account, the stop's tab again.
    const long tab = tabs->selectedIndex();
    tabs->setSelectedIndex(tab == 0 ? 3 : 0);
    letTimePass(Crawler::kTapTime);
    const bool switched = switchTo(kOtherAccount);
    EXPECT_TRUE(switched);
    letTimePass(Crawler::kTapTime);
    tabs->setSelectedIndex(tab);
    letTimePass(Crawler::kTapTime);
    const Look back = lookNow(*app_);
    // The same stop opened anew for the other account, twice.
    const Look fresh = openStop(stop) ? lookNow(*app_) : Look{};
    const Look again = openStop(stop) ? lookNow(*app_) : Look{};
    switchTo(first);
    const bool showsAccount = !difference(before, fresh).empty();
    const bool steady = difference(fresh, again).empty();
    std::printf("  %s: %s\n", stop.name.c_str(),
                !showsAccount ? "the same for both accounts" : !steady ? "changes by itself, not judged" : "judged");
    if (!showsAccount || !steady) continue;
    ++judged;
    const std::string change = back.page != before.page ? "no longer the page shown" : difference(fresh, back);
    if (!change.empty()) {
      ADD_FAILURE() << "shown again for " << kOtherAccount << ", " << stop.name << " shows " << change << " opened for "
                    << kOtherAccount;
    }
  }
  std::printf("  account-switch walk: %zu pages judged\n", judged);
}

}  // namespace crawl
