// The publishing screens against kestrel-services: the composer's post with two photos and a
// clip, a photo that cannot be read, the comment bar's rate limit, and the draft box page.
#include <future>

#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/publishing/tweet_utils.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/uikit/hud/controller_hud.h"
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
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/community/views/tvq_game_tweet_multiple_view.h"
#include "kestrel/community/views/tvq_tweet_photos_display_view.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "kestrel/uikit/pictures/bh_asset_scroll_view.h"
#include "kestrel/uikit/pictures/tvq_assets_grid_view_controller.h"
#include "platform/media/photos/album_picker.h"
#include "platform/ui/components/alert_view.h"
#include "services/core/faults.h"

namespace {

using nlohmann::json;

class PublishingScreensTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    TVQGameDraftBoxTableViewCell::registerNib();
    logIn();
    media::PhotoLibrary::setRootFolder(base::files::join(root(), "photos"));
    media::PhotoLibrary::setAuthorizationStatus(media::PhotoAuthorizationStatus::Authorized);
    base::NotificationCenter::defaultCenter().addObserver(this, kUploadTweetSuccessNotification, nullptr,
                                                          [this](const base::Notification&) { ++successes; });
    base::NotificationCenter::defaultCenter().addObserver(this, kCommentSuccessNotification, nullptr,
                                                          [this](const base::Notification& n) {
                                                            ++comments;
                                                            commented = std::static_pointer_cast<TVQGameFeedItem>(n.object);
                                                          });
  }

  void TearDown() override {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    CommunityScreensTest::TearDown();
  }

  void photo(const std::string& relative, int width, int height, double created) {
    ui::Bitmap bitmap(width, height);
    bitmap.fill({90, 140, 200, 255});
    ASSERT_TRUE(kit_samples::addLibraryPicture(relative, *ui::encodePNG(bitmap).value, created));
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

  // The draft box pushed on the navigation, its rows read.
  std::shared_ptr<TVQGameDraftBoxTableViewController> openDraftBox(const std::shared_ptr<ui::NavigationController>& navigation,
                                                                    size_t rows) {
    auto page = std::make_shared<TVQGameDraftBoxTableViewController>();
    navigation->pushViewController(page, false);
    EXPECT_TRUE(pump([&] { return page->rows().size() == rows; }));
    settle();
    page->tableView()->layoutIfNeeded();
    return page;
  }
  static std::shared_ptr<TVQGameDraftBoxTableViewCell> draftRow(const std::shared_ptr<TVQGameDraftBoxTableViewController>& page,
                                                                long row) {
    page->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<TVQGameDraftBoxTableViewCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  // Keeps `item` in the draft box, opens the box and taps its row, as a player does; the box.
  std::shared_ptr<TVQGameDraftBoxTableViewController> tapKeptDraft(const std::shared_ptr<TVQGameTweetItem>& item) {
    TVQGameDraftBoxManager::manager()->saveFailTweetItem(item, nullptr);
    auto page = openDraftBox(showInNavigation(ui::ViewController::make()), 1);
    EXPECT_TRUE(ui::input::tap(draftRow(page, 0)));
    return page;
  }
  // The composer a tap presented over `presenter` (inside its navigation controller), on screen.
  std::shared_ptr<TVQGamePostTweetViewController> presentedComposer(const ui::ViewControllerPtr& presenter) {
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    return navigation ? std::dynamic_pointer_cast<TVQGamePostTweetViewController>(navigation->topViewController()) : nullptr;
  }
  // A composer on screen, its post to the channel typed and its library pictures picked.
  std::shared_ptr<TVQGamePostTweetViewController> composerWith(const std::string& channel, const std::string& text,
                                                               const std::vector<std::string>& pictures) {
    auto composer = std::make_shared<TVQGamePostTweetViewController>();
    composer->targetID = channel;
    showInNavigation(composer);
    composer->textView()->setText(text);
    composer->keyboardPanel()->setSelectedAssets(pictures);
    runUntilIdle();
    return composer;
  }
  // "发布" tapped on the composer's bar.
  bool tapPublish(const std::shared_ptr<TVQGamePostTweetViewController>& composer) {
    bool tapped = ui::input::tap(composer->navigationItem()->rightBarButtonItem()->view());
    settle();
    return tapped;
  }
  // The library photos at `items` of the album picked as a player does: the toolbar's picture
  // button, the panel's add button, "从相册选择", the photos, "完成".
  void pickFromAlbum(const std::shared_ptr<TVQGamePostTweetViewController>& composer, std::initializer_list<long> items) {
    ASSERT_TRUE(ui::input::tap(composer->keyBoardToolBar()->buttons()[0]));
    settle();
    auto pictures = composer->keyboardPanel()->imageSelectView();
    ASSERT_TRUE(ui::input::tap(pictures->assetScrollView()->emptyAddButton()));
    settle();
    auto sheets = ui::AlertPanel::visiblePanels();
    ASSERT_FALSE(sheets.empty());
    ASSERT_TRUE(ui::input::tap(sheets.back()->buttons()[0]));  // "从相册选择"
    ASSERT_TRUE(pump([&] { return pictures->albumPicker() != nullptr; }));
    settle();
    auto picker = pictures->albumPicker();
    auto grid = std::dynamic_pointer_cast<TVQAssetsGridViewController>(picker->navigation()->topViewController());
    ASSERT_TRUE(grid);
    for (long item : items) {
      grid->collectionView()->layoutIfNeeded();
      ASSERT_TRUE(ui::input::tap(grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0))));
      runUntilIdle();
    }
    ASSERT_TRUE(ui::input::tap(grid->finishButton()));
    settle();
    ASSERT_TRUE(pump([&] { return pictures->dataSource().size() == items.size(); }));
  }

  std::vector<std::string> draftTexts() {
    TVQGameDraftBoxManager::manager()->queue()->waitIdle();
    std::vector<std::string> texts;
    for (auto& item : TVQGameDraftBoxManager::manager()->readList().value_or(TVQGameDraftBoxManager::Items{})) {
      texts.push_back(item->text.description());
    }
    return texts;
  }

  int successes = 0, comments = 0;
  std::shared_ptr<TVQGameFeedItem> commented;  // the object of the last comment success
};

