// The tour's stops for publishing: the composer with text, emoticons, three pictures and a clip
// (over the emoticon keyboard, the picture panel and the voice panel); the upload notice; the
// draft box (browsing and editing); the comment bar under a post's page, collapsed, on the
// keyboard and with its tool home.
#include <cstdio>

#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/files.h"
#include "platform/ui/components/status_bar_notice.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"
#include "services/kestrel_services.h"

namespace kestrel_program {

namespace {

std::shared_ptr<TVQGameTweetItem> tourDraft(const std::string& id, const std::string& text, const std::string& picture,
                                            bool clip) {
  auto item = std::make_shared<TVQGameTweetItem>();
  item->tweetID = id;
  item->targetID = "1";
  item->text = text;
  if (!picture.empty()) {
    auto bytes = base::files::read(base::files::join(base::files::join(services::defaultSeedDir(), "media"), picture));
    if (bytes) item->images = std::vector<std::shared_ptr<TDUploadServiceItem>>{TDUploadServiceItem::uploadServiceItemWithData({bytes->begin(), bytes->end()}, picture)};
  }
  if (clip) {
    auto wav = kit_samples::voiceClip(3);
    item->audioItem = std::make_shared<TDUploadServiceItem>();
    item->audioItem->data.assign(wav.begin(), wav.end());
  }
  return item;
}

}  // namespace

bool tourPublishingScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation) return false;
  bool ok = true;

  // The composer of a post in channel 1 as its writer sees it: text with emoticons over the
  // emoticon keyboard, then the three photos picked, then the clip recorded.
  auto composer = std::make_shared<TVQGamePostTweetViewController>();
  composer->targetID = "1";
  auto sheet = std::make_shared<TVQBaseNavigationController>(composer);
  if (!navigation->presentViewController(sheet, false)) {
    auto shown = navigation->presentedViewController();
    std::fprintf(stderr, "kestrel: the tour's composer cannot be shown: %s is still presented\n",
                 shown ? shown->className().c_str() : "another page");
    return false;
  }
  settle(0.5);
  kit_samples::fillComposer(*composer);
  settle(0.5);
  auto openPanel = [&](long index) {
    auto toolbar = composer->keyBoardToolBar();
    if (!toolbar) {
      std::fprintf(stderr, "kestrel: the tour's composer has no keyboard toolbar\n");
      ok = false;
      return;
    }
    auto buttons = toolbar->buttons();
    if (static_cast<size_t>(index) < buttons.size()) ui::input::tap(buttons[static_cast<size_t>(index)]);
    settle(1.0);
  };
  openPanel(BHKeyBoard::kEmoticonPanel);
  ok = shoot("publish-composer") && ok;
  openPanel(BHKeyBoard::kPicturePanel);
  ok = shoot("publish-composer-pictures") && ok;
  openPanel(BHKeyBoard::kVoicePanel);
  ok = shoot("publish-composer-clip") && ok;
  sheet->dismissViewController(false);
  settle(0.3);

  // The upload notice while a post is sent.
  TVQUploadNotificationManager::manager()->showPostTweetProgressNotification(0.42f);
  settle(0.3);
  ok = shoot("publish-upload-notice") && ok;
  ui::StatusBarNotice::shared().dismiss(false);

  // The draft box with a post with a picture and a clip, one with a clip only and a text.
  auto drafts = TVQGameDraftBoxManager::manager();
  drafts->saveFailTweetItem(tourDraft("1700000101", "新手村的日落，截图留念", "picture-2.png", true), nullptr);
  drafts->saveFailTweetItem(tourDraft("1700000102", "语音：今晚八点集合", "", true), nullptr);
  drafts->saveFailTweetItem(tourDraft("1700000103", "求组队刷副本，等级 30 以上，私信我", "", false), nullptr);
  drafts->queue()->waitIdle();
  auto draftBox = std::make_shared<TVQGameDraftBoxTableViewController>();
  draftBox->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(draftBox, false);
  settle(1.0);
  ok = shoot("publish-draft-box") && ok;
  draftBox->editingAction();
  if (!draftBox->rows().empty()) draftBox->rows().front()->selected = true;
  draftBox->tableView()->reloadData();
  settle(0.5);
  ok = shoot("publish-draft-box-editing") && ok;
  draftBox->editingAction();
  navigation->popToRootViewController(false);
  settle(0.3);
  drafts->clearTweetCache();

  // The comment bar under post 25's page (text, pictures, a voice clip, comments), collapsed,
  // then writing with its tool home.
  auto record = std::make_shared<TVQGameFeedItem>();
  record->feedID = "25";
  auto host = TVQGameTweetDetailTableViewController::initWithFeedItem(record);
  host->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(host, false);
  settle(2.0);
  auto bar = host->tweetCommentInputBarView();
  if (!bar) return false;
  ok = shoot("publish-comment-bar") && ok;
  // Writing on the system keyboard, then with the tool home and a picture picked.
  ui::input::tap(bar->textView());
  ui::input::typeText("同去同去，周六晚上八点");
  settle(0.6);
  ok = shoot("publish-comment-bar-keyboard") && ok;
  bar->inputView()->keyboard()->setSelectedAssets({"Camera/kit-picture-1.jpg"});
  bar->didSelectedImageCountChanged(1);
  bar->moreButtonClicked();
  settle(0.6);
  ok = shoot("publish-comment-bar-writing") && ok;
  bar->endEditing(true);
  bar->invalidateInputView();
  navigation->popToRootViewController(false);
  settle(0.3);
  return ok;
}

}  // namespace kestrel_program
