#pragma once
// A reply's scope that is a page's (see platform/base/reply_scope.h): what the player did on a
// page, and what the page does as it loads and appears, is that page's; the requests it sends
// carry the page, and their replies reach the player only while the app says the page still
// reaches them (the app installs how scopes are made: by default a page's scope always does).
// A page popped from a reply pops the page that asked, wherever it stands in its stack.
#include <functional>
#include <memory>

#include "platform/base/reply_scope.h"

namespace ui {

class ViewController;

class PageReplyScope : public base::ReplyScope {
 public:
  explicit PageReplyScope(std::weak_ptr<ViewController> page) : page_(std::move(page)) {}
  std::shared_ptr<ViewController> page() const { return page_.lock(); }
  bool reachesUser() const override { return true; }
  // Code that closed its own page (popped or dismissed it) goes on for the page it uncovered: a
  // notice that says why it left, or the request it sends next, belongs there.
  void handTo(const std::shared_ptr<ViewController>& page) { page_ = page; }
  // Hands the running scope on to what `uncovered` shows when its page is `leaving` or inside it.
  static void leave(const std::shared_ptr<ViewController>& leaving, const std::shared_ptr<ViewController>& uncovered);

  // How a page's scope is made (null: the page the player sees); the app installs it (wiring:
  // it outlives process-state resets). Without it pages have no scope.
  using Maker = std::function<std::shared_ptr<PageReplyScope>(const std::shared_ptr<ViewController>& page)>;
  static void install(Maker make);
  static std::shared_ptr<PageReplyScope> make(const std::shared_ptr<ViewController>& page);

  // The page's own code runs inside its scope (not held back).
  class AsPage {
   public:
    explicit AsPage(const std::shared_ptr<ViewController>& page);
   private:
    base::ReplyScope::Entered entered_;
  };

  // The page a reply running now was asked from, when it runs inside a page's scope.
  static std::shared_ptr<ViewController> replyPage();
  static std::shared_ptr<PageReplyScope> replyScope();
  // The running code's page scope, a reply's or not.
  static std::shared_ptr<PageReplyScope> running();

 private:
  std::weak_ptr<ViewController> page_;
};

}  // namespace ui