// A post typed in the composer with two photos and a clip reaches its channel; the clip's
// bytes were taken before the voice panel (and its file) could go.
TEST_F(PublishingScreensTest, TheComposersPostWithTwoPhotosAndAClipReachesItsChannel) {
  photo("Camera/a.png", 160, 120, 1000);
  photo("Camera/b.png", 120, 160, 1001);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto composer = composerWith("2", "两张截图[哈哈]", {"Camera/a.png", "Camera/b.png"});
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
// Pictures of the older asset library are named by their entry, from 0, in the entries' order.
TEST_F(PublishingScreensTest, AssetLibraryPicturesAreNamedByTheirEntry) {
  for (int i = 0; i < 3; ++i) photo("Camera/a" + std::to_string(i) + ".png", 40 + 10 * i, 30, 6000 + i);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  settle();
  BHImageSelectPanel::DataSource entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(std::make_shared<const media::ALAsset>(
        media::PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier("Camera/a" + std::to_string(i) + ".png")));
  }
  std::optional<TweetUtils::Pictures> read;
  TweetUtils::getImagesFromEntries(entries, [&](TweetUtils::Pictures pictures, bool complete) {
    EXPECT_TRUE(complete);
    read = std::move(pictures);
  });
  ASSERT_TRUE(pump([&] { return read.has_value(); }));
  ASSERT_EQ(read->items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string name = read->items[i]->name.description();
    EXPECT_EQ(name.substr(name.rfind('_')), "_" + std::to_string(i) + ".jpeg") << name;
    EXPECT_EQ(read->identifiers[i], std::get<media::ALAssetPtr>(entries[i])->url());
  }
}

