// The publishing screens against kestrel-services: the composer's post with two photos and a
// clip, a photo that cannot be read, the comment bar's rate limit, and the draft box page.
#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

class PublishingScreensTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    registerCommentComposer();
    installShellAccountSession();
    TVQGameDraftBoxTableViewCell::registerNib();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
    media::PhotoLibrary::setRootFolder(base::files::join(root(), "photos"));
    media::PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
    base::NotificationCenter::defaultCenter().addObserver(this, kUploadTweetSuccessNotification, nullptr,
                                                          [this](const base::Notification&) { ++successes; });
    base::NotificationCenter::defaultCenter().addObserver(this, kCommentSuccessNotification, nullptr,
                                                          [this](const base::Notification&) { ++comments; });
  }

  void TearDown() override {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    UIKitTest::TearDown();
  }

  void photo(const std::string& relative, int width, int height, double created) {
    ui::Bitmap bitmap(width, height);
    bitmap.fill({90, 140, 200, 255});
    ASSERT_TRUE(kit_samples::addLibraryPicture(relative, *ui::encodePNG(bitmap).value, created));
  }

  // Lets virtual and real time pass until done() holds.
  bool pump(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      advance(0.05);
      runUntil(done, 0.05);
    }
    return done();
  }

  // Drafts of channel 1 with those ids, each "draft <id>".
  void saveDrafts(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      auto item = std::make_shared<TVQGameTweetItem>();
      item->tweetID = id;
      item->targetID = "1";
      item->text = std::string("draft ") + id;
      TVQGameDraftBoxManager::manager()->saveFailTweetItem(item, nullptr);
    }
  }

  std::vector<std::string> draftTexts() {
    TVQGameDraftBoxManager::manager()->queue()->waitIdle();
    std::vector<std::string> texts;
    for (auto& item : TVQGameDraftBoxManager::manager()->readList().value_or(TVQGameDraftBoxManager::Items{})) {
      texts.push_back(item->text.description());
    }
    return texts;
  }

  std::unique_ptr<services::KestrelServices> services;
  int successes = 0, comments = 0;
};

// A post typed in the composer with two photos and a clip reaches its channel; the clip's
// bytes were taken before the voice panel (and its file) could go.
TEST_F(PublishingScreensTest, TheComposersPostWithTwoPhotosAndAClipReachesItsChannel) {
  photo("Camera/a.png", 160, 120, 1000);
  photo("Camera/b.png", 120, 160, 1001);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto composer = std::make_shared<TVQGamePostTweetViewController>();
  composer->targetID = "2";
  showInNavigation(composer);
  composer->textView()->setText("两张截图[哈哈]");
  composer->keyboardPanel()->setSelectedAssets({"Camera/a.png", "Camera/b.png"});
  composer->keyboardPanel()->setRecordedAudioData(kit_samples::voiceClip(2.5));
  runUntilIdle();
  ASSERT_TRUE(composer->isTweetAvaliable());
  composer->postTweet();
  composer.reset();  // the panel, and the clip it holds, may go at once
  ASSERT_TRUE(pump([&] { return successes == 1; }));

  auto rows = services->context().store().query(
      "SELECT * FROM community_feeds WHERE uid = 1001 ORDER BY feed_id DESC LIMIT 1", json::array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["feed_content"], "两张截图[哈哈]");
  EXPECT_EQ(rows[0]["channel_id"], 2);
  if (rows[0].contains("attachments")) {
    auto attachments = json::parse(rows[0]["attachments"].get<std::string>());
    ASSERT_EQ(attachments["image"].size(), 2u);
    EXPECT_EQ(attachments["sound"][0]["sound_time"], "2");
    std::string url = attachments["image"][0]["url"];
    EXPECT_EQ(url.rfind(services->baseAddress("imagehost"), 0), 0u) << url;
  }
  EXPECT_TRUE(draftTexts().empty());
}

// A picked photo that cannot be read keeps the whole post in the draft box.
TEST_F(PublishingScreensTest, APhotoThatCannotBeReadKeepsTheWholePostAsADraft) {
  photo("Camera/a.png", 160, 120, 1000);
  photo("Camera/gone.png", 160, 120, 1001);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto composer = std::make_shared<TVQGamePostTweetViewController>();
  composer->targetID = "1";
  showInNavigation(composer);
  composer->textView()->setText("保存我");
  composer->keyboardPanel()->setSelectedAssets({"Camera/a.png", "Camera/gone.png"});
  composer->keyboardPanel()->setRecordedAudioData(kit_samples::voiceClip(1));
  runUntilIdle();
  base::files::remove(base::files::join(media::PhotoLibrary::rootFolder(), "Camera/gone.png"));
  composer->postTweet();
  ASSERT_TRUE(pump([&] { return !draftTexts().empty(); }));
  auto kept = TVQGameDraftBoxManager::manager()->readList()->front();
  EXPECT_EQ(kept->text.description(), "保存我");
  EXPECT_TRUE(kept->audioItem);
  ASSERT_TRUE(kept->images);
  EXPECT_EQ(kept->images->size(), 1u);
  EXPECT_EQ(successes, 0);
}

