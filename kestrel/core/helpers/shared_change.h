#pragma once
// A change to what several screens show (a player followed, an account's profile), said once
// by the call that makes it: when its reply confirms the change, the call posts it for the
// account that asked, whatever page is shown by then or gone, and every screen that shows it
// takes it in (at once, so it is right when the player comes back to it). A page's own reply
// stays the page's (see kestrel/core/helpers/reply_page.h); what it changed for everyone goes
// through here.
//
//   SharedChange::post(SharedChange::Kind::Follow, uid, "1");               // in the call's reply
//   SharedChange::observe(page, SharedChange::Kind::Follow, [](Page& p, const SharedChange::Change& c) {...});
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SharedChange {

inline constexpr const char* kSharedChangeNotification = "kestrel.sharedChange";

enum class Kind {
  Follow,   // key: the followed player's uid; value "1" followed, "0" not
  Profile,  // key: the account whose nickname, gender or birthday changed; value: the nickname
};

struct Change {
  Kind kind;
  std::string key;
  std::string value;
  // The account the change was asked for (nothing: nobody logged in).
  std::optional<std::string> account;
};

// Posts the change for the account the running reply was asked for (the current one outside
// a reply).
void post(Kind kind, std::string key, std::string value);

// Calls `apply` with each change of the kind made for the current account, for as long as the
// owner lives (its registration ends with it).
void observe(const std::shared_ptr<void>& owner, Kind kind, std::function<void(const Change&)> apply);

}  // namespace SharedChange