TEST_F(PublishingScreensTest, APhotoThatCannotBeReadKeepsTheWholePostAsADraft) {
  photo("Camera/a.png", 160, 120, 1000);
  photo("Camera/gone.png", 160, 120, 1001);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto composer = composerWith("1", "保存我", {"Camera/a.png", "Camera/gone.png"});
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

// An empty comment is refused with a notice; a comment refused for rate keeps what was typed;
// sent later, it is handed over and the bar is cleared.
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
  // Nothing written yet: "编辑内容为空" for two seconds, and the writer stays open.
  auto notice = [&] {
    auto hud = ui::ProgressHUD::HUDForView(window);
    return hud && hud->isShowing() ? hud->labelText().value_or("") : std::string();
  };
  ASSERT_TRUE(ui::input::tap(bar->sendButton()));
  EXPECT_EQ(notice(), "编辑内容为空");
  advance(1.5);
  EXPECT_EQ(notice(), "编辑内容为空");
  advance(1);
  runUntilIdle();
  EXPECT_EQ(notice(), "");
  EXPECT_TRUE(bar->isEditing());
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

// A resend failed: the page reads the drafts again, and the read waits on the draft box's queue
// behind other work while the player swipes a draft away. The read, queued before the delete,
// does not bring it back.
TEST_F(PublishingScreensTest, ADraftDeletedWhileAReadWaitsStaysDeleted) {
  saveDrafts({"1", "2", "3"});
  auto page = std::make_shared<TVQGameDraftBoxTableViewController>();
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return page->rows().size() == 3; }));
  settle(1);

  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // Opened at the latest when the test ends, so that a failure never leaves the queue waiting.
  std::shared_ptr<void> open(nullptr, [&gate](void*) { gate.set_value(); });
  auto drafts = TVQGameDraftBoxManager::manager();
  drafts->queue()->async([opened] { opened.wait(); });
  // What the upload queue tells after a failed resend (the draft it kept is draft 1).
  base::NotificationCenter::defaultCenter().post(kUploadTweetFailureNotification, page->rows()[2]->tweetItem);
  settle();
  auto row = page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(row);
  ui::input::swipe(row, ui::SwipeGestureRecognizer::Left);
  settle();
  ASSERT_TRUE(row->deleteConfirmationButton());
  ASSERT_TRUE(ui::input::tap(row->deleteConfirmationButton()));
  settle();
  ASSERT_EQ(page->rows().size(), 2u);

  open.reset();
  for (int round = 0; round < 2; ++round) {  // the read queued before the delete, then the one after it
    drafts->queue()->waitIdle();
    settle();
  }
  EXPECT_EQ(draftTexts(), (std::vector<std::string>{"draft 1", "draft 2"}));
  ASSERT_EQ(page->rows().size(), 2u);
  EXPECT_EQ(page->rows()[0]->tweetItem->text.description(), "draft 2");
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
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

// Resending a draft while it uploads makes one post: the row reads "发送中" and takes no tap, also
// on a draft box opened anew; the draft does not open in the composer (where edits could only be
// lost) and the tap says why. Once the last draft has gone, the empty placeholder shows.
TEST_F(PublishingScreensTest, ResendingADraftWhileItUploadsMakesOnePost) {
  saveDrafts({"7"});
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});  // "create_feed" answers late
  auto navigation = showInNavigation(ui::ViewController::make());
  auto page = openDraftBox(navigation, 1);
  auto row = draftRow(page, 0);
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::input::tap(row->reuploadBtn()));
  settle(0.05);
  EXPECT_FALSE(row->reuploadBtn()->isEnabled());
  EXPECT_EQ(row->reuploadBtn()->currentTitle(), std::optional<std::string>("发送中"));

  // Back and in again: the list is read anew and still knows the draft is on its way.
  navigation->popViewController(false);
  settle(0.05);
  page = openDraftBox(navigation, 1);
  row = draftRow(page, 0);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->reuploadBtn()->isEnabled());
  ui::input::tap(row->reuploadBtn());
  ASSERT_TRUE(ui::input::tap(row));
  EXPECT_FALSE(presentedComposer(page));
  EXPECT_EQ(windowHUDText(), TVQGameDraftBoxTableViewController::kSendingNotice);

  ASSERT_TRUE(pump([&] { return successes >= 1 && page->rows().empty(); }));
  linger();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_feeds WHERE feed_content = 'draft 7'"), 1);
  EXPECT_TRUE(draftTexts().empty());
  auto blank = UIViewControllerAdditions::blankView(*page);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->isHidden());
  EXPECT_TRUE(blank->window());
  EXPECT_EQ(window->hitTest(ui::input::screenPoint(*blank), nullptr), blank);
}

