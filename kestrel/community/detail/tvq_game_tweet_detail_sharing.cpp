// The post page's share sheet and what its buttons do: bookmark, report, and for the author
// delete.
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_parts.h"

#include <algorithm>

#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/community/detail/tvq_game_community_complain_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/media/views/vr_photo_browser_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/text.h"
#include "platform/net/image_cache.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace {

using PostPage = TVQGameTweetDetailTableViewController;
using post_page::confirmDelete;
using post_page::deleteRefused;
using post_page::event;
using post_page::isCurrentUser;
using SingleResult = std::shared_ptr<TVQGameNormalHttpResponseResult>;

// The first 25 composed characters of a text longer than 24 UTF-16 units, else the whole text.
std::string shareTitleOf(const std::string& text) {
  // Short texts skip the boundary scan: 24 UTF-16 units hold at most 24 composed characters, so
  // such a text is never cut.
  if (base::text::utf16Length(text) <= 24) return text;
  auto bounds = base::text::composedCharacterBoundaries(text);
  // As the check counts them, there is one boundary per character start plus the end. So 30
  // characters give 31 entries, bounds[25] is where the 26th begins, and the substring keeps
  // exactly 25.
  if (bounds.size() <= 26) return text;  // 25 composed characters or fewer
  return base::text::substring(text, base::Range{0, bounds[25]});
}

}  // namespace

// The pass from ControlRequest::hold on the page keeps a second delete of the post from being
// asked while this one is out; confirmDelete answers a missing pass with kDeleteOutText.
void PostPage::deleteFeedAction() {
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  // The post's delete holds the page: the share sheet opened again before the reply asks nothing.
  confirmDelete(ControlRequest::hold(*this), [weak](RequestGate::Pass pass) {
        auto self = weak.lock();
        if (!self || !self->feedItem) return;
        // The post's channel and author count one post less, on every screen, once it is gone.
        const TVQGameFeedItem& shown = self->detailItem() ? *self->detailItem() : *self->feedItem;
        TVQGameCommunityDataSourceManager::requestDeleteFeedWithFeedID(
            self->feedItem->feedID, [weak, pass](const SingleResult& result, const std::optional<base::Error>&) {
              auto self = weak.lock();
              // A gone page or a refusal frees the pass so the delete can be tried again;
              // deleteRefused also puts the refusal's message in the window.
              if (!self) return pass.release();
              if (deleteRefused(result)) return pass.release();
              self->tellDelegate([&](auto& d) { d.didDeleteFeedItem(self->feedItem); });
              event("DEL_Topic");
              // With a picture browser shown, the leaving starts from the browser's navigation
              // stack, since the browser sits above this page on it.
              auto browser = self->photoBrowserController();
              auto navigation = browser ? browser->navigationController() : self->navigationController();
              if (!navigation) return;
              if (!browser) {
                navigation->popViewController(true);
                return;
              }
              // The browser and the post page under it leave together.
              const auto& stack = navigation->viewControllers();
              // Example: the stack [list, post page, browser] finds the browser at 2 with a post
              // page under it, and pops back to the list. The stack [post page, browser] finds it
              // at 1, and only the browser is popped.
              auto at = std::find(stack.begin(), stack.end(), std::static_pointer_cast<ui::ViewController>(browser));
              if (at != stack.end() && at - stack.begin() >= 2 &&
                  std::dynamic_pointer_cast<PostPage>(*(at - 1))) {
                navigation->popToViewController(*(at - 2), true);
              } else {
                navigation->popViewController(true);
              }
            },
            TVQGameCommunityDataSourceManager::PostPlace::of(shown));
      });
}

void PostPage::reportAction() {
  if (!feedItem) return;
  // The complaint page is opened with type 1 and the post's id as text.
  pushNewController(TVQGameCommunityComplainViewController::initWithType(1, feedItem->feedID.description()));
  event("ReportBTN");
}

void PostPage::moreAction() {
  shareAction();
  event("3dotBTN");
}

void PostPage::shareAction() { shareActionInContainerController(sharedAs<ui::ViewController>()); }

// Needs the loaded post: with only the opener's record, nothing is shown. The comment bar is
// hidden while the sheet is up, and the dismiss block below shows it again unless the page has
// hidden it for good.
void PostPage::shareActionInContainerController(const ui::ViewControllerPtr& container) {
  auto detail = feedDetailItem_;
  if (!detail || !container) return;
  if (bar_) bar_->setHidden(true);
  auto sheet = std::make_shared<TVQGameCommunityShareViewController>();
  sheet->objectType = "feed";
  sheet->objectId = detail->feedID.description();
  const std::string text = detail->feedContent.description();
  if (text.empty()) {
    // A post with no text is titled with its author's name, or with an empty title when the author
    // is missing.
    sheet->setShareTitle(detail->userItem ? detail->userItem->uname.description() : std::string());
    sheet->contentToShare = "这条帖子很精彩，快来看看吧";
  } else {
    sheet->setShareTitle(shareTitleOf(text));
    sheet->contentToShare = "“" + shareTitleOf(text) + "”很精彩，快来看看吧";
  }
  sheet->isMarked = detail->isMark;
  if (detail->attachResourceItem && detail->attachResourceItem->imageItems &&
      !detail->attachResourceItem->imageItems->empty() && detail->attachResourceItem->imageItems->front()) {
    sheet->iconImageUrlString = detail->attachResourceItem->imageItems->front()->url.description();
    // The first picture as the header loaded it, or the one the picture browser shows.
    if (auto bytes = net::ImageCache::shared()->dataFromDisk(*sheet->iconImageUrlString)) {
      sheet->imageToShare = ui::Image::withData(*bytes);
    }
    if (auto browser = photoBrowserController()) {
      if (auto shown = browser->currentImage()) sheet->imageToShare = shown;
    }
  }
  // With neither a cached picture nor a browser picture, the sheet is given the page's view to
  // screenshot.
  if (!sheet->imageToShare) sheet->setScreenShootImageSourceView(view());
  std::weak_ptr<PostPage> weak = sharedAs<PostPage>();
  sheet->onDismissOperationBlock = [weak] {
    auto self = weak.lock();
    // The bar lives in the window, not in the page's view, so it is raised above whatever the
    // sheet left there.
    if (!self || !self->bar_ || self->barHidden_) return;
    self->bar_->setHidden(false);
    if (auto window = self->bar_->superview()) window->bringSubviewToFront(self->bar_);
  };
  sheet->favoriteButtonClickedOperationBlock = [weak] {
    if (auto self = weak.lock()) self->favoriteTweet();
  };
  sheet->reportButtonClickedOperationBlock = [weak] {
    if (auto self = weak.lock()) self->reportAction();
  };
  // Only the post's author gets the delete button.
  if (detail->userItem && isCurrentUser(detail->userItem->uid)) {
    sheet->shouldShowDeleteButton = true;
    sheet->deleteButtonClickedOperationBlock = [weak] {
      if (auto self = weak.lock()) self->deleteFeedAction();
    };
  }
  // share_ keeps the sheet reachable from the page after it is presented.
  share_ = sheet;
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  sheet->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  container->presentViewController(sheet, true);
}