// A comment refused for rate keeps what was typed; sent later, it is handed over and the bar
// is cleared.
TEST_F(PublishingScreensTest, ACommentRefusedForRateStaysInTheBar) {
  auto host = std::make_shared<TVQBaseViewController>();
  showInNavigation(host);
  auto bar = TVQGameTweetCommentInputBarView::loadTweetCommentInputBarView();
  bar->currentController = host;
  bar->feedItem = std::make_shared<TVQGameFeedItem>();
  bar->feedItem->feedID = "1";
  bar->feedItem->commentCount = "4";
  bar->setInitialTopValue(host->view()->bounds().height() - TVQGameTweetCommentInputBarView::kHeight);
  host->view()->addSubview(bar);
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(bar->textView()));
  ASSERT_TRUE(ui::input::typeText("太快了吗"));
  base::UserDefaults::standard()->setDouble(TVQGamePostTweetViewController::kPostTimeKey, base::Clock::now() - 2);

  ASSERT_TRUE(ui::input::tap(bar->sendButton()));
  runUntilIdle();
  EXPECT_EQ(bar->textView()->text(), "太快了吗");
  EXPECT_FALSE(bar->lastComposer());

  advance(4);
  ASSERT_TRUE(ui::input::tap(bar->sendButton()));
  EXPECT_TRUE(bar->lastComposer());
  EXPECT_EQ(bar->textView()->text(), "");
  EXPECT_FALSE(bar->hasInputView());
  ASSERT_TRUE(pump([&] { return comments == 1; }));
  EXPECT_EQ(bar->feedItem->commentCount.description(), "5");
  auto rows = services->context().store().query("SELECT content FROM community_comments WHERE feed_id = 1 AND uid = 1001",
                                                json::array());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["content"], "太快了吗");
  // The success starts the rate limit again.
  EXPECT_FALSE(TVQGamePostTweetViewController::isTimeIntervalAvaliable());
}

// The draft box page lists the newest first, deletes by id and hands a resend over once.
TEST_F(PublishingScreensTest, TheDraftBoxPageListsDeletesAndResends) {
  saveDrafts({"1", "2", "3"});
  auto page = std::make_shared<TVQGameDraftBoxTableViewController>();
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return page->rows().size() == 3; }));
  EXPECT_EQ(page->rows()[0]->tweetItem->text.description(), "draft 3");

  page->commitEditingStyle(*page->tableView(), ui::TableViewCellEditingStyle::Delete, ui::IndexPath::forRow(0, 0));
  EXPECT_EQ(draftTexts(), (std::vector<std::string>{"draft 1", "draft 2"}));

  auto cell = std::dynamic_pointer_cast<TVQGameDraftBoxTableViewCell>(
      page->cellForRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  page->didReuploadClicked(*cell);
  page->didReuploadClicked(*cell);
  ASSERT_TRUE(pump([&] { return successes == 1 && page->rows().size() == 1; }));
  EXPECT_EQ(draftTexts(), std::vector<std::string>{"draft 1"});
  EXPECT_EQ(page->rows()[0]->tweetItem->text.description(), "draft 1");
  auto sent = services->context().store().query("SELECT 1 FROM community_feeds WHERE feed_content = 'draft 2'", json::array());
  EXPECT_EQ(sent.size(), 1u);
}

// In editing mode the delete bar takes a tap only once a draft is chosen: chosen by a tap on its
// row, the draft goes with the bar's tap; with none chosen the bar shows it has nothing to do.
TEST_F(PublishingScreensTest, TheDeleteBarTakesTheDraftsChosenByTapping) {
  saveDrafts({"1", "2"});
  auto page = std::make_shared<TVQGameDraftBoxTableViewController>();
  showInNavigation(ui::ViewController::make())->pushViewController(page, false);
  ASSERT_TRUE(pump([&] { return page->rows().size() == 2; }));
  ASSERT_TRUE(ui::input::tap(page->navigationItem()->rightBarButtonItem()->view()));  // "编辑"
  settle();
  auto bar = page->removeDraftButton();
  ASSERT_TRUE(page->isEditingDrafts());
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(bar->isEnabled()) << "nothing chosen yet";

  page->tableView()->layoutIfNeeded();
  ASSERT_TRUE(ui::input::tap(page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));  // "draft 2"
  settle();
  EXPECT_TRUE(bar->isEnabled());
  ASSERT_TRUE(ui::input::tap(bar));
  settle();
  EXPECT_EQ(draftTexts(), std::vector<std::string>{"draft 1"});
  ASSERT_EQ(page->rows().size(), 1u);
  EXPECT_FALSE(bar->isEnabled()) << "the chosen draft went";
}

}  // namespace