// A post with a picture belongs to the account that wrote it: a switch of account while its
// picture uploads does not publish it under the other account, and the other account can neither
// resend nor open the first one's draft.
TEST_F(PublishingScreensTest, APostAndItsDraftStayWithTheAccountThatWroteThem) {
  photo("Camera/a.png", 160, 120, 1000);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto composer = composerWith("2", "换号之前写的", {"Camera/a.png"});
  services->injectFault("imagehost", services::Fault{services::Fault::Kind::Delay, 1, "0.5"});
  ASSERT_TRUE(tapPublish(composer));
  logIn("player2");
  ASSERT_TRUE(pump([&] { return successes == 1; }));
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_feeds WHERE uid = 1001 AND feed_content = '换号之前写的'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_feeds WHERE uid = 1002 AND feed_content = '换号之前写的'"), 0);

  // player1's draft, with player2 logged in.
  auto draft = std::make_shared<TVQGameTweetItem>();
  draft->tweetID = "9";
  draft->targetID = "1";
  draft->text = std::string("draft 9");
  draft->account = std::string("player1");
  TVQGameDraftBoxManager::manager()->saveFailTweetItem(draft, nullptr);
  auto page = openDraftBox(showInNavigation(ui::ViewController::make()), 1);
  ASSERT_TRUE(ui::input::tap(draftRow(page, 0)->reuploadBtn()));
  EXPECT_EQ(windowHUDText(), TVQGameDraftBoxTableViewController::kOtherAccountNotice);
  ASSERT_TRUE(ui::input::tap(draftRow(page, 0)));
  EXPECT_FALSE(presentedComposer(page));
  linger();
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_feeds WHERE feed_content = 'draft 9'"), 0);
  EXPECT_EQ(draftTexts(), std::vector<std::string>{"draft 9"});

  // player1 again: the draft goes, as player1's.
  logIn("player1");
  ASSERT_TRUE(ui::input::tap(draftRow(page, 0)->reuploadBtn()));
  ASSERT_TRUE(pump([&] { return successes == 2; }));
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_feeds WHERE uid = 1001 AND feed_content = 'draft 9'"), 1);
}

// A comment kept in the draft box and published from the composer raises the count of the post
// it was kept with.
TEST_F(PublishingScreensTest, ADraftCommentPublishedFromTheComposerRaisesItsPostsCount) {
  auto comment = std::make_shared<TVQGameTweetItem>();
  comment->tweetID = "8";
  comment->tweetType = 1;
  comment->targetID = "1";
  comment->text = "补一句";
  comment->feedItem = std::make_shared<TVQGameFeedItem>();
  comment->feedItem->feedID = "1";
  comment->feedItem->commentCount = "4";
  auto page = tapKeptDraft(comment);
  auto composer = presentedComposer(page);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->title(), "评论");
  ASSERT_TRUE(tapPublish(composer));
  ASSERT_TRUE(pump([&] { return comments == 1; }));
  ASSERT_TRUE(commented);
  EXPECT_EQ(commented->feedID.description(), "1");
  EXPECT_EQ(commented->commentCount.description(), "5");
  EXPECT_EQ(number("SELECT COUNT(*) FROM community_comments WHERE feed_id = 1 AND content = '补一句'"), 1);
}

