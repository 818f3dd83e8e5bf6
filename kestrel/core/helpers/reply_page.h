#pragma once
// Where a reply may show a page, an alert or a sheet: only over the page that asked, and only
// while the player still sees it. A page pushed, presented or alerted from a request's reply
// goes through here; when the player has moved on (another tab, a page pushed or presented
// over it, the page gone) the reply's page is dropped and its `dropped` block ends what the
// request started (a spinner, a held control).
//
//   auto asker = ReplyPage::Asker(*this);          // when the request leaves
//   send(..., [asker](...) {
//     asker.show([&](ui::ViewController& page) { push(page, ...); }, [&] { stopSpinner(); });
//   });
//
// A page's requests need none of this to keep their replies in place: every request a page
// sends (from its load, its appearing, a touch on it, a timer it started) carries the page and
// the account current then (`Scope`), and its reply's alerts, pages, notices over the window and
// sounds are dropped by themselves once the player has moved on or switched accounts; a pop from
// a reply pops the page that asked. What an `Asker` adds is the `dropped` block.
//
// Only what a reply shows is the page's. What it changes for other screens (a post deleted, a
// follow, a bookmark, a count) is said with SharedChange (kestrel/core/helpers/shared_change.h)
// before the reply looks for its page, so a page gone by then drops the showing alone.
//
// Main thread only.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestrel/core/common/account_session.h"
#include "platform/ui/controllers/page_reply_scope.h"

namespace ui {
class ViewController;
}  // namespace ui

namespace ReplyPage {

// The page the player sees in the key window: from the window's root, what is presented over
// it, the tab bar's selected tab and the navigation controller's top page, as far as they lead
// (null when no window is key or its root is no controller).
std::shared_ptr<ui::ViewController> visibleTop();

// Whether the page is the one the player sees: it has appeared in the key window and nothing
// is presented over it or its containers. A page inside a container (a pager's tab) counts
// while its container shows it.
bool isVisibleTop(const ui::ViewController& page);

// The page a request was asked from, held weakly.
class Asker {
 public:
  Asker() = default;
  explicit Asker(ui::ViewController& page);
  // The page the player sees now (what a request asked without a page of its own records).
  static Asker visible();

  // Runs `show` with the page while it is still the visible top page; else runs `dropped`
  // (when given). Whether it was shown.
  bool show(const std::function<void(ui::ViewController& page)>& show,
            const std::function<void()>& dropped = nullptr) const;
  std::shared_ptr<ui::ViewController> page() const { return page_.lock(); }

 private:
  std::weak_ptr<ui::ViewController> page_;
};

// The account of a scope's work: the one asked for, or the one a login in its reply made current.
class ScopeAccount {
 public:
  explicit ScopeAccount(AskedAccount account) : account_(std::move(account)) {}
  AskedAccount get() const;
  void set(const std::optional<std::string>& name);

 private:
  mutable std::mutex mutex_;
  AskedAccount account_;
};

// A page's scope: its reply reaches the player while the page is the visible top page and the
// account it was asked for is the current one. A request sent from the page's own code (not a
// reply) takes the account current when it leaves.
class Scope : public ui::PageReplyScope {
 public:
  Scope(const std::shared_ptr<ui::ViewController>& page, AskedAccount account)
      : ui::PageReplyScope(page), account_(std::move(account)) {}
  bool reachesUser() const override;
  std::shared_ptr<base::ReplyScope> forRequest() override;
  std::optional<Account> account() const override { return Account{account_.get().account()}; }

 protected:
  void takeAccount(const std::optional<std::string>& name) override { account_.set(name); }

 private:
  ScopeAccount account_;
};

// An account's own work outside any page (a post on its way after its composer closed): what its
// replies show reaches the player while that account is current.
class AccountScope : public base::ReplyScope {
 public:
  explicit AccountScope(AskedAccount account) : account_(std::move(account)) {}
  bool reachesUser() const override { return account_.get().isCurrent(); }
  std::optional<Account> account() const override { return Account{account_.get().account()}; }

 protected:
  void takeAccount(const std::optional<std::string>& name) override { account_.set(name); }

 private:
  ScopeAccount account_;
};

// Whether the account the running reply was asked for is the current one (outside a reply, yes);
// the page a reply may change: the page while it is, else nothing (a reply of another account changes nothing shown; its spinner and
// holds are the caller's to end first). Outside a reply, the page.
inline bool askedAccountIsCurrent() { return AskedAccount().isCurrent(); }
template <typename Page>
std::shared_ptr<Page> forReply(const std::weak_ptr<Page>& page) {
  return askedAccountIsCurrent() ? page.lock() : nullptr;
}

// Makes every page's requests carry their page and account (the shell does it at start-up with
// the account session; wiring, not state).
void installScopes();

}  // namespace ReplyPage
