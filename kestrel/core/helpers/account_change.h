#pragma once
// A change of the current account, whatever made it: a login by any road (the first-run sheet's
// prompt, the personal tab, a page's login gate, a web page's bridge), a switch (the account page,
// the QR-code scanner), a logout. The accounts say it once, where the current user is set; every
// screen that shows an account's state hears it and reads that state again for the new account,
// so that each way to a login ends in the same reads whatever the login screen was presented
// over (a login over a see-through sheet gives the page under it no appearance of its own).
//
// It is told on the next turn of the main run loop, once the change has settled (a login's user
// is in the bound list by then), and outside the reply that made it: each screen hears it as its
// own code, so that what its reads show later is its own, shown over it alone.
//
//   AccountChange::post();                                        // by the accounts
//   AccountChange::observe(page, [](ui::ViewController& page) {...});  // a screen that reads
//
// Main thread only.
#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

namespace AccountChange {

inline constexpr const char* kAccountChangedNotification = "kestrel.accountChanged";

// Says that the current account changed; several changes in one turn are told once.
void post();

// Calls `changed` with the page, as the page's own code, after each change of the current account
// for as long as the page lives (its registration ends with it).
void observe(const std::shared_ptr<ui::ViewController>& page, std::function<void(ui::ViewController& page)> changed);

}  // namespace AccountChange
