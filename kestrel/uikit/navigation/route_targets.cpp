/*
 * Creates other subsystems' pages by class name through the class registry and hands each what it
 * needs. Every maker goes through makePage, which logs a name with no registered class and returns
 * null. The post and profile makers also return null when the created page does not implement
 * their target interface, and pass the item or uid only after that cast succeeds.
 */
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/page_names.h"

#include "platform/base/class_registry.h"
#include "platform/base/log.h"

namespace {

template <class Page>
std::shared_ptr<Page> makePage(const std::string& className) {
  auto page = base::ClassRegistry::create<Page>(className);
  if (!page) base::log::error("router", "no page class registered as " + className + "; nothing opens");
  return page;
}

}  // namespace

ui::ViewControllerPtr makeRoutedPage(const std::string& className) { return makePage<ui::ViewController>(className); }

std::shared_ptr<TVQGameChannelDetailTableViewController> TVQGameChannelDetailTableViewController::initWithChannelItem(
    std::shared_ptr<TVQGameChannelItem> item) {
  auto page = makePage<TVQGameChannelDetailTableViewController>(page_names::kChannelDetail);
  if (page) page->channelItem = std::move(item);
  return page;
}

ui::ViewControllerPtr makePostPage(std::shared_ptr<TVQGameFeedItem> item,
                                   std::weak_ptr<TVQGameTweetDetailTableViewControllerDelegate> delegate) {
  auto page = makePage<ui::ViewController>(page_names::kPostDetail);
  // The cast also yields null for a null page, so this one check covers both a missing class and a
  // class that lacks the target.
  auto target = std::dynamic_pointer_cast<TVQGamePostPageTarget>(page);
  if (!target) return nullptr;
  target->showPost(std::move(item), std::move(delegate));
  return page;
}

ui::ViewControllerPtr makeUserProfilePage(const std::string& uid) {
  auto page = makePage<ui::ViewController>(page_names::kUserProfile);
  auto target = std::dynamic_pointer_cast<TVQGameUserProfilePageTarget>(page);
  if (!target) return nullptr;
  target->showUser(uid);
  return page;
}
