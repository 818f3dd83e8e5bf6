#pragma once
// Whom a reply belongs to. A request takes the scope of the code that sends it (the page the
// player acted on, the app's installed default otherwise) and its reply runs inside it, as does
// the work that reply queues on the main run loop, a timer or a queue: a reply's alert 0.3 s later
// is still the reply's. What shows itself to the player (an alert, a presented or pushed page, a
// view over a window, a sound) asks `mayReachUser` first and is dropped when a reply's scope no
// longer reaches the player (its page gone from view, its account no longer the current one).
// The code that runs at once in a page (its lifecycle, a touch on it) is scoped but not held
// back: only what comes back later is.
//
// A scope is per thread: queued work carries the scope it was queued in. Work that belongs to
// nobody (a shared animation clock, a service of the whole app such as the push channel) runs
// `Detached`: its requests, and what they queue, take no scope, not even the default.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace base {

class ReplyScope : public std::enable_shared_from_this<ReplyScope> {
 public:
  virtual ~ReplyScope() = default;

  // Whether what a reply of this scope shows may reach the player now.
  virtual bool reachesUser() const = 0;
  // The scope a request sent now inside this one carries (by default this one): a page's own
  // scope renews the account to the one current when the request leaves.
  virtual std::shared_ptr<ReplyScope> forRequest() { return shared_from_this(); }

  // The account the scope's work is for, when it is an account's (a name; none inside: nobody
  // logged in). A reply's follow-ups (the requests it sends, the work it starts) go on for that
  // account, whichever is current by then.
  struct Account {
    std::optional<std::string> name;
  };
  virtual std::optional<Account> account() const { return std::nullopt; }
  // An account was made current inside the running reply (a login answered): the rest of the
  // reply's work, and what that work sends, is the new account's.
  static void accountMadeCurrent(const std::optional<std::string>& name);

  // The running code's scope, or null; whether it is a reply's (held back) or code that runs at
  // once.
  static std::shared_ptr<ReplyScope> current();
  static bool isReply();

  // The scope a request sent now carries: the current one's, else the installed default's (the
  // page the player sees), else none (and none in detached code).
  static std::shared_ptr<ReplyScope> ofRequest();
  // The default of requests sent outside any scope (wiring: it outlives process-state resets).
  static void setDefault(std::function<std::shared_ptr<ReplyScope>()> make);

  // Whether what the running code shows may reach the player: outside a reply, always; inside
  // one, while its scope reaches the player (or a shown thing that passed is showing its parts).
  static bool mayReachUser();

  // Where the running code stands (its scope, whether a reply's, whether detached), kept to run
  // later code there.
  struct Snapshot {
    std::shared_ptr<ReplyScope> scope;
    bool reply = false;
    bool detached = false;
    static Snapshot now();
    // Whether later code run from here stands anywhere else than code run from nowhere.
    bool matters() const { return scope || detached; }
  };
  // Where the reply of a request sent now runs: in `ofRequest`, or detached when the request was.
  static Snapshot ofReply();

  // Code run inside a scope; the outer one comes back at the end.
  class Entered {
   public:
    Entered(std::shared_ptr<ReplyScope> scope, bool reply) : Entered(Snapshot{std::move(scope), reply, false}) {}
    explicit Entered(Snapshot snapshot);
    ~Entered();
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

   private:
    Snapshot outer_;
  };
  // Code that belongs to no scope (and is never held back).
  class Detached : public Entered {
   public:
    Detached() : Entered(Snapshot{nullptr, false, true}) {}
  };
  // A shown thing that passed `mayReachUser` shows its own parts (a page's view on the window)
  // without asking again.
  class Passed {
   public:
    Passed();
    ~Passed();
    Passed(const Passed&) = delete;
    Passed& operator=(const Passed&) = delete;
  };

  // The block run later where it was queued (itself when that is nowhere).
  static std::function<void()> carried(std::function<void()> block);
  // The callback of a request sent now, run as its reply (in `ofReply`): for a request that is
  // no HTTP operation (a websocket's answer, a session's opening).
  template <class... Args>
  static std::function<void(Args...)> asReply(std::function<void(Args...)> callback) {
    auto at = ofReply();
    if (!at.matters() || !callback) return callback;
    return [at = std::move(at), callback = std::move(callback)](Args... args) {
      Entered entered(at);
      callback(std::forward<Args>(args)...);
    };
  }

 protected:
  // The scope's work is `name`'s from now on (scopes with an account take it).
  virtual void takeAccount(const std::optional<std::string>& /*name*/) {}
};

}  // namespace base