// A draft whose new picture cannot be read when it is published keeps its edits (the typed text,
// the pictures read, every photo's identifier) in the draft box.
TEST_F(PublishingScreensTest, EditsToADraftStayWhenOneOfItsPicturesCannotBeRead) {
  photo("Camera/a.png", 160, 120, 1000);
  photo("Camera/gone.png", 160, 120, 1001);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto draft = std::make_shared<TVQGameTweetItem>();
  draft->tweetID = "9";
  draft->targetID = "1";
  draft->text = "旧的话";
  auto page = tapKeptDraft(draft);
  auto composer = presentedComposer(page);
  ASSERT_TRUE(composer);
  ASSERT_TRUE(ui::input::tap(composer->textView()));
  ASSERT_TRUE(ui::input::typeText("，新的话"));
  pickFromAlbum(composer, {0, 1});
  base::files::remove(base::files::join(media::PhotoLibrary::rootFolder(), "Camera/gone.png"));
  ASSERT_TRUE(tapPublish(composer));

  ASSERT_TRUE(pump([&] { return draftTexts() == std::vector<std::string>{"旧的话，新的话"}; }));
  auto kept = TVQGameDraftBoxManager::manager()->findTweetItemByID("9");
  ASSERT_TRUE(kept && kept->images && kept->assets);
  EXPECT_EQ(kept->images->size(), 1u);
  EXPECT_EQ(kept->assets->size(), 2u);
  EXPECT_EQ(windowHUDText(), "图片获取失败,已存入草稿箱");
  ASSERT_TRUE(pump([&] { return !page->rows().empty() && page->rows()[0]->tweetItem->text.description() == "旧的话，新的话"; }));
  EXPECT_EQ(successes, 0);
}

// A post written in a channel with a picture from the album shows that picture's thumbnail in
// the channel's newest posts: the image host makes it from the stored picture.
TEST_F(PublishingScreensTest, APostWithAPictureShowsItsThumbnailInItsChannel) {
  photo("Camera/a.png", 800, 600, 1000);
  media::PhotoLibrary::sharedPhotoLibrary()->rescan();
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = ModelValue("2");
  auto page = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(
      TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
  ASSERT_TRUE(page);
  showInNavigation(page);
  ASSERT_TRUE(pump([&] { return !page->normalDataSource().empty(); }));
  settle();
  tapAwayGuides();
  const auto& items = page->navigationItem()->rightBarButtonItems();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(ui::input::tap(items[1]->view()));  // the post button
  auto composer = presentedComposer(page);
  ASSERT_TRUE(composer);
  ASSERT_TRUE(ui::input::tap(composer->textView()));
  ASSERT_TRUE(ui::input::typeText("带图的新帖"));
  pickFromAlbum(composer, {0});
  ASSERT_TRUE(tapPublish(composer));
  ASSERT_TRUE(pump([&] { return successes == 1; }));

  // The channel shows its first page again, the new post on top with its thumbnail.
  std::shared_ptr<TVQGameChannelTweetTableViewCell> row;
  ASSERT_TRUE(pump([&] {
    page->tableView()->layoutIfNeeded();
    for (const auto& cell : page->tableView()->visibleCells()) {
      auto post = std::dynamic_pointer_cast<TVQGameChannelTweetTableViewCell>(cell);
      if (post && post->feedItem() && post->feedItem()->feedContent.description() == "带图的新帖") row = post;
    }
    return row != nullptr;
  }));
  auto thumbnail = row->tweetMultipleView()->collectionView()->imageViews()[0];
  ASSERT_TRUE(pump([&] { return thumbnail->image() != nullptr; }));
  EXPECT_EQ(thumbnail->image()->size().width * thumbnail->image()->scale(), 140);
  EXPECT_EQ(thumbnail->image()->size().height * thumbnail->image()->scale(), 105);
}

}  // namespace
