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
// Main thread only.
#include <functional>
#include <memory>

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

}  // namespace ReplyPage
