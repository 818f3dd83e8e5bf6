#include "platform/ui/controllers/page_reply_scope.h"

#include <utility>

namespace ui {

namespace {

PageReplyScope::Maker& pageReplyScopeMaker() {
  static PageReplyScope::Maker make;
  return make;
}

}  // namespace

void PageReplyScope::install(Maker make) { pageReplyScopeMaker() = std::move(make); }

std::shared_ptr<PageReplyScope> PageReplyScope::make(const std::shared_ptr<ViewController>& page) {
  const auto& make = pageReplyScopeMaker();
  return make ? make(page) : nullptr;
}

PageReplyScope::AsPage::AsPage(const std::shared_ptr<ViewController>& page) : entered_(make(page), false) {}

std::shared_ptr<PageReplyScope> PageReplyScope::replyScope() {
  if (!base::ReplyScope::isReply()) return nullptr;
  return std::dynamic_pointer_cast<PageReplyScope>(base::ReplyScope::current());
}

std::shared_ptr<ViewController> PageReplyScope::replyPage() {
  auto scope = replyScope();
  return scope ? scope->page() : nullptr;
}

}  // namespace ui
